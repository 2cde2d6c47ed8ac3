#include "platform/window/ToolWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "log/Log.h"
#include "platform/window/SDLWindow.h"

namespace Platform {

struct ToolWindow::Impl {
    SDL_Window* window = nullptr;
};

namespace Internal {

bool IsToolWindow(std::uint32_t windowId)
{
    if (windowId == 0) return false;
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    return window != nullptr && SDL_GetWindowData(window, ToolWindowTag) != nullptr;
}

}  // namespace Internal

ToolWindow::ToolWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

ToolWindow::~ToolWindow()
{
    if (impl_ && impl_->window != nullptr) {
        SDL_SetWindowData(impl_->window, Internal::ToolWindowTag, nullptr);
        SDL_DestroyWindow(impl_->window);
    }
}

namespace {

// Where the window goes: beside the main window's frame, right of it where the desktop has room,
// else left of it, else as far right as the desktop allows; or centred over the main window while
// that is shown, else on the desktop; never outside the usable desktop.
SDL_Point Placement(int width, int height, ToolWindow::Place place)
{
    SDL_Window* main = Internal::MainSDLWindow();
    if (place == ToolWindow::Place::Centred && main != nullptr && (SDL_GetWindowFlags(main) & SDL_WINDOW_SHOWN) == 0)
        main = nullptr;
    int display = main != nullptr ? SDL_GetWindowDisplayIndex(main) : 0;
    if (display < 0) display = 0;
    SDL_Rect desk{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(display, &desk) != 0 || desk.w <= 0 || desk.h <= 0) {
        if (SDL_GetDisplayBounds(display, &desk) != 0) desk = {0, 0, 0, 0};
    }
    // This window's own frame, as the main window's (where the backend knows frames).
    int top = 0, left = 0, bottom = 0, right = 0;
    SDL_Point at{desk.x, desk.y};
    if (place == ToolWindow::Place::Centred) {
        SDL_Rect over = desk;
        if (main != nullptr) {
            SDL_GetWindowPosition(main, &over.x, &over.y);
            SDL_GetWindowSize(main, &over.w, &over.h);
            SDL_GetWindowBordersSize(main, &top, &left, &bottom, &right);
        }
        at = over.w > 0 && over.h > 0 ? SDL_Point{over.x + (over.w - width) / 2, over.y + (over.h - height) / 2}
                                      : SDL_Point{static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED)};
    } else if (main != nullptr) {
        int x = 0, y = 0, w = 0, h = 0;
        SDL_GetWindowPosition(main, &x, &y);
        SDL_GetWindowSize(main, &w, &h);
        SDL_GetWindowBordersSize(main, &top, &left, &bottom, &right);
        const int outerWidth = width + left + right;
        const int mainLeft = x - left, mainRight = x + w + right;
        if (desk.w <= 0 || mainRight + outerWidth <= desk.x + desk.w) at.x = mainRight + left;
        else if (mainLeft - outerWidth >= desk.x) at.x = mainLeft - outerWidth + left;
        else at.x = desk.x + desk.w - outerWidth + left;
        at.y = y;
    }
    if (desk.w > 0 && desk.h > 0) {
        at.x = std::max(desk.x + left, std::min(at.x, desk.x + desk.w - width - right));
        at.y = std::max(desk.y + top, std::min(at.y, desk.y + desk.h - height - bottom));
    }
    return at;
}

// Keeps the GL context of the thread as it was: a window surface of some backends draws through
// a renderer with a context of its own, and the game's context must stay current.
class KeepCurrentContext {
public:
    KeepCurrentContext() : window_(SDL_GL_GetCurrentWindow()), context_(SDL_GL_GetCurrentContext()) {}
    ~KeepCurrentContext()
    {
        if (context_ != nullptr && (SDL_GL_GetCurrentContext() != context_ || SDL_GL_GetCurrentWindow() != window_))
            SDL_GL_MakeCurrent(window_, context_);
    }
    KeepCurrentContext(const KeepCurrentContext&) = delete;
    KeepCurrentContext& operator=(const KeepCurrentContext&) = delete;

private:
    SDL_Window* window_;
    SDL_GLContext context_;
};

}  // namespace

