/*
 * Translates SDL keyboard, mouse and window input into the InputSystem interface. Keys are read
 * from SDL's keyboard state on each call and mapped to one-byte codes, while the pointer, the
 * three tracked buttons, the wheel and the focus are followed by an event observer that the
 * constructor registers and the destructor removes. Positions are kept in client pixels and turned
 * into desktop coordinates with Origin at query time, so a moved window shifts every result
 * without any stored state changing. Button changes queue as edges until TakeButtonEdges drains
 * them, and wheel notches add up until GetMouseState reads them and resets the total.
 */
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <vector>

#include "platform/input/InputSystem.h"
#include "platform/window/SDLWindow.h"

namespace Platform::Input {

// Maps each listed SDL scancode to a one-byte code; any other scancode gives 0, which
// GetKeyboardState treats as no key.
std::uint8_t DikFromSdlScancode(int sdlScancode)
{
    switch (sdlScancode) {
    case SDL_SCANCODE_ESCAPE: return 0x01;
    case SDL_SCANCODE_1: return 0x02;
    case SDL_SCANCODE_2: return 0x03;
    case SDL_SCANCODE_3: return 0x04;
    case SDL_SCANCODE_4: return 0x05;
    case SDL_SCANCODE_5: return 0x06;
    case SDL_SCANCODE_6: return 0x07;
    case SDL_SCANCODE_7: return 0x08;
    case SDL_SCANCODE_8: return 0x09;
    case SDL_SCANCODE_9: return 0x0A;
    case SDL_SCANCODE_0: return 0x0B;
    case SDL_SCANCODE_MINUS: return 0x0C;
    case SDL_SCANCODE_EQUALS: return 0x0D;
    case SDL_SCANCODE_BACKSPACE: return 0x0E;
    case SDL_SCANCODE_TAB: return 0x0F;
    case SDL_SCANCODE_Q: return 0x10;
    case SDL_SCANCODE_W: return 0x11;
    case SDL_SCANCODE_E: return 0x12;
    case SDL_SCANCODE_R: return 0x13;
    case SDL_SCANCODE_T: return 0x14;
    case SDL_SCANCODE_Y: return 0x15;
    case SDL_SCANCODE_U: return 0x16;
    case SDL_SCANCODE_I: return 0x17;
    case SDL_SCANCODE_O: return 0x18;
    case SDL_SCANCODE_P: return 0x19;
    case SDL_SCANCODE_LEFTBRACKET: return 0x1A;
    case SDL_SCANCODE_RIGHTBRACKET: return 0x1B;
    case SDL_SCANCODE_RETURN: return 0x1C;
    case SDL_SCANCODE_LCTRL: return 0x1D;
    case SDL_SCANCODE_A: return 0x1E;
    case SDL_SCANCODE_S: return 0x1F;
    case SDL_SCANCODE_D: return 0x20;
    case SDL_SCANCODE_F: return 0x21;
    case SDL_SCANCODE_G: return 0x22;
    case SDL_SCANCODE_H: return 0x23;
    case SDL_SCANCODE_J: return 0x24;
    case SDL_SCANCODE_K: return 0x25;
    case SDL_SCANCODE_L: return 0x26;
    case SDL_SCANCODE_SEMICOLON: return 0x27;
    case SDL_SCANCODE_APOSTROPHE: return 0x28;
    case SDL_SCANCODE_GRAVE: return 0x29;
    case SDL_SCANCODE_LSHIFT: return 0x2A;
    case SDL_SCANCODE_BACKSLASH: return 0x2B;
    // Shares 0x2B with the backslash, so either physical key sets the same entry.
    case SDL_SCANCODE_NONUSHASH: return 0x2B;
    case SDL_SCANCODE_Z: return 0x2C;
    case SDL_SCANCODE_X: return 0x2D;
    case SDL_SCANCODE_C: return 0x2E;
    case SDL_SCANCODE_V: return 0x2F;
    case SDL_SCANCODE_B: return 0x30;
    case SDL_SCANCODE_N: return 0x31;
    case SDL_SCANCODE_M: return 0x32;
    case SDL_SCANCODE_COMMA: return 0x33;
    case SDL_SCANCODE_PERIOD: return 0x34;
    case SDL_SCANCODE_SLASH: return 0x35;
    case SDL_SCANCODE_RSHIFT: return 0x36;
    case SDL_SCANCODE_KP_MULTIPLY: return 0x37;
    case SDL_SCANCODE_LALT: return 0x38;
    case SDL_SCANCODE_SPACE: return 0x39;
    case SDL_SCANCODE_CAPSLOCK: return 0x3A;
    case SDL_SCANCODE_F1: return 0x3B;
    case SDL_SCANCODE_F2: return 0x3C;
    case SDL_SCANCODE_F3: return 0x3D;
    case SDL_SCANCODE_F4: return 0x3E;
    case SDL_SCANCODE_F5: return 0x3F;
    case SDL_SCANCODE_F6: return 0x40;
    case SDL_SCANCODE_F7: return 0x41;
    case SDL_SCANCODE_F8: return 0x42;
    case SDL_SCANCODE_F9: return 0x43;
    case SDL_SCANCODE_F10: return 0x44;
    case SDL_SCANCODE_NUMLOCKCLEAR: return 0x45;
    case SDL_SCANCODE_SCROLLLOCK: return 0x46;
    case SDL_SCANCODE_KP_7: return 0x47;
    case SDL_SCANCODE_KP_8: return 0x48;
    case SDL_SCANCODE_KP_9: return 0x49;
    case SDL_SCANCODE_KP_MINUS: return 0x4A;
    case SDL_SCANCODE_KP_4: return 0x4B;
    case SDL_SCANCODE_KP_5: return 0x4C;
    case SDL_SCANCODE_KP_6: return 0x4D;
    case SDL_SCANCODE_KP_PLUS: return 0x4E;
    case SDL_SCANCODE_KP_1: return 0x4F;
    case SDL_SCANCODE_KP_2: return 0x50;
    case SDL_SCANCODE_KP_3: return 0x51;
    case SDL_SCANCODE_KP_0: return 0x52;
    case SDL_SCANCODE_KP_PERIOD: return 0x53;
    case SDL_SCANCODE_NONUSBACKSLASH: return 0x56;
    case SDL_SCANCODE_F11: return 0x57;
    case SDL_SCANCODE_F12: return 0x58;
    case SDL_SCANCODE_F13: return 0x64;
    case SDL_SCANCODE_F14: return 0x65;
    case SDL_SCANCODE_F15: return 0x66;
    case SDL_SCANCODE_INTERNATIONAL2: return 0x70;  // kana
    case SDL_SCANCODE_INTERNATIONAL1: return 0x73;  // ro
    case SDL_SCANCODE_INTERNATIONAL4: return 0x79;  // henkan (convert)
    case SDL_SCANCODE_INTERNATIONAL5: return 0x7B;  // muhenkan (no convert)
    case SDL_SCANCODE_INTERNATIONAL3: return 0x7D;  // yen
    case SDL_SCANCODE_KP_EQUALS: return 0x8D;
    case SDL_SCANCODE_KP_ENTER: return 0x9C;
    case SDL_SCANCODE_RCTRL: return 0x9D;
    case SDL_SCANCODE_MUTE: return 0xA0;
    case SDL_SCANCODE_VOLUMEDOWN: return 0xAE;
    case SDL_SCANCODE_VOLUMEUP: return 0xB0;
    case SDL_SCANCODE_KP_COMMA: return 0xB3;
    case SDL_SCANCODE_KP_DIVIDE: return 0xB5;
    case SDL_SCANCODE_PRINTSCREEN: return 0xB7;
    case SDL_SCANCODE_RALT: return 0xB8;
    case SDL_SCANCODE_PAUSE: return 0xC5;
    case SDL_SCANCODE_HOME: return 0xC7;
    case SDL_SCANCODE_UP: return 0xC8;
    case SDL_SCANCODE_PAGEUP: return 0xC9;
    case SDL_SCANCODE_LEFT: return 0xCB;
    case SDL_SCANCODE_RIGHT: return 0xCD;
    case SDL_SCANCODE_END: return 0xCF;
    case SDL_SCANCODE_DOWN: return 0xD0;
    case SDL_SCANCODE_PAGEDOWN: return 0xD1;
    case SDL_SCANCODE_INSERT: return 0xD2;
    case SDL_SCANCODE_DELETE: return 0xD3;
    case SDL_SCANCODE_LGUI: return 0xDB;
    case SDL_SCANCODE_RGUI: return 0xDC;
    case SDL_SCANCODE_APPLICATION: return 0xDD;
    default: return 0;
    }
}

namespace {

// Reads state at call time except where the observer has to keep it, because SDL only reports
// those changes as events.
class SdlInputSystem : public InputSystem {
public:
    SdlInputSystem()
    {
        SDL_Window* window = Internal::MainSDLWindow();
        // Focus starts from the window flags because the observer only sees later changes; with no
        // window it starts false, so the wheel is ignored until a focus-gained event arrives.
        focused_ = window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
        // Until the window reports the pointer, it is wherever the desktop last saw it (one
        // query at start-up; every later position comes from the window's own events).
        if (window != nullptr) {
            int x = 0, y = 0;
            SDL_GetGlobalMouseState(&x, &y);
            const ScreenPoint origin = Origin();
            // The result can lie outside the window, negative or past its size, when the desktop
            // pointer is elsewhere.
            pointer_ = {x - origin.x, y - origin.y};
        }
        // The lambda captures this, which is why the destructor removes the observer before
        // anything else.
        observer_ = Internal::AddEventObserver([this](const SDL_Event& event) { Observe(event); });
    }

