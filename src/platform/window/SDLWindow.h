#pragma once

// For src/platform modules only (graphics, input, media): the SDL side of the main window.

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>

namespace Platform::Internal {

// Settings of the GL driver, made once before the first GL window (the driver reads them when it
// loads). A setting the player gave in the environment stands.
void PrepareGlDriver();

// How the process answers the X server's errors: a notice SDL sent to a window that was gone by
// the time the server took it is logged and dropped; any other error is answered as Xlib's
// default answers it. Installed before video starts, so that SDL's own handler passes errors on
// to it. Once per process; harmless without X.
void InstallXErrorHandler();

// The main window, null while it does not exist. Created with SDL_WINDOW_OPENGL, so a GL
// context can be made on it.
SDL_Window* MainSDLWindow();

// A window's drawable as the window system really has it: for the main window not the size SDL
// asked for, which a window manager may have refused (full screen), but the one it got.
void GetDrawableSize(SDL_Window* window, int& width, int& height);
// The client size the display server reports for the window (X only; false elsewhere).
bool QueryServerClientSize(SDL_Window* window, int& width, int& height);
// The size in a display server's own resize notice of the window (X only; false otherwise).
bool ServerResize(const SDL_Event& event, SDL_Window* window, int& width, int& height);

// The displays that DISPLAY and WAYLAND_DISPLAY name, each asked again, for a start that found
// none: whether one answers now, and what each answered ("DISPLAY \":0.9\": the X server has no
// screen 9"). An X server that refuses the connection is asked twice, a moment apart.
struct DisplayCheck {
    bool answers = false;
    std::string why;
};
DisplayCheck CheckDisplays();
// The displays the environment names now, as one text.
std::string NamedDisplays();
// Whether the game's window found no display reachable among the ones named now (its last start
// failed so): a box need not try them again.
bool NoDisplayFound();

// The window an event belongs to, 0 for events of no window.
std::uint32_t EventWindowId(const SDL_Event& e);

// Observers see every SDL event of the window thread before it becomes a window message
// (mouse wheel, raw keys, ...). They are called on the window thread.
using EventObserver = std::function<void(const SDL_Event&)>;
int AddEventObserver(EventObserver observer);
void RemoveEventObserver(int id);

// Tool windows carry this window-data key; their events never reach the game.
inline constexpr const char* ToolWindowTag = "zandrel.tool";
bool IsToolWindow(std::uint32_t windowId);

// The message box whose loop runs now (see RunMessageBox), null while none is open.
SDL_Window* OpenMessageBox();

}  // namespace Platform::Internal
