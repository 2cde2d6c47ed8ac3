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

void ToStderr(const std::string& title, const std::string& text)
{
    std::fprintf(stderr, "%s%s%s\n", title.c_str(), title.empty() ? "" : ": ", text.c_str());
    std::fflush(stderr);
}

bool ShowBox(Uint32 kind, const std::string& title, const std::string& text)
{
    return DisplayAvailable() && SDL_ShowSimpleMessageBox(kind, title.c_str(), text.c_str(), nullptr) == 0;
}

}  // namespace

void ShowMessageBox(std::string_view title, std::string_view text)
{
    const std::string t(title);
    const std::string m(text);
    if (!ShowBox(SDL_MESSAGEBOX_INFORMATION, t, m)) ToStderr(t, m);
}

void ReportFatal(std::string_view title, std::string_view text)
{
    const std::string t(title);
    const std::string m(text);
    ToStderr(t, m);
    ShowBox(SDL_MESSAGEBOX_ERROR, t, m);
}

}  // namespace Platform
