#include "platform/window/MessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace Platform {
namespace {

// A box needs a display: a real video backend in use, or (before video started) an X or
// Wayland display and no headless backend asked for.
bool DisplayAvailable()
{
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        const char* driver = SDL_GetCurrentVideoDriver();
        const std::string name = driver != nullptr ? driver : "";
        return name == "x11" || name == "wayland";
    }
    if (const char* wanted = std::getenv("SDL_VIDEODRIVER")) {
        const std::string name = wanted;
        if (name != "x11" && name != "wayland") return false;
    }
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

}  // namespace

void ShowMessageBox(std::string_view title, std::string_view text)
{
    const std::string t(title);
    const std::string m(text);
    if (DisplayAvailable() && SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, t.c_str(), m.c_str(), nullptr) == 0)
        return;
    std::fprintf(stderr, "%s%s%s\n", t.c_str(), t.empty() ? "" : ": ", m.c_str());
    std::fflush(stderr);
}

}  // namespace Platform
