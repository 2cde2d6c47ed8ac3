#include "platform/graphics/RegionPresent.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <cstring>
#include <string_view>

namespace Platform::Graphics {
namespace {

class WholeFrames : public WindowPresenter {
public:
    bool PresentsRegions() const override { return false; }
    bool SwapKeepsBackBuffer() const override { return false; }
    bool PresentRegion(int, int, int, int) override { return false; }
};

// A pbuffer is never shown and a swap does not replace its one buffer.
class OffscreenSurface : public WindowPresenter {
public:
    bool PresentsRegions() const override { return true; }
    bool SwapKeepsBackBuffer() const override { return true; }
    bool PresentRegion(int, int, int, int) override { return true; }
};

#if defined(SDL_VIDEO_DRIVER_X11)
// Copies a rectangle of the back buffer to the window. The back buffer is never swapped away by
// it, so after a region was shown it still holds the whole frame on screen.
class GlxCopySubBuffer : public WindowPresenter {
public:
    using Copy = void (*)(Display*, unsigned long, int, int, int, int);
    GlxCopySubBuffer(Display* display, unsigned long drawable, Copy copy)
        : display_(display), drawable_(drawable), copy_(copy)
    {
    }
    bool PresentsRegions() const override { return true; }
    // The back buffer's contents are undefined after a swap.
    bool SwapKeepsBackBuffer() const override { return false; }
    bool PresentRegion(int x, int y, int width, int height) override
    {
        if (width <= 0 || height <= 0) return true;
        copy_(display_, drawable_, x, y, width, height);  // flushes the context first
        return true;
    }

private:
    Display* display_;
    unsigned long drawable_;
    Copy copy_;
};

bool HasExtension(const char* list, std::string_view name)
{
    if (!list) return false;
    std::string_view rest(list);
    while (!rest.empty()) {
        const std::size_t end = rest.find(' ');
        if (rest.substr(0, end) == name) return true;
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return false;
}

std::unique_ptr<WindowPresenter> ForX11(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    // SDL may run GL on X through EGL; region copies are a GLX service.
    using CurrentContext = void* (*)();
    using QueryExtensions = const char* (*)(Display*, int);
    auto current = reinterpret_cast<CurrentContext>(SDL_GL_GetProcAddress("glXGetCurrentContext"));
    auto query = reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
    auto copy = reinterpret_cast<GlxCopySubBuffer::Copy>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
    if (!current || !query || !copy || !current()) return nullptr;
    Display* display = info.info.x11.display;
    if (!HasExtension(query(display, DefaultScreen(display)), "GLX_MESA_copy_sub_buffer")) return nullptr;
    return std::make_unique<GlxCopySubBuffer>(display, info.info.x11.window, copy);
}
#endif

}  // namespace

std::unique_ptr<WindowPresenter> CreateWindowPresenter(SDL_Window* window)
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "offscreen") == 0) return std::make_unique<OffscreenSurface>();
#if defined(SDL_VIDEO_DRIVER_X11)
    if (auto presenter = ForX11(window)) return presenter;
#endif
    return std::make_unique<WholeFrames>();
}

}  // namespace Platform::Graphics
