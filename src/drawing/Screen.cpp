/*
 * Renders each frame off screen and then presents it. Create builds a white quad and a render
 * target of the game size. BeginRender saves the device's current target and switches drawing into
 * the cleared texture, and EndRender puts the saved target back. Draw then puts the texture on the
 * back buffer at the size and offset that ComputePlacement gives. BeginRender and EndRender pair
 * up within a frame, and savedValid and targetSurface tell EndRender whether there is a target to
 * restore. ReleaseRenderTarget before a device reset and CreateRenderTarget after it keep the
 * texture in step with the device.
 */
#include "drawing/Screen.h"

#include "debug/DebugManager.h"
#include "drawing/DirectXGraphics.h"
#include "drawing/Texture.h"

namespace Drawing {

using namespace Platform::Graphics;

void Screen::Create(Platform::Graphics::Device* device)
{
    if (!device) return;
    // The old texture and quad are dropped first, so a failed create leaves both empty rather than
    // stale.
    texture.reset();
    quad.reset();
    auto vertex = std::make_unique<Vertex>();
    if (!vertex->Create()) {
        Debug::DebugManager::Log("Screen: create vertex failed.\n");
        return;
    }
    DirectXGraphics* graphics = DirectXGraphics::GetInstance();
    vertex->width = graphics ? graphics->gameWidth : 0;
    vertex->height = graphics ? graphics->gameHeight : 0;
    // Opaque white vertex colours make the texture-times-diffuse colour source show the texture's
    // colours unchanged.
    for (std::uint32_t& color : vertex->colors) color = 0xFFFFFFFF;
    vertex->alpha = 255;
    vertex->SetFullTextureCoordinates();
    quad = std::move(vertex);
    CreateRenderTarget(device);
}

int Screen::CreateRenderTarget(Platform::Graphics::Device* device)
{
    if (!device) return 0;
    DirectXGraphics* graphics = DirectXGraphics::GetInstance();
    const int width = graphics ? graphics->gameWidth : 0;
    const int height = graphics ? graphics->gameHeight : 0;
    const Result result = device->CreateTexture(width, height, Format::X8R8G8B8, Usage::RenderTarget, &texture);
    if (result != Result::Ok || !texture) {
        texture.reset();
        // A result of Ok that still gave no texture is logged as Other, so the log line does not
        // read as a success.
        Debug::DebugManager::Log(CreateFailureLine("RenderTarget", result == Result::Ok ? Result::Other : result));
        return 0;
    }
    return 1;
}

bool Screen::BeginRender(Platform::Graphics::Device* device)
{
    if (!device) return false;
    if (!texture) {
        savedValid = false;
        savedRenderTarget.reset();
        targetSurface.reset();
        return false;
    }
    savedRenderTarget = device->GetRenderTarget();
    targetSurface = texture;
    savedValid = true;
    // The scene is closed before the target changes and reopened after it, so the clear and every
    // later draw land in the texture.
    device->EndScene();
    device->SetRenderTarget(targetSurface);
    const Result cleared = device->Clear(ClearColor);
    device->BeginScene();
    // Even when the clear fails, the target is already switched and savedValid is set, so
    // EndRender must still follow.
    return cleared == Result::Ok;
}

void Screen::EndRender(Platform::Graphics::Device* device)
{
    if (!device || !savedValid || !targetSurface) return;
    device->EndScene();
    device->SetRenderTarget(savedRenderTarget);
    targetSurface.reset();
    savedRenderTarget.reset();
    savedValid = false;
    device->BeginScene();
}

Screen::Placement Screen::ComputePlacement(bool fullScreen, int gameWidth, int gameHeight, int displayWidth,
                                           int displayHeight)
{
    // A windowed game, or one with no width to divide by, keeps the game size at the origin.
    if (!fullScreen || gameWidth <= 0) return {gameWidth, gameHeight, 0, 0};
    // Only the width sets the scale. For example, a 640x480 game on a 1280x1024 display gives s =
    // 2, a 1280x960 picture and an offset of (0, 32).
    const float s = static_cast<float>(displayWidth) / static_cast<float>(gameWidth);
    const int width = static_cast<int>(static_cast<float>(gameWidth) * s);
    const int height = static_cast<int>(s * static_cast<float>(gameHeight));
    return {width, height, (displayWidth - width) / 2, (displayHeight - height) / 2};
}

void Screen::Draw(Platform::Graphics::Device* device)
{
    if (!device || !quad || !texture) return;
    DirectXGraphics* graphics = DirectXGraphics::GetInstance();
    if (!graphics) return;
    const bool fullScreen = graphics->FullScreenPreference();
    const Placement p =
        ComputePlacement(fullScreen, graphics->gameWidth, graphics->gameHeight, graphics->displayWidth, graphics->displayHeight);
    quad->width = p.width;
    quad->height = p.height;
    quad->Update();
    // The offset moves the quad through the world transform, not through its vertices.
    device->SetTransform(TransformKind::World, MatrixTranslation(static_cast<float>(p.x), static_cast<float>(p.y), 0.0f));
    // Unscaled, every pixel centre falls on a texel centre, where both filters give that texel;
    // point sampling is the cheaper of the two, and lets the rasterizer copy blocks.
    const bool unscaled = p.width == graphics->gameWidth && p.height == graphics->gameHeight;
    device->SetFilter(unscaled ? Filter::Point : Filter::Linear);
    device->SetAlphaBlendEnable(true);
    device->SetBlend(BlendOp::Add, BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
    device->SetTexture(texture);
    device->SetColorSource(ColorSource::TextureTimesDiffuse);
    quad->Draw(*device);
    // Unbinding keeps the render target from staying bound as a texture when the next BeginRender
    // draws into it.
    device->SetTexture(nullptr);
}

}  // namespace Drawing
