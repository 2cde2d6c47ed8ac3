// Why the displays the environment names cannot be reached. SDL falls back to a headless driver
// without a word of why (its error text then is some other driver's), so the displays are asked
// here once more. Kept apart: XCB's headers define names the rest of the window code uses.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <system_error>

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

std::string XDisplayReach(const std::string& display)
{
    const std::string named = "DISPLAY " + Quoted(display) + ": ";
    if (!LocalXDisplay(display)) return named + "the X server there could not be opened";
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(display.c_str(), &screen);
    const int fault = xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    switch (fault) {
    case 0: return named + "the X server answers now (SDL's own try failed)";
    case XCB_CONN_CLOSED_PARSE_ERR: return named + "names no display";
    case XCB_CONN_CLOSED_INVALID_SCREEN: return named + "the X server has no screen " + std::to_string(screen);
    case XCB_CONN_ERROR:
        // Nothing listens, or a server that refused the connection (XCB wrote the server's reason
        // on stderr): most often a missing authorization.
        if (const int error = ReachLocalXServer(display); error != 0)
            return named + "no X server answers (" + SystemMessage(error) + ")";
        return named + "the X server refused the connection" +
               (std::getenv("XAUTHORITY") == nullptr ? " (XAUTHORITY is not set)" : "");
    default: return named + "the connection to the X server failed (XCB error " + std::to_string(fault) + ")";
    }
}

std::string WaylandDisplayReach(const std::string& name)
{
    const std::string named = "WAYLAND_DISPLAY " + Quoted(name) + ": ";
    std::string path = name;
    if (path.empty() || path[0] != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (runtime == nullptr || *runtime == '\0') return named + "XDG_RUNTIME_DIR is not set";
        path = std::string(runtime) + "/" + path;
    }
    const int error = Reach(path, false);
    if (error == 0) return named + "the compositor answers now (SDL's own try failed)";
    return named + path + ": " + SystemMessage(error);
}

}  // namespace

std::string WhyNoDisplay()
{
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (x == nullptr && wayland == nullptr) return "neither DISPLAY nor WAYLAND_DISPLAY is set";
    std::string why;
    if (x != nullptr) why = XDisplayReach(x);
    if (wayland != nullptr) why += (why.empty() ? "" : "; ") + WaylandDisplayReach(wayland);
    return why;
}

}  // namespace Platform::Internal
