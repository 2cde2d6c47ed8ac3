#pragma once

#include <cstdint>

namespace Input {

// A position in game-screen pixels (origin top left of the game picture).
struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const Point&) const = default;
};

// Receives the mouse changes of each frame; every operation does nothing unless overridden.
class IMouseListener {
public:
    virtual ~IMouseListener() = default;
    virtual void OnLeftButtonDown(Point& point) {}
    virtual void OnLeftButtonUp(Point& point) {}
    virtual void OnRightButtonDown(Point& point) {}
    virtual void OnRightButtonUp(Point& point) {}
    // The wheel movement, +-120 a notch, positive away from the player.
    virtual void OnWheel(std::int32_t delta) {}
    virtual void OnMouseMove(Point& point) {}
};

// Receives key presses and releases by DirectInput scan code (0 to 255), once each, no repeat.
class IKeyboardListener {
public:
    virtual ~IKeyboardListener() = default;
    virtual void OnKeyDown(int keyCode) {}
    virtual void OnKeyUp(int keyCode) {}
};

}  // namespace Input
