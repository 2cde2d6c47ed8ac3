#include "input/InputManager.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "debug/DebugManager.h"
#include "drawing/DirectXGraphics.h"

namespace Input {

using Platform::Input::DeviceKind;

InputManager::InputManager() : InputManager(Platform::Input::CreateSdlInputSystem()) {}

InputManager::InputManager(std::unique_ptr<Platform::Input::InputSystem> system) : system_(std::move(system)) {}

InputManager::~InputManager() = default;

bool InputManager::InitializeDevice(DeviceKind kind, const char* name)
{
    const std::string prefix = std::string("InputManager: ") + name;
    if (!system_->CreateDevice(kind)) {
        Debug::DebugManager::Log("InputManager: create " + std::string(name) + " device failed.\n");
        return false;
    }
    if (!system_->SetDataFormat(kind)) {
        Debug::DebugManager::Log(prefix + " SetDataFormat failed.\n");
        return false;
    }
    if (!system_->SetCooperativeLevel(kind)) {
        Debug::DebugManager::Log(prefix + " SetCooperativeLevel failed.\n");
        return false;
    }
    system_->Acquire(kind);
    return true;
}

bool InputManager::Initialize()
{
    if (!system_) {
        Debug::DebugManager::Log("InputManager: create DirectInput8 failed.\n");
        return false;
    }
    keyboard_ = InitializeDevice(DeviceKind::Keyboard, "keyboard");
    if (!keyboard_) return false;
    mouse_ = InitializeDevice(DeviceKind::Mouse, "mouse");
    return mouse_;
}

void InputManager::Update()
{
    // A device that cannot be read this frame (never created, or the window is in the
    // background) delivers nothing: its previous state is not compared again.
    bool keysSampled = false;
    if (keyboard_ && system_->Acquire(DeviceKind::Keyboard)) {
        std::memcpy(previousKeys, currentKeys, sizeof currentKeys);
        std::uint8_t keys[256] = {};
        system_->GetKeyboardState(keys);
        std::memcpy(currentKeys, keys, sizeof keys);
        keysSampled = true;
    }
    bool mouseSampled = false;
    std::vector<Platform::Input::ButtonEdge> edges;
    Platform::Input::MouseState state;
    if (mouse_ && system_->Acquire(DeviceKind::Mouse)) {
        edges = system_->TakeButtonEdges();
        system_->GetMouseState(&state);
        wheelDelta = state.lZ;
        previousCursor = currentCursor;
        currentCursor = GetCursorPosition();
        mouseSampled = true;
    } else {
        // Presses and releases made while the game is in the background are not the game's;
        // a button still held on return is settled from its state below.
        if (mouse_) system_->TakeButtonEdges();
        wheelDelta = 0;
    }

    if (keysSampled) {
        for (int k = 0; k < 256; ++k) {
            const bool was = (previousKeys[k] & 0x80) != 0;
            const bool is = (currentKeys[k] & 0x80) != 0;
            if (was == is) continue;
            // Index-based: a listener added meanwhile hears the rest of this dispatch.
            for (std::size_t i = 0; i < keyboardListeners_.size(); ++i) {
                if (is) keyboardListeners_[i]->OnKeyDown(k);
                else keyboardListeners_[i]->OnKeyUp(k);
            }
        }
    }
    if (!mouseSampled) return;
    auto each = [this](auto call) {
        for (std::size_t i = 0; i < mouseListeners_.size(); ++i) call(mouseListeners_[i]);
    };
    std::memcpy(previousButtons, currentButtons, sizeof currentButtons);
    // One button's change, told to every listener. Only the left and right buttons raise events.
    auto change = [&](int button, bool down, Point point) {
        currentButtons[button] = down ? 0x80 : 0;
        if (button == 0) each([&](IMouseListener* l) { down ? l->OnLeftButtonDown(point) : l->OnLeftButtonUp(point); });
        else if (button == 1) each([&](IMouseListener* l) { down ? l->OnRightButtonDown(point) : l->OnRightButtonUp(point); });
    };
    // Every press and release since the last frame, in order and each where it happened, so a
    // click shorter than a frame is a click. An edge that repeats the state already told (a
    // release whose press was made in the background) is left out.
    for (const Platform::Input::ButtonEdge& edge : edges) {
        if (edge.button < 0 || edge.button > 2) continue;
        if (((currentButtons[edge.button] & 0x80) != 0) == edge.down) continue;
        change(edge.button, edge.down, ToGamePoint(edge.point));
    }
    // Then the state itself: a change no edge reported (made while the game was in the
    // background, or by a source that reports states only) is told at the pointer.
    for (int button = 0; button < 3; ++button) {
        const bool is = (state.buttons[button] & 0x80) != 0;
        if (((currentButtons[button] & 0x80) != 0) != is) change(button, is, currentCursor);
    }
    Point point = currentCursor;
    if (currentCursor != previousCursor) each([&](IMouseListener* l) { l->OnMouseMove(point); });
    if (wheelDelta != 0) {
        // Read again for each listener: one that clears it silences the ones after it.
        each([&](IMouseListener* l) { l->OnWheel(wheelDelta); });
    }
}

InputManager::FullScreenMapping InputManager::Mapping() const
{
    const Drawing::DirectXGraphics* graphics = Drawing::DirectXGraphics::GetInstance();
    const int dw = graphics->displayWidth, dh = graphics->displayHeight;
    const int gw = graphics->gameWidth, gh = graphics->gameHeight;
    const float r = static_cast<float>(dw) / static_cast<float>(gw);
    const int pictureWidth = static_cast<int>(static_cast<float>(gw) * r);
    const int pictureHeight = static_cast<int>(static_cast<float>(gh) * r);
    return {r, (dw - pictureWidth) / 2, (dh - pictureHeight) / 2, static_cast<float>(gw) / static_cast<float>(dw)};
}

namespace {
bool FullScreenDevice()
{
    const Drawing::DirectXGraphics* graphics = Drawing::DirectXGraphics::GetInstance();
    return graphics != nullptr && !graphics->IsWindowed() && graphics->gameWidth > 0 && graphics->displayWidth > 0;
}
}  // namespace

Point InputManager::GetCursorPosition()
{
    if (!system_) return {};
    return ToGamePoint(system_->GetCursorPos());
}

Point InputManager::ToGamePoint(Platform::Input::ScreenPoint screen) const
{
    // In full screen the client area is the whole display, which need not start at the
    // desktop's top-left (a second monitor): the picture is placed from the display's corner.
    const Platform::Input::ScreenPoint client = system_->ScreenToClient(screen);
    if (!FullScreenDevice()) return {client.x, client.y};
    const FullScreenMapping m = Mapping();
    return {static_cast<std::int32_t>(static_cast<float>(client.x - m.offsetX) * m.inverse),
            static_cast<std::int32_t>(static_cast<float>(client.y - m.offsetY) * m.inverse)};
}

Point InputManager::GameToClient(const Point& point) const
{
    if (!FullScreenDevice()) return point;
    const FullScreenMapping m = Mapping();
    return {static_cast<std::int32_t>(static_cast<float>(point.x) * m.ratio + static_cast<float>(m.offsetX)),
            static_cast<std::int32_t>(static_cast<float>(point.y) * m.ratio + static_cast<float>(m.offsetY))};
}

void InputManager::SetCursorPosition(const Point& point)
{
    if (!system_) return;
    const Point client = GameToClient(point);
    system_->SetCursorPos(system_->ClientToScreen({client.x, client.y}));
}

void InputManager::AddMouseListener(IMouseListener* listener)
{
    if (std::find(mouseListeners_.begin(), mouseListeners_.end(), listener) == mouseListeners_.end())
        mouseListeners_.push_back(listener);
}

void InputManager::AddKeyboardListener(IKeyboardListener* listener)
{
    if (std::find(keyboardListeners_.begin(), keyboardListeners_.end(), listener) == keyboardListeners_.end())
        keyboardListeners_.push_back(listener);
}

void InputManager::RemoveMouseListener(IMouseListener* listener) { std::erase(mouseListeners_, listener); }

void InputManager::RemoveKeyboardListener(IKeyboardListener* listener) { std::erase(keyboardListeners_, listener); }

}  // namespace Input
