// Whether the displays the environment names can be reached, and why not. SDL falls back to a
// headless driver without a word of why (its error text then is some other driver's), so the
// displays are asked here once more. Kept apart: XCB's headers define names the rest of the
// window code uses.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>

#include "platform/window/SDLWindow.h"

namespace Platform::Internal {
namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string SystemMessage(int error) { return std::error_code(error, std::generic_category()).message(); }

// Only a display on this machine is asked again: a remote one may take minutes to time out.
bool LocalXDisplay(const std::string& display)
{
    return display.empty() || display[0] == ':' || display[0] == '/' || display.rfind("unix:", 0) == 0;
}

// Connects to a socket; 0 when something listens there, else the reason.
int Reach(const std::string& path, bool abstract)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t at = abstract ? 1 : 0;  // an abstract name begins with a zero byte
    if (path.size() + at >= sizeof address.sun_path) return ENAMETOOLONG;
    path.copy(address.sun_path + at, path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return errno;
    const socklen_t length = abstract ? static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + at + path.size())
                                      : static_cast<socklen_t>(sizeof address);
    const int error = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

// Whether the X server of a display on this machine listens (its socket, abstract or in
// /tmp/.X11-unix); 0 when it does, else the reason.
int ReachLocalXServer(const std::string& display)
{
    const std::size_t colon = display.rfind(':');
    const std::size_t dot = display.find('.', colon);
    const std::string number = display.substr(colon + 1, dot == std::string::npos ? std::string::npos : dot - colon - 1);
    const std::string path = "/tmp/.X11-unix/X" + number;
    return Reach(path, true) == 0 ? 0 : Reach(path, false);
}

// An X server refuses connections for a moment while it resets, as one does when its last
// client leaves (Xvfb without -noreset): a refusal is asked again after this pause.
constexpr auto ResetPause = std::chrono::milliseconds(250);

int ConnectX(const std::string& display, int& screen)
{
    xcb_connection_t* connection = xcb_connect(display.c_str(), &screen);
    const int fault = xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    return fault;
}

void XDisplayReach(const std::string& display, DisplayCheck& check)
{
    const std::string named = "DISPLAY " + Quoted(display) + ": ";
    if (!LocalXDisplay(display)) {
        check.why += named + "the X server there could not be opened";
        return;
    }
    int screen = 0;
    int fault = ConnectX(display, screen);
    if (fault == XCB_CONN_ERROR && ReachLocalXServer(display) == 0) {
        std::this_thread::sleep_for(ResetPause);
        fault = ConnectX(display, screen);
        if (fault == 0) {
            check.answers = true;
            check.why += named + "the X server closed the connection once and answers now (it was resetting?)";
            return;
        }
    }
    switch (fault) {
    case 0:
        check.answers = true;
        check.why += named + "the X server answers now (SDL's own try failed)";
        return;
    case XCB_CONN_CLOSED_PARSE_ERR: check.why += named + "names no display"; return;
    case XCB_CONN_CLOSED_INVALID_SCREEN: check.why += named + "the X server has no screen " + std::to_string(screen); return;
    case XCB_CONN_ERROR:
        // Nothing listens, or a server that refused the connection twice (XCB wrote the server's
        // reason on stderr): most often a missing authorization.
        if (const int error = ReachLocalXServer(display); error != 0)
            check.why += named + "no X server answers (" + SystemMessage(error) + ")";
        else
            check.why += named + "the X server refused the connection" +
                         (std::getenv("XAUTHORITY") == nullptr ? " (XAUTHORITY is not set)" : "");
        return;
    default: check.why += named + "the connection to the X server failed (XCB error " + std::to_string(fault) + ")"; return;
    }
}

void WaylandDisplayReach(const std::string& name, DisplayCheck& check)
{
    const std::string named = "WAYLAND_DISPLAY " + Quoted(name) + ": ";
    std::string path = name;
    if (path.empty() || path[0] != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (runtime == nullptr || *runtime == '\0') {
            check.why += named + "XDG_RUNTIME_DIR is not set";
            return;
        }
        path = std::string(runtime) + "/" + path;
    }
    if (const int error = Reach(path, false); error != 0) {
        check.why += named + path + ": " + SystemMessage(error);
        return;
    }
    check.answers = true;
    check.why += named + "the compositor answers now (SDL's own try failed)";
}

}  // namespace

DisplayCheck CheckDisplays()
{
    DisplayCheck check;
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (x == nullptr && wayland == nullptr) check.why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    if (x != nullptr) XDisplayReach(x, check);
    if (x != nullptr && wayland != nullptr) check.why += "; ";
    if (wayland != nullptr) WaylandDisplayReach(wayland, check);
    return check;
}

}  // namespace Platform::Internal
