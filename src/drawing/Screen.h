#pragma once

#include <cstdint>
#include <memory>

#include "drawing/Vertex.h"
#include "platform/graphics/Device.h"

namespace Drawing {

// The off-screen picture of the game size that every scene is drawn into, and the quad that
// puts it on the back buffer: 1:1 in a window, scaled to the display's width and centred in
// full screen.
class Screen {
public:
    Screen() = default;
    virtual ~Screen() = default;
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // Builds the quad and the render target; failures are logged.
    void Create(Platform::Graphics::Device* device);
    // 1 when the render target was created, 0 otherwise (logged).
    int CreateRenderTarget(Platform::Graphics::Device* device);
    // The render target goes before a device reset.
    void ReleaseRenderTarget() { texture.reset(); }
    // What no scene draws shows black: a game size larger than the content's pictures leaves
    // the rest black, as around a letterboxed picture. An X8 target keeps no alpha.
    static constexpr std::uint32_t ClearColor = 0x00000000;

    // Redirects drawing into the render target, cleared to ClearColor; false when the target
    // could not be had (drawing then stays on the back buffer) or the clear failed.
    bool BeginRender(Platform::Graphics::Device* device);
    // Back to the target saved by BeginRender.
    void EndRender(Platform::Graphics::Device* device);
    // Draws the render target onto the current target (the back buffer).
    void Draw(Platform::Graphics::Device* device);

    // Size and offset of the picture on the back buffer (exposed for the cursor mapping tests).
    struct Placement {
        int width, height, x, y;
    };
    static Placement ComputePlacement(bool fullScreen, int gameWidth, int gameHeight, int displayWidth,
                                      int displayHeight);

    Platform::Graphics::TexturePtr texture;
    std::unique_ptr<Vertex> quad;
    Platform::Graphics::TexturePtr savedRenderTarget;  // null with savedValid: the back buffer
    Platform::Graphics::TexturePtr targetSurface;
    bool savedValid = false;
};

}  // namespace Drawing