    ~SdlInputSystem() override
    {
        Internal::RemoveEventObserver(observer_);
        // Frees the cursors SetSystemCursor created on demand; they stay cached until here.
        for (auto& [id, cursor] : cursors_) SDL_FreeCursor(cursor);
    }

    bool CreateDevice(DeviceKind) override { return true; }
    bool SetDataFormat(DeviceKind) override { return true; }
    // The first two calls have nothing to set up and always succeed; this one needs only a window
    // to exist.
    bool SetCooperativeLevel(DeviceKind) override { return Internal::MainSDLWindow() != nullptr; }

    bool Acquire(DeviceKind) override
    {
        SDL_Window* window = Internal::MainSDLWindow();
        // Reads the focus from the window flags at call time rather than from focused_.
        return window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
    }

    // Only sets the entries of held keys to 0x80 and never clears any, so the caller must zero the
    // array first for released keys to read 0.
    void GetKeyboardState(std::uint8_t (&keys)[256]) override
    {
        int count = 0;
        const Uint8* state = SDL_GetKeyboardState(&count);
        for (int sc = 0; sc < count; ++sc) {
            if (!state[sc]) continue;
            // Code 0 is skipped, so unmapped keys never write keys[0].
            if (const std::uint8_t dik = DikFromSdlScancode(sc)) keys[dik] = 0x80;
        }
    }

