#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "input/Listeners.h"
#include "platform/input/InputSystem.h"
#include "utility/Singleton.h"

namespace Input {

// The one source of keyboard and mouse input: samples both once per frame and hands the
// differences to the registered listeners (every button press and release, however short);
// converts between the system cursor and game pixels.
class InputManager : public Utility::Singleton<InputManager> {
public:
    // The input of the main window, or a test's own.
    InputManager();
    explicit InputManager(std::unique_ptr<Platform::Input::InputSystem> system);
    ~InputManager() override;

    // Creates the keyboard and the mouse; true when both exist.
    bool Initialize();
    // One poll, then the key dispatch, then the mouse dispatch.
    void Update();

    Point GetCursorPosition();
    void SetCursorPosition(const Point& point);
    // A game pixel as a pixel of the window's client area (they differ in full screen).
    Point GameToClient(const Point& point) const;

    void AddMouseListener(IMouseListener* listener);
    void AddKeyboardListener(IKeyboardListener* listener);
    void RemoveMouseListener(IMouseListener* listener);
    void RemoveKeyboardListener(IKeyboardListener* listener);

    Platform::Input::InputSystem* System() const { return system_.get(); }

    // 1 at the start of every update; screens clear it once they acted on a click.
    int inputAvailable = 1;
    std::int32_t wheelDelta = 0;
    Point previousCursor;
    Point currentCursor;
    std::uint8_t previousKeys[256] = {};
    std::uint8_t currentKeys[256] = {};
    std::uint8_t previousButtons[3] = {};
    std::uint8_t currentButtons[3] = {};

private:
    bool InitializeDevice(Platform::Input::DeviceKind kind, const char* name);
    // Where the game picture sits on the screen in full screen, and its scale.
    struct FullScreenMapping {
        float ratio;
        int offsetX, offsetY;
        float inverse;
    };
    FullScreenMapping Mapping() const;
    // A point of the system cursor in game pixels.
    Point ToGamePoint(Platform::Input::ScreenPoint screen) const;

    std::unique_ptr<Platform::Input::InputSystem> system_;
    bool keyboard_ = false;
    bool mouse_ = false;
    std::vector<IMouseListener*> mouseListeners_;
    std::vector<IKeyboardListener*> keyboardListeners_;
};

}  // namespace Input