std::unique_ptr<ToolWindow> ToolWindow::Open(std::string_view title, int clientWidth, int clientHeight, Place place)
{
    if (clientWidth <= 0 || clientHeight <= 0) return nullptr;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        Logging::Write("tool window: no video backend");
        return nullptr;
    }
    // A plain surface in memory: an accelerated one would draw through a GL context of its own,
    // taken from under the game's drawing.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
    const KeepCurrentContext keep;
    const SDL_Point at = Placement(clientWidth, clientHeight, place);
    const std::string name(title);
    // A centred window is a dialog of the game: window managers give it no maximise button and
    // keep it in front of the game window.
    const char* type = SDL_GetHint(SDL_HINT_X11_WINDOW_TYPE);
    const std::string kept = type != nullptr ? type : "";
    if (place == Place::Centred) SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, "_NET_WM_WINDOW_TYPE_DIALOG");
    SDL_Window* window = SDL_CreateWindow(name.c_str(), at.x, at.y, clientWidth, clientHeight, SDL_WINDOW_HIDDEN);
    if (place == Place::Centred) SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, type != nullptr ? kept.c_str() : nullptr);
    if (window == nullptr) {
        Logging::Write(std::string("tool window could not be created: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetWindowData(window, Internal::ToolWindowTag, window);
    // In front of the shown game window, as its dialog (the window manager keeps it there).
    SDL_Window* main = Internal::MainSDLWindow();
    if (place == Place::Centred && main != nullptr && (SDL_GetWindowFlags(main) & SDL_WINDOW_SHOWN) != 0)
        SDL_SetWindowModalFor(window, main);
    SDL_ShowWindow(window);
    auto impl = std::make_unique<Impl>();
    impl->window = window;
    return std::unique_ptr<ToolWindow>(new ToolWindow(std::move(impl)));
}

void FillArea(std::uint32_t* pixels, int pictureWidth, int pictureHeight, int x, int y, int width, int height,
              std::uint32_t color)
{
    const int x0 = std::max(x, 0);
    const int y0 = std::max(y, 0);
    const int x1 = std::min(x + width, pictureWidth);
    const int y1 = std::min(y + height, pictureHeight);
    if (x1 <= x0) return;
    for (int row = y0; row < y1; ++row) std::fill_n(pixels + static_cast<std::ptrdiff_t>(row) * pictureWidth + x0, x1 - x0, color);
}

bool ToolWindow::Present(const std::uint32_t* pixels, int width, int height, std::ptrdiff_t stride)
{
    if (pixels == nullptr || width <= 0 || height <= 0) return false;
    const KeepCurrentContext keep;
    SDL_Surface* surface = SDL_GetWindowSurface(impl_->window);
    if (surface == nullptr) return false;
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint32_t*>(pixels), width, height, 32, static_cast<int>(stride * 4), SDL_PIXELFORMAT_ARGB8888);
    if (source == nullptr) return false;
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_Rect rect{0, 0, std::min(width, surface->w), std::min(height, surface->h)};
    const bool ok = SDL_BlitSurface(source, &rect, surface, nullptr) == 0;
    SDL_FreeSurface(source);
    return ok && SDL_UpdateWindowSurface(impl_->window) == 0;
}

void ToolWindow::Raise()
{
    SDL_RaiseWindow(impl_->window);
    SDL_SetWindowInputFocus(impl_->window);
}

bool ToolWindow::Visible() const
{
    return (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_SHOWN) != 0;
}

bool ToolWindow::GetPosition(int& x, int& y) const
{
    SDL_GetWindowPosition(impl_->window, &x, &y);
    return true;
}

std::uint32_t ToolWindow::Id() const { return SDL_GetWindowID(impl_->window); }

}  // namespace Platform