    void GetMouseState(MouseState* out) override
    {
        *out = MouseState{};
        // Indices 0, 1 and 2 are left, right and middle, as ButtonIndex assigns them from the
        // events.
        for (int b = 0; b < 3; ++b) out->buttons[b] = held_[b] ? 0x80 : 0;
        // Reads and zeroes the total in one step: two notches turned since the last call give lZ
        // 240, and the next call gives 0.
        out->lZ = wheel_.exchange(0);
    }

    std::vector<ButtonEdge> TakeButtonEdges() override
    {
        std::vector<ButtonEdge> edges;
        edges.reserve(edges_.size());
        const ScreenPoint origin = Origin();
        // Positions are stored in client pixels and shifted by the origin at the time of this
        // call, not the origin at the time of the click.
        for (const Edge& e : edges_) edges.push_back({e.button, e.down, {e.client.x + origin.x, e.client.y + origin.y}});
        // Each edge is returned once; the queue starts empty again.
        edges_.clear();
        return edges;
    }

    ScreenPoint GetCursorPos() override
    {
        const ScreenPoint origin = Origin();
        // After the pointer leaves the window this is one pixel past the edge it crossed, as
        // LeaveAcrossNearestEdge sets it.
        return {pointer_.x + origin.x, pointer_.y + origin.y};
    }

