#pragma once

// Keyboard and mouse as snapshots, the system cursor and the window's client area: the input
// services the engine's input manager and cursor use. Keys are indexed by DirectInput scan
// codes (bit 7 set = down); the wheel reads +-120 a notch, accumulated since the last read.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Platform::Input {

enum class DeviceKind { Keyboard, Mouse };

struct MouseState {
    std::int32_t lX = 0, lY = 0, lZ = 0;
    std::uint8_t buttons[4] = {};
};

struct ScreenPoint {
    std::int32_t x = 0, y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

struct ScreenRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool Contains(ScreenPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
};

// A press or release of a mouse button (0 left, 1 right, 2 middle) where it happened, in
// screen pixels.
struct ButtonEdge {
    int button = 0;
    bool down = false;
    ScreenPoint point;
    bool operator==(const ButtonEdge&) const = default;
};

// Standard system cursors, by the ids the engine knows them by.
enum class SystemCursor { Arrow = 32512, Hand = 32649, IBeam = 32513 };

class InputSystem {
public:
    virtual ~InputSystem() = default;

    // The set-up steps of a device, each of which can fail on its own.
    virtual bool CreateDevice(DeviceKind kind) = 0;
    virtual bool SetDataFormat(DeviceKind kind) = 0;
    virtual bool SetCooperativeLevel(DeviceKind kind) = 0;
    // Succeeds only while the game's window is in the foreground.
    virtual bool Acquire(DeviceKind kind) = 0;
    virtual void GetKeyboardState(std::uint8_t (&keys)[256]) = 0;
    // The buttons as they are after every press and release reported so far, and the wheel.
    virtual void GetMouseState(MouseState* state) = 0;
    // Every press and release since the last call, oldest first, however close together they
    // came: a click that begins and ends between two reads is still two edges.
    virtual std::vector<ButtonEdge> TakeButtonEdges() = 0;

    // The system cursor in screen pixels, and the main window's client area.
    virtual ScreenPoint GetCursorPos() = 0;
    virtual void SetCursorPos(ScreenPoint point) = 0;
    virtual ScreenPoint ScreenToClient(ScreenPoint point) = 0;
    virtual ScreenPoint ClientToScreen(ScreenPoint point) = 0;
    virtual ScreenRect ClientRectOnScreen() = 0;

    virtual void ShowSystemCursor(bool show) = 0;
    virtual void SetSystemCursor(SystemCursor cursor) = 0;
};

// The real input of the main window through SDL; null when SDL video is not running.
std::unique_ptr<InputSystem> CreateSdlInputSystem();

// The DirectInput scan code of an SDL scan code; 0 for keys without one.
std::uint8_t DikFromSdlScancode(int sdlScancode);

// Input under a test's control: it sets what each call reports and reads what was asked.
class ScriptedInputSystem : public InputSystem {
public:
    bool createKeyboard = true, createMouse = true;
    bool formatKeyboard = true, formatMouse = true;
    bool cooperateKeyboard = true, cooperateMouse = true;
    bool acquireKeyboard = true, acquireMouse = true;
    std::uint8_t keys[256] = {};
    MouseState mouse;              // lZ is handed out once, then reads 0
    std::vector<ButtonEdge> edges;  // handed out once; `mouse.buttons` is the state after them
    ScreenPoint cursor;            // screen pixels
    ScreenPoint windowOrigin;      // client (0, 0) on the screen
    int clientWidth = 1024, clientHeight = 576;
    bool systemCursorShown = true;
    SystemCursor systemCursor = SystemCursor::Arrow;
    int systemCursorChanges = 0;
    int systemCursorShows = 0;  // calls that show or hide it

    bool CreateDevice(DeviceKind kind) override { return kind == DeviceKind::Keyboard ? createKeyboard : createMouse; }
    bool SetDataFormat(DeviceKind kind) override { return kind == DeviceKind::Keyboard ? formatKeyboard : formatMouse; }
    bool SetCooperativeLevel(DeviceKind kind) override
    {
        return kind == DeviceKind::Keyboard ? cooperateKeyboard : cooperateMouse;
    }
    bool Acquire(DeviceKind kind) override { return kind == DeviceKind::Keyboard ? acquireKeyboard : acquireMouse; }
    void GetKeyboardState(std::uint8_t (&out)[256]) override
    {
        for (int i = 0; i < 256; ++i) out[i] = keys[i];
    }
    void GetMouseState(MouseState* state) override
    {
        *state = mouse;
        mouse.lZ = 0;
    }
    std::vector<ButtonEdge> TakeButtonEdges() override { return std::exchange(edges, {}); }
    ScreenPoint GetCursorPos() override { return cursor; }
    void SetCursorPos(ScreenPoint point) override { cursor = point; }
    ScreenPoint ScreenToClient(ScreenPoint p) override { return {p.x - windowOrigin.x, p.y - windowOrigin.y}; }
    ScreenPoint ClientToScreen(ScreenPoint p) override { return {p.x + windowOrigin.x, p.y + windowOrigin.y}; }
    ScreenRect ClientRectOnScreen() override
    {
        return {windowOrigin.x, windowOrigin.y, windowOrigin.x + clientWidth, windowOrigin.y + clientHeight};
    }
    void ShowSystemCursor(bool show) override
    {
        systemCursorShown = show;
        ++systemCursorShows;
    }
    void SetSystemCursor(SystemCursor c) override
    {
        systemCursor = c;
        ++systemCursorChanges;
    }
};

}  // namespace Platform::Input
