/*
 * Creates and releases the boards of board objects and runs their fades. BoardObject::Initialize
 * makes its board once from the texture folder and aims it at the source rectangle. Background
 * fades by its own step and moves along two easing curves that StartMove sets and Update reads;
 * ColorBoard fades its board's alpha by 32 per update, and both mark themselves for deletion when
 * a deleting fade-out reaches 0.
 */
#include "objects/BoardObject.h"

#include <algorithm>

#include "drawing/TextureBoard.h"
#include "io/FileManager.h"
#include "objects/ObjectManager.h"

namespace Objects {

void ReleaseBoard(Drawing::TextureBoard*& board)
{
    if (board == nullptr) return;
    if (auto* boards = Drawing::TextureBoardManager::GetInstance()) boards->ReleaseBoard(board);
    board = nullptr;
}

int CurveOfMoveMode(int mode)
{
    if (mode == 1) return Utility::IncrementCalculator::EaseOut;
    if (mode == 2) return Utility::IncrementCalculator::EaseIn;
    return Utility::IncrementCalculator::Linear;
}

BoardObject::~BoardObject() { ReleaseBoard(board); }

void BoardObject::Initialize()
{
    auto* boards = Drawing::TextureBoardManager::GetInstance();
    auto* files = IO::FileManager::GetInstance();
    // An existing board is kept, so a second call makes no new one; without a file manager the
    // name is used as it is.
    if (board != nullptr || boards == nullptr) return;
    const std::string folder = files != nullptr ? files->GetPath(IO::FileManager::Texture) : std::string();
    board = boards->CreateBoardFromFile(source.width, source.height, folder + imageFile);
    if (board != nullptr) board->SetSourcePosition(static_cast<float>(source.x), static_cast<float>(source.y));
}

void Background::StartMove(int tx, int ty, int mode, int frames)
{
    // A negative count leaves the move off; 0 puts the object on the target at the next Update
    // without touching the curves.
    moveCounter = frames;
    targetX = static_cast<float>(tx);
    targetY = static_cast<float>(ty);
    if (frames > 0) {
        const int curve = CurveOfMoveMode(mode);
        curveX.Init(curve, targetX - x, frames);
        curveY.Init(curve, targetY - y, frames);
    }
}

void Background::Update()
{
    switch (fadeState) {
    case BackgroundFadingIn:
        alpha = std::min(alpha + fadeStep, 255);
        if (alpha == 255) fadeState = BackgroundNoFade;
        break;
    case BackgroundFadingOutDelete:
        alpha = std::max(alpha - fadeStep, 0);
        if (alpha == 0) {
            fadeState = BackgroundNoFade;
            ObjectManager::MarkForDeleteWhereHeld(this);
        }
        break;
    case BackgroundFadingOutKeep:
        alpha = std::max(alpha - fadeStep, 0);
        break;
    default:
        break;
    }
    // The counter runs from frames down to -1, so a move of 3 frames takes four updates, the last
    // landing exactly on the target.
    if (moveCounter >= 0) {
        // With 0 frames the curves were never set: the value at step 0 is 0 on every curve.
        x = targetX - (moveCounter > 0 ? curveX.Value(moveCounter) : 0.0f);
        y = targetY - (moveCounter > 0 ? curveY.Value(moveCounter) : 0.0f);
        --moveCounter;
    }
}

int ColorBoard::BoardAlpha() const
{
    return board != nullptr && board->vertex ? board->vertex->alpha : 0;
}

void ColorBoard::Finalize() { ReleaseBoard(board); }

void ColorBoard::Update()
{
    if (board == nullptr || !board->vertex) return;
    const int a = board->vertex->alpha;
    if (fadeState == 1) {
        // Fading in steps 0, 32, ... 224 and then jumps to 255; fading out deletes once the new
        // alpha is 0, e.g. from 40 to 8 and then 0.
        const int next = a < 224 ? a + 32 : 255;
        board->vertex->alpha = static_cast<std::uint8_t>(next);
        if (next == 255) fadeState = 0;
    } else if (fadeState == 2) {
        board->vertex->alpha = static_cast<std::uint8_t>(a < 32 ? 0 : a - 32);
        if (a <= 32) ObjectManager::MarkForDeleteWhereHeld(this);
    }
}

}  // namespace Objects