    void SetCursorPos(ScreenPoint point) override
    {
        SDL_Window* window = Internal::MainSDLWindow();
        if (window == nullptr) return;
        const ScreenPoint origin = Origin();
        // pointer_ is set before the warp so GetCursorPos reports the new spot even before the
        // resulting motion event arrives.
        pointer_ = {point.x - origin.x, point.y - origin.y};
        SDL_WarpMouseInWindow(window, pointer_.x, pointer_.y);
    }

    ScreenPoint ScreenToClient(ScreenPoint point) override
    {
        const ScreenPoint origin = Origin();
        return {point.x - origin.x, point.y - origin.y};
    }

    ScreenPoint ClientToScreen(ScreenPoint point) override
    {
        const ScreenPoint origin = Origin();
        return {point.x + origin.x, point.y + origin.y};
    }

    ScreenRect ClientRectOnScreen() override
    {
        SDL_Window* window = Internal::MainSDLWindow();
        if (!window) return {};
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        const ScreenPoint origin = Origin();
        // Right and bottom are one past the last pixel: origin (100, 50) and size 640×480 give
        // {100, 50, 740, 530}. With no window the rectangle is empty.
        return {origin.x, origin.y, origin.x + w, origin.y + h};
    }

    void ShowSystemCursor(bool show) override { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

    void SetSystemCursor(SystemCursor kind) override
    {
        // operator[] inserts a null entry on first use of a kind, which the check below then
        // fills.
        SDL_Cursor*& cursor = cursors_[kind];
        if (!cursor) {
            // Any kind other than Hand and IBeam gets the arrow.
            const SDL_SystemCursor id = kind == SystemCursor::Hand    ? SDL_SYSTEM_CURSOR_HAND
                                        : kind == SystemCursor::IBeam ? SDL_SYSTEM_CURSOR_IBEAM
                                                                      : SDL_SYSTEM_CURSOR_ARROW;
            cursor = SDL_CreateSystemCursor(id);
        }
        // A failed creation leaves null cached, so the next call tries again and the current
        // cursor stays as it is.
        if (cursor) SDL_SetCursor(cursor);
    }

private:
    // One button change, with the button index from ButtonIndex and the pointer in client pixels
    // when it happened.
    struct Edge {
        int button;
        bool down;
        ScreenPoint client;
    };
    // More edges than any frame gathers; beyond it (nobody reads) the oldest go.
    static constexpr std::size_t MaxEdges = 256;

    // Only the three main buttons are tracked; every other button gives -1 and makes no edge.
    static int ButtonIndex(Uint8 button)
    {
        switch (button) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
        }
    }

    // False when there is no main window, so every event is then ignored.
    static bool OfMainWindow(std::uint32_t windowId)
    {
        SDL_Window* main = Internal::MainSDLWindow();
        return main != nullptr && windowId == SDL_GetWindowID(main);
    }

