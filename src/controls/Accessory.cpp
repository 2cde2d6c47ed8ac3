/*
 * Runs the accessory control. Initialize loads its board from the texture folder's Accessory
 * subfolder, prepares its animations hidden and records the start position that ComputeFlightPath
 * reads. ComputeFlightPath sets the entry and exit points, and Update wraps the flight between
 * them while it also advances visible animations and the alpha fade. Pointer input counts only
 * while a jump block is set. The loader registers the type as "accessory" and reads name, image,
 * anchor, source rect and animation list in that order.
 */
#include "controls/Accessory.h"

#include <algorithm>
#include <vector>

#include "drawing/DirectXGraphics.h"
#include "drawing/TextureBoard.h"
#include "io/FileManager.h"
#include "objects/BoardObject.h"
#include "objects/ObjectManager.h"
#include "utility/Saturate.h"

namespace Controls {

void GameSize(int& width, int& height)
{
    width = 1024;
    height = 576;
    // A device reporting a width of 0 or less keeps the default size, height included.
    if (auto* graphics = Drawing::DirectXGraphics::GetInstance(); graphics != nullptr && graphics->gameWidth > 0) {
        width = graphics->gameWidth;
        height = graphics->gameHeight;
    }
}

void Accessory::Initialize()
{
    auto* files = IO::FileManager::GetInstance();
    const std::string path =
        (files != nullptr ? files->GetPath(IO::FileManager::Texture) : std::string()) + "Accessory\\" + imageFile;
    auto* boards = Drawing::TextureBoardManager::GetInstance();
    // The board is created only once; a second Initialize just resets its source position.
    if (board == nullptr && boards != nullptr) board = boards->CreateBoardFromFile(rect.width, rect.height, path);
    if (board != nullptr) board->SetSourcePosition(static_cast<float>(rect.x), static_cast<float>(rect.y));
    for (auto& animation : animations) {
        // Each animation cuts its frames from the accessory's own image and stays hidden until
        // RestartAnimations shows it.
        animation->imageFile = path;
        animation->Initialize();
        animation->visible = 0;
    }
    fadeStep = 0;
    fadeMode = AccessoryNoFade;
    startX = x;
    startY = y;
}

void Accessory::Finalize()
{
    Objects::ReleaseBoard(board);
    animations.clear();
}

Objects::Animation* Accessory::GetAnimation(int index) const
{
    if (index < 0 || index >= static_cast<int>(animations.size())) return nullptr;
    return animations[index].get();
}

Objects::Animation* Accessory::FindAnimation(std::string_view animationName) const
{
    return Objects::FindAnimation(animationName, animations);
}

void Accessory::Update()
{
    for (auto& animation : animations) {
        if (animation->visible != 0) animation->Update();
    }
    if (fadeMode == AccessoryFadingIn) {
        // A fade step of 0 means finishing in one update, since 255 covers the whole alpha range.
        if (fadeStep == 0) fadeStep = 255;
        alpha = std::min(alpha + fadeStep, 255);
        if (alpha == 255) {
            fadeMode = AccessoryNoFade;
            fadeStep = 0;
        }
    } else if (fadeMode == AccessoryFadingOutDelete) {
        if (fadeStep == 0) fadeStep = 255;
        alpha = std::max(alpha - fadeStep, 0);
        if (alpha == 0) {
            fadeMode = AccessoryNoFade;
            // At zero alpha the accessory asks to be deleted from whatever holds it. The mode is
            // cleared so that request is made only once.
            Objects::ObjectManager::MarkForDeleteWhereHeld(this);
        }
    }
    if (moveX != 0.0f || moveY != 0.0f) {
        float nx = x + moveX;
        float ny = y + moveY;
        // The dot product of the movement with the vector to the exit turns negative once the new
        // position has passed the exit, and the accessory jumps back to the entry; e.g. moving (2,
        // 0) with exit x 1000, a new x of 1001 gives 2 × (−1) < 0.
        if (moveY * (exitY - ny) + moveX * (exitX - nx) < 0.0f) {
            nx = entryX;
            ny = entryY;
        }
        x = nx;
        y = ny;
    }
}

void Accessory::ComputeFlightPath()
{
    // Without movement there is no line, and the entry and exit keep their previous values.
    if (moveX == 0.0f && moveY == 0.0f) return;
    struct P {
        float x, y;
    };
    const P s{startX, startY};
    // f is a second point on the movement line; crossings are taken on the whole line, not only
    // between s and f.
    const P f{startX + 1000.0f * moveX, startY + 1000.0f * moveY};
    int gw = 0;
    int gh = 0;
    GameSize(gw, gh);
    // The box is the game screen grown by the accessory's size on the left and top, and stretched
    // to take in a start outside the screen, so the start always lies inside it.
    const float left = (startX < 0.0f ? startX : 0.0f) - static_cast<float>(GetWidth());
    const float top = (startY < 0.0f ? startY : 0.0f) - static_cast<float>(GetHeight());
    const float right = static_cast<float>(gw) + (startX > static_cast<float>(gw) ? startX : 0.0f);
    const float bottom = static_cast<float>(gh) + (startY > static_cast<float>(gh) ? startY : 0.0f);
    const P edges[4][2] = {
        {{left, top}, {right, top}},
        {{left, top}, {left, bottom}},
        {{left, bottom}, {right, bottom}},
        {{right, top}, {right, bottom}},
    };
    std::vector<P> kept;
    for (const auto& edge : edges) {
        const P& u = edge[0];
        const P& v = edge[1];
        // s1 and s2 are half signed areas of triangles built from the edge and the two points; k =
        // s1/(s1 + s2) places the crossing of the movement line with the edge's line as a fraction
        // from s toward f.
        const float s1 = ((s.y - u.y) * (v.x - u.x) - (s.x - u.x) * (v.y - u.y)) / 2.0f;
        const float s2 = ((v.x - u.x) * (u.y - f.y) - (v.y - u.y) * (u.x - f.x)) / 2.0f;
        // Parallel edges divide by zero: the point is not a number or infinite and fails below.
        const float k = s1 / (s1 + s2);
        const P point{s.x + (f.x - s.x) * k, s.y + (f.y - s.y) * k};
        if (left <= point.x && point.x <= right && top <= point.y && point.y <= bottom) kept.push_back(point);
    }
    // Crossings outside the box lie on an edge's extension and were dropped; any count other than
    // two leaves the path unchanged.
    if (kept.size() != 2) return;
    auto parameter = [&](const P& point) {
        return moveX != 0.0f ? (point.x - startX) / moveX : (point.y - startY) / moveY;
    };
    // The exit is the crossing reached further along the movement. The parameter measures distance
    // in movement steps, using x unless there is no horizontal movement; e.g. when moving right,
    // the right-hand crossing has the larger parameter.
    const bool firstIsExit = parameter(kept[0]) >= parameter(kept[1]);
    const P& exit = firstIsExit ? kept[0] : kept[1];
    const P& entry = firstIsExit ? kept[1] : kept[0];
    exitX = exit.x;
    exitY = exit.y;
    entryX = entry.x;
    entryY = entry.y;
}

bool Accessory::Clickable(const Input::Point& point) const
{
    // Without a jump block the accessory ignores the pointer altogether.
    if (jumpBlock.empty()) return false;
    const int left = Utility::SaturateCast<int>(x);
    const int top = Utility::SaturateCast<int>(y);
    const int right = Utility::SaturateCast<int>(x + static_cast<float>(rect.width));
    const int bottom = Utility::SaturateCast<int>(y + static_cast<float>(rect.height));
    // The rect's size at the current position sets the area; the right and bottom bounds are
    // exclusive.
    return left <= point.x && point.x < right && top <= point.y && point.y < bottom;
}

void Accessory::OnLeftButtonDown(Input::Point& point)
{
    if (!Clickable(point)) return;
    SetCursorKind(CursorHand);
    FireEvent(EventClick);
}

void Accessory::OnMouseMove(Input::Point& point)
{
    if (Clickable(point)) SetCursorKind(CursorHand);
}

void Accessory::DrawWithParent(const Objects::Transform* parent)
{
    // A fully transparent accessory draws neither its board nor its animations.
    if (alpha == 0) return;
    const Objects::Transform world = Objects::WorldTransform(*this, parent);
    if (board != nullptr) Objects::DrawBoardStandard(board, *this, parent);
    for (auto& animation : animations) {
        if (animation->visible == 0) continue;
        // Each frame, animations take the accessory's corner colours and alpha and draw in its
        // world transform, so they follow its position.
        std::copy(std::begin(cornerColors), std::end(cornerColors), std::begin(animation->cornerColors));
        animation->alpha = alpha;
        animation->DrawWithParent(&world);
    }
}

void Accessory::RestartAnimations()
{
    for (auto& animation : animations) {
        // Every animation restarts from its first part, shown and looping, including those hidden
        // by Initialize.
        animation->currentPart = 0;
        animation->frameCounter = 0;
        animation->visible = 1;
        animation->playMode = Objects::Animation::Looping;
    }
}

namespace {
const Objects::ObjectTypeRegistration<AccessoryLoader> registration("accessory");
}  // namespace

Objects::Object* AccessoryLoader::Load(Objects::ObjectLoader& loader)
{
    IO::FileLoader& r = loader.Reader();
    auto accessory = std::make_unique<Accessory>();
    // Fields are read in file order, and reading stops at the first failure; FinishLoad then
    // receives ok as false.
    const bool ok = r.ReadString(accessory->name) && r.ReadString(accessory->imageFile) &&
                    Objects::ReadAnchor(r, *accessory) && Objects::ReadBoard(r, accessory->rect) &&
                    Objects::ReadAnimationList(r, accessory->animations);
    // A size out of range discards the accessory even though reading succeeded.
    if (ok && !Objects::BoardSizeInRange("AccessoryLoader: picture", accessory->rect, accessory->name)) return nullptr;
    return Objects::FinishLoad(std::move(accessory), ok);
}

}  // namespace Controls
