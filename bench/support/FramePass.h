#pragma once

// One whole frame as the scene manager draws it: the back buffer cleared, the scene drawn into
// the screen target through the screen camera, the target put on the back buffer, presented.
// Benchmarks that stop at the screen target leave the device's work unmeasured.

#include "drawing/Camera.h"
#include "drawing/DirectXGraphics.h"
#include "drawing/Screen.h"

namespace BenchSupport {

template <class DrawScene>
void DrawFrame(Drawing::DirectXGraphics& graphics, DrawScene&& drawScene)
{
    auto& device = *graphics.device;
    device.Clear(0xFF000000);
    device.BeginScene();
    graphics.screen->BeginRender(&device);
    Drawing::Camera camera;
    camera.SetupScreen(graphics.gameWidth, graphics.gameHeight);
    camera.Apply(device);
    device.SetCullMode(Platform::Graphics::CullMode::CounterClockwise);
    drawScene();
    graphics.screen->EndRender(&device);
    graphics.screen->Draw(&device);
    device.EndScene();
    device.Present();
}

}  // namespace BenchSupport