    // The pointer and the buttons follow the window's own events, in order: no query of the
    // display server per frame, and pointers moved by remote-desktop or test tools (which send
    // no raw device events) are seen like any other.
    void Observe(const SDL_Event& event)
    {
        // Runs for every event the window delivers; events of other windows return early.
        switch (event.type) {
        case SDL_WINDOWEVENT:
            if (!OfMainWindow(event.window.windowID)) return;
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Like the rest of the mouse, the wheel counts only while the game has the
                // focus: notches turned over the window in the background are dropped, not
                // handed over in a burst on return. The focus is followed in event order, so
                // notches queued before a focus change are judged by the focus they were made
                // under.
                focused_ = event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
                // Zeroed on both gain and loss, so notches counted but not yet read are dropped
                // either way.
                wheel_ = 0;
            } else if (event.window.event == SDL_WINDOWEVENT_LEAVE && !AnyHeld()) {
                // The last motion inside is clamped to the window's edge; the pointer went out
                // across the nearest edge.
                LeaveAcrossNearestEdge();
            }
            return;
        case SDL_MOUSEMOTION:
            if (!OfMainWindow(event.motion.windowID)) return;
            // Motion coordinates are already client pixels, the unit pointer_ is kept in.
            pointer_ = {event.motion.x, event.motion.y};
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (!OfMainWindow(event.button.windowID)) return;
            const int index = ButtonIndex(event.button.button);
            // The pointer follows even buttons that are not tracked, before they are discarded
            // below.
            pointer_ = {event.button.x, event.button.y};
            if (index < 0) return;
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            held_[index] = down;
            // Keeps at most MaxEdges: with 256 stored, the next edge drops the oldest one.
            if (edges_.size() >= MaxEdges) edges_.erase(edges_.begin());
            edges_.push_back({index, down, pointer_});
            return;
        }
        case SDL_MOUSEWHEEL: {
            if (!focused_) return;
            // Flipped wheels report reversed, so the sign is turned back: y = 1 flipped counts as
            // -120.
            const int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
            wheel_ += notches * 120;
            return;
        }
        default: return;
        }
    }

    // A pointer that leaves while a button is held keeps its last position instead of being pushed
    // past an edge.
    bool AnyHeld() const { return held_[0] || held_[1] || held_[2]; }

    // Puts the pointer one pixel outside the nearest edge. For a 640×480 window and pointer (630,
    // 200) the distances are left 630, right 9, top 200 and bottom 279, so x becomes 640. Ties
    // favour left, then right, then top.
    void LeaveAcrossNearestEdge()
    {
        SDL_Window* window = Internal::MainSDLWindow();
        if (window == nullptr) return;
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        const int toLeft = pointer_.x, toRight = w - 1 - pointer_.x;
        const int toTop = pointer_.y, toBottom = h - 1 - pointer_.y;
        const int nearest = std::min(std::min(toLeft, toRight), std::min(toTop, toBottom));
        if (nearest == toLeft) pointer_.x = -1;
        else if (nearest == toRight) pointer_.x = w;
        else if (nearest == toTop) pointer_.y = -1;
        else pointer_.y = h;
    }

    // The client area's top-left on the desktop; in full screen the corner of the display the
    // window fills, which is not the desktop's origin on a second monitor.
    static ScreenPoint Origin()
    {
        SDL_Window* window = Internal::MainSDLWindow();
        if (!window) return {};
        if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0) {
            SDL_Rect bounds;
            const int display = SDL_GetWindowDisplayIndex(window);
            // If the display index or its bounds cannot be read, the window position below is used
            // instead.
            if (display >= 0 && SDL_GetDisplayBounds(display, &bounds) == 0) return {bounds.x, bounds.y};
        }
        int x = 0, y = 0;
        SDL_GetWindowPosition(window, &x, &y);
        return {x, y};
    }

    // The handle from AddEventObserver, needed to remove the observer again.
    int observer_ = 0;
    // Window thread only, like the events they follow.
    bool focused_ = false;
    ScreenPoint pointer_;  // client pixels
    bool held_[3] = {};
    std::vector<Edge> edges_;
    // The only atomic field, read and zeroed in one step by GetMouseState.
    std::atomic<int> wheel_{0};
    // One cursor per kind, created on first use and freed in the destructor.
    std::map<SystemCursor, SDL_Cursor*> cursors_;
};

}  // namespace

std::unique_ptr<InputSystem> CreateSdlInputSystem()
{
    // Without SDL's video subsystem there is no input system, and the caller gets null.
    if (!(SDL_WasInit(SDL_INIT_VIDEO) & SDL_INIT_VIDEO)) return nullptr;
    return std::make_unique<SdlInputSystem>();
}

}  // namespace Platform::Input
