// Kept apart: Xlib's headers define names (Window, Status, None) the rest of the window code uses.

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include "platform/window/SDLWindow.h"

namespace Platform::Internal {

namespace {
// SDL_VERSION must fill the version before SDL_GetWindowWMInfo reads the struct. Gives false for a
// null window, a failed query or any backend other than X11.
bool X11Info(SDL_Window* window, SDL_SysWMinfo& info)
{
    SDL_VERSION(&info.version);
    return window != nullptr && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11;
}
}  // namespace

bool QueryServerClientSize(SDL_Window* window, int& width, int& height)
{
    SDL_SysWMinfo info;
    if (!X11Info(window, info)) return false;
    XWindowAttributes attributes;
    // XGetWindowAttributes returns zero on failure and costs one round trip to the server.
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0) return false;
    // A zero or negative size is refused, so the caller keeps the size SDL reported.
    if (attributes.width <= 0 || attributes.height <= 0) return false;
    width = attributes.width;
    height = attributes.height;
    return true;
}

bool ServerResize(const SDL_Event& event, SDL_Window* window, int& width, int& height)
{
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return false;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (x.type != ConfigureNotify) return false;
    SDL_SysWMinfo info;
    // Compares X window ids, so notices for other windows, such as tool windows, are rejected.
    if (!X11Info(window, info) || x.xconfigure.window != info.info.x11.window) return false;
    width = x.xconfigure.width;
    height = x.xconfigure.height;
    // The outputs are written before this check, so on a false result they may hold zero and must
    // be ignored.
    return width > 0 && height > 0;
}

}  // namespace Platform::Internal
