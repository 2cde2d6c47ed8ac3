/*
 * Plays a frame animation by moving an index through its parts. Initialize makes one board from
 * the image file, sized to the first part; Update counts frames and advances, wraps or stops;
 * DrawWithParent points the board at the current part's rectangle before drawing. The changed mark
 * is set whenever the shown part moves.
 */
#include "objects/Animation.h"

#include "drawing/TextureBoard.h"

namespace Objects {

Animation::~Animation()
{
    if (board != nullptr) {
        if (auto* boards = Drawing::TextureBoardManager::GetInstance()) boards->ReleaseBoard(board);
        board = nullptr;
    }
}

void Animation::Initialize()
{
    if (parts.empty() || imageFile.empty()) return;
    if (board == nullptr) {
        if (auto* boards = Drawing::TextureBoardManager::GetInstance()) {
            board = boards->CreateBoardFromFile(parts.front()->source.width, parts.front()->source.height,
                                                imageFile);
        }
    }
    changed = 1;
}

const AnimationParts* Animation::CurrentPart() const
{
    if (currentPart < 0 || currentPart >= static_cast<int>(parts.size())) return nullptr;
    return parts[currentPart].get();
}

void Animation::Update()
{
    if (visible == 0 || playMode == Stopped || parts.empty()) return;
    ++frameCounter;
    const AnimationParts* part = CurrentPart();
    // With duration 2 the counter reaches 3 on the third update, so the part shows for three
    // updates; an index out of range gives no part and advances at once.
    if (part != nullptr && frameCounter <= part->duration) return;
    changed = 1;
    frameCounter = 0;
    ++currentPart;
    if (currentPart >= static_cast<int>(parts.size())) {
        if (playMode == Looping) {
            currentPart = 0;
        } else {
            // Once mode rests on the last part and stops, so later updates return early.
            currentPart = static_cast<int>(parts.size()) - 1;
            playMode = Stopped;
        }
    }
}

void Animation::DrawWithParent(const Transform* parent)
{
    if (board != nullptr) {
        if (const AnimationParts* part = CurrentPart()) {
            board->SetSourcePosition(static_cast<float>(part->source.x), static_cast<float>(part->source.y));
        }
        DrawBoardStandard(board, *this, parent);
    }
    changed = 0;
}

Animation* FindAnimation(std::string_view name, const AnimationList& animations)
{
    for (const auto& animation : animations) {
        if (animation->name == name) return animation.get();
    }
    return nullptr;
}

}  // namespace Objects
