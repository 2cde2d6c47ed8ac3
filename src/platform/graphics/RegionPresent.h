#pragma once

// How the window system shows a GL window's back buffer, as far as drawing only what changed is
// concerned. Kept apart from the device because the X headers it needs define names (None,
// Bool, Status) that the device's own types use.

#include <memory>

struct SDL_Window;

namespace Platform::Graphics {

class WindowPresenter {
public:
    virtual ~WindowPresenter() = default;
    // Whether PresentRegion can show a part of the back buffer and leaves the back buffer as it
    // is, so that the next frame only needs to be drawn where it differs.
    virtual bool PresentsRegions() const = 0;
    // Whether a swap leaves the back buffer holding the frame it showed.
    virtual bool SwapKeepsBackBuffer() const = 0;
    // Shows the rectangle (GL window coordinates, origin at the bottom left) of the back buffer
    // without touching the rest of the window. False when it cannot; the caller then swaps.
    virtual bool PresentRegion(int x, int y, int width, int height) = 0;
};

// The presenter of the window whose GL context is current: GLX with GLX_MESA_copy_sub_buffer
// copies regions; an off-screen (pbuffer) surface has only the one buffer, which a swap leaves
// as it is; anything else shows whole frames only.
std::unique_ptr<WindowPresenter> CreateWindowPresenter(SDL_Window* window);

}  // namespace Platform::Graphics
