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

std::unique_ptr<ToolWindow> ToolWindow::Open(std::string_view title, int clientWidth, int clientHeight)
{
    if (clientWidth <= 0 || clientHeight <= 0) return nullptr;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        Logging::Write("tool window: no video backend");
        return nullptr;
    }
    int x = 0;
    int y = 0;
    if (SDL_Window* main = Internal::MainSDLWindow()) {
        int w = 0;
        int h = 0;
        SDL_GetWindowPosition(main, &x, &y);
        SDL_GetWindowSize(main, &w, &h);
        int top = 0, left = 0, bottom = 0, right = 0;
        // The frame's edges, where the backend knows them: the corner is the frame's, not the
        // client area's.
        if (SDL_GetWindowBordersSize(main, &top, &left, &bottom, &right) == 0) {
            x += w + right;
            y -= top;
        } else {
            x += w;
        }
    }
    const std::string name(title);
    SDL_Window* window = SDL_CreateWindow(name.c_str(), x, y, clientWidth, clientHeight, SDL_WINDOW_HIDDEN);
    if (window == nullptr) {
        Logging::Write(std::string("tool window could not be created: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetWindowData(window, Internal::ToolWindowTag, window);
    SDL_ShowWindow(window);
    auto impl = std::make_unique<Impl>();
    impl->window = window;
    return std::unique_ptr<ToolWindow>(new ToolWindow(std::move(impl)));
}

bool ToolWindow::Present(const std::uint32_t* pixels, int width, int height, std::ptrdiff_t stride)
{
    if (pixels == nullptr || width <= 0 || height <= 0) return false;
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
