#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace Platform {

// Window message ids, with the values the engine's message listeners know them by.
enum : std::uint32_t {
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_SETFOCUS = 0x0007,
    WM_KILLFOCUS = 0x0008,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_ERASEBKGND = 0x0014,
    WM_ACTIVATEAPP = 0x001C,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_IME_ENDCOMPOSITION = 0x010E,
    WM_IME_COMPOSITION = 0x010F,
};

// lParam flags of WM_IME_COMPOSITION: which string the message carries.
enum : std::uint32_t {
    GCS_COMPSTR = 0x0008,
    GCS_RESULTSTR = 0x0800,
};

// One window message.
//  WM_ACTIVATEAPP  wParam 1 when the application gains activation, 0 when it loses it.
//  WM_KEYDOWN/UP   wParam the virtual-key code; lParam repeat count 1, bits 16-23 the key's scan
//                  code (never 0 for a real key), bit 30 the previous key state, bit 31 released.
//  WM_CHAR         wParam the character's code point (text: the character in UTF-8); lParam as
//                  for the key that produced it, with scan-code bits 0 when the input method
//                  produced the character.
//  WM_IME_COMPOSITION  lParam GCS_COMPSTR with the composition in text (the target clause at
//                  compositionStart, compositionLength characters long), or GCS_RESULTSTR with
//                  the confirmed string in text.
//  WM_IME_ENDCOMPOSITION  the composition ended (confirmed or cancelled).
struct WindowMessage {
    std::uint32_t message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
    std::string text;
    int compositionStart = 0;
    int compositionLength = 0;
};

// The composition the input method shows now (empty text when none is under way).
struct Composition {
    std::string text;
    int start = 0;
    int length = 0;
};

// A rectangle of the client area in window pixels.
struct ClientRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ClientRect&) const = default;
};

// The program's one window: frame window and child view in one. Window thread only, except
// PostMessage.
class MainWindow {
public:
    // Opens the window hidden, centred, not resizable, with a client area of the given size and
    // an OpenGL-capable surface. False when no window could be made, CreateError saying why.
    // A headless video backend (offscreen, dummy) serves only when SDL_VIDEODRIVER names it.
    static bool Create(std::string_view title, int clientWidth, int clientHeight);
    static std::string CreateError();
    static void Destroy();
    static bool Exists();

    static void Show();
    // Gives the window a client area of this size, centred on its display.
    static void CentreAtClientSize(int clientWidth, int clientHeight);
    static void SetTitle(std::string_view title);
    static bool GetClientSize(int& width, int& height);
    static bool GetPosition(int& x, int& y);
    // The name of the video backend in use ("x11", "wayland", "offscreen", ...), empty without one.
    static std::string VideoDriver();

    // Queues a message behind the pending window events; safe from any thread.
    static void PostMessage(std::uint32_t message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
    // Ends RunMessageLoop after the message being dispatched.
    static void PostQuitMessage(int exitCode);

    using Dispatch = std::function<void(const WindowMessage&)>;
    // Returns how many milliseconds the loop may wait for the next event before calling it again
    // (0: call again at once).
    using Idle = std::function<std::uint32_t()>;

    // Dispatches every pending message, then calls idle; when idle allows, waits for the next
    // event for at most that long. Returns the exit code given to PostQuitMessage.
    static int RunMessageLoop(const Dispatch& dispatch, const Idle& idle);
    // Dispatches the messages pending now and returns (tests, start-up).
    static void PumpMessages(const Dispatch& dispatch);

    // The input method's current composition.
    static Composition CurrentComposition();
    // Input-method text entry on or off (on after Create).
    static void EnableTextInput(bool enabled);
    // The input method shows its candidate list beside this rectangle (the entry field); the
    // system is told again only when it changes. Kept without a window too.
    static void SetTextInputRect(const ClientRect& rect);
    static ClientRect TextInputRect();
};

}  // namespace Platform
