// Kept apart: Xlib's headers define names (Window, Status, None) the rest of the window code uses.

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <atomic>
#include <cstdio>
#include <mutex>

#include "log/Log.h"
#include "platform/window/SDLWindow.h"

namespace Platform::Internal {

namespace {

// Read on whichever thread Xlib reports an error on.
std::atomic<XErrorHandler> previous{nullptr};

// SDL wakes a loop that waits for events with a notice it sends, over a connection of its own, to
// one of the program's windows (a message box while one is open). The server may take that
// notice only after the window is gone: a box closed just then. It answers BadWindow, which Xlib
// holds until that connection is next read, at the latest when video stops at shutdown, and its
// default answer to any error ends the program there with status 1. A notice that found no
// window did no harm: it is dropped. Every other error is answered as before.
int OnXError(Display* display, XErrorEvent* error)
{
    if (error->request_code == X_SendEvent && error->error_code == BadWindow) {
        char line[96];
        std::snprintf(line, sizeof line, "Window: a notice for window 0x%lx, gone meanwhile, was dropped\n",
                      static_cast<unsigned long>(error->resourceid));
        Logging::Write(line);
        return 0;
    }
    const XErrorHandler next = previous.load();
    return next != nullptr ? next(display, error) : 0;
}

}  // namespace

void InstallXErrorHandler()
{
    static std::once_flag once;
    std::call_once(once, [] { previous = XSetErrorHandler(&OnXError); });
}

}  // namespace Platform::Internal
