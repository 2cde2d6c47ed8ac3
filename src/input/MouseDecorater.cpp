#include "input/MouseDecorater.h"

#include "drawing/DirectXGraphics.h"
#include "drawing/TextureBoard.h"
#include "input/InputManager.h"
#include "io/FileManager.h"
#include "setting/SettingManager.h"
#include "variable/Preference.h"

namespace Input {

using Platform::Input::SystemCursor;

namespace {

Platform::Input::InputSystem* System()
{
    InputManager* input = InputManager::GetInstance();
    return input != nullptr ? input->System() : nullptr;
}

SystemCursor SystemCursorOf(int kind)
{
    switch (kind) {
    case Hand: return SystemCursor::Hand;
    case IBeam: return SystemCursor::IBeam;
    default: return SystemCursor::Arrow;
    }
}

}  // namespace

MouseDecorater::MouseDecorater() = default;

MouseDecorater::~MouseDecorater() { Release(); }

bool MouseDecorater::Load()
{
    const IO::FileManager* files = IO::FileManager::GetInstance();
    const Setting::SettingManager* settings = Setting::SettingManager::GetInstance();
    Drawing::TextureBoardManager* boards = Drawing::TextureBoardManager::GetInstance();
    const std::string folder = (files != nullptr ? files->GetPath(IO::FileManager::Texture) : std::string()) + "UI\\";
    const std::string names[3] = {settings != nullptr ? settings->system.cursorArrow : std::string(),
                                  settings != nullptr ? settings->system.cursorHand : std::string(),
                                  settings != nullptr ? settings->system.cursorIBeam : std::string()};
    // Without a device (tools, tests) there is nothing to draw the images with.
    const bool drawable = boards != nullptr && Drawing::DirectXGraphics::Device() != nullptr;
    for (const std::string& name : names) {
        // A missing image leaves its kind without a picture; the board factory logs why.
        Drawing::TextureBoard* board = drawable ? boards->CreateBoardFromImage(folder + name) : nullptr;
        if (board != nullptr) {
            board->x = 0;
            board->y = 0;
            board->vertex->alpha = 255;
        }
        images.push_back(board);
    }
    return true;
}

bool MouseDecorater::DesignCursor() const
{
    const Variable::Preference* preference = Variable::Preference::GetInstance();
    return preference != nullptr && preference->designcursor == 1;
}

// The system cursor is touched only when what it shows changes: every call writes to the
// display server, and the kind is asked for again in every frame.
void MouseDecorater::HideSystemCursor()
{
    Platform::Input::InputSystem* system = System();
    if (system == nullptr || system != systemSeen_) Forget(system);
    if (system == nullptr || shownState_ == Hidden) return;
    system->ShowSystemCursor(false);
    shownState_ = Hidden;
}

void MouseDecorater::ShowSystemCursor(int k)
{
    Platform::Input::InputSystem* system = System();
    if (system == nullptr || system != systemSeen_) Forget(system);
    if (system == nullptr) return;
    if (systemKind_ != k) {
        system->SetSystemCursor(SystemCursorOf(k));
        systemKind_ = k;
    }
    if (shownState_ != Shown) {
        system->ShowSystemCursor(true);
        shownState_ = Shown;
    }
}

void MouseDecorater::Forget(Platform::Input::InputSystem* system)
{
    systemSeen_ = system;
    systemKind_ = -1;
    shownState_ = Unknown;
}

void MouseDecorater::SetKind(int k)
{
    if ((kind != Arrow && k == Arrow) || k < Arrow || k > IBeam) return;
    kind = k;
    if (DesignCursor()) {
        currentImage = k < static_cast<int>(images.size()) ? images[k] : nullptr;
        HideSystemCursor();
    } else {
        currentImage = nullptr;
        ShowSystemCursor(k);
    }
}

void MouseDecorater::Update()
{
    kind = Arrow;
    Platform::Input::InputSystem* system = System();
    if (system == nullptr) return;
    // The device's real mode decides, not the full-screen preference: when full screen could
    // not be had the game runs in a window and the pointer must be taken relative to it.
    const Drawing::DirectXGraphics* graphics = Drawing::DirectXGraphics::GetInstance();
    const bool windowed = graphics == nullptr || graphics->IsWindowed();
    // Client pixels in both modes: in full screen the back buffer covers the display, whose
    // corner need not be the desktop's.
    Platform::Input::ScreenPoint p = system->ScreenToClient(system->GetCursorPos());
    if (!windowed) p.y -= graphics->letterboxOffset;  // the board's draw adds it back
    for (Drawing::TextureBoard* image : images) {
        if (image == nullptr) continue;
        image->x = p.x;
        image->y = p.y;
    }
    const bool design = DesignCursor();
    if (windowed && design) {
        // In a window the game's image replaces the system cursor only over the client area.
        if (system->ClientRectOnScreen().Contains(system->GetCursorPos())) HideSystemCursor();
        else ShowSystemCursor(kind);
    }
    if (design && currentImage == nullptr) {
        currentImage = kind < static_cast<int>(images.size()) ? images[kind] : nullptr;
        HideSystemCursor();
    }
}

void MouseDecorater::Release()
{
    currentImage = nullptr;
    Drawing::TextureBoardManager* boards = Drawing::TextureBoardManager::GetInstance();
    for (Drawing::TextureBoard* image : images) {
        if (boards != nullptr) boards->ReleaseBoard(image);
    }
    images.clear();
}

}  // namespace Input
