// Frame cost of the drawing path on the GL device (llvmpipe where there is no GPU) at the
// sample game's 1024 x 576: 22 layers of full-screen boards plus 200 small boards drawn into the
// screen target, the target put on the back buffer and presented; and the upload of one
// 1024 x 576 picture. Run with SDL_VIDEODRIVER=offscreen for a headless figure.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "debug/DebugManager.h"
#include "drawing/Camera.h"
#include "drawing/DirectXGraphics.h"
#include "drawing/Screen.h"
#include "drawing/TextureBoard.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 576;

struct Engine {
    Engine()
    {
        Drawing::DirectXGraphics::SetAdapterFactoryForTesting(
            [] { return Platform::Graphics::CreateStandaloneGlAdapter(kWidth, kHeight); });
        graphics = std::make_unique<Drawing::DirectXGraphics>();
        ok = graphics->Initialize(kWidth, kHeight) && graphics->Reset() == 1;
        boards = std::make_unique<Drawing::TextureBoardManager>();
    }
    ~Engine()
    {
        boards.reset();
        graphics.reset();
        Drawing::DirectXGraphics::SetAdapterFactoryForTesting(nullptr);
    }
    // A board over a blank texture filled with a soft pattern.
    Drawing::TextureBoard* Picture(int w, int h, std::uint32_t tint)
    {
        Drawing::TextureBoard* board = boards->CreateBoardWithBlankTexture(w, h, w, h);
        Platform::Graphics::LockedRect rect;
        board->texture->texture->Lock(&rect);
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(rect.bits + y * rect.pitch);
            for (int x = 0; x < w; ++x) row[x] = (0x80u << 24) | ((tint & 0xFFFFFF) ^ static_cast<std::uint32_t>((x * 7 + y * 3) & 0xFF));
        }
        board->texture->texture->Unlock();
        return board;
    }
    std::unique_ptr<Drawing::DirectXGraphics> graphics;
    std::unique_ptr<Drawing::TextureBoardManager> boards;
    bool ok = false;
};

void BM_FrameOf22LayersAnd200Sprites(benchmark::State& state)
{
    Engine engine;
    if (!engine.ok) {
        state.SkipWithError("no GL device");
        return;
    }
    std::vector<Drawing::TextureBoard*> layers, sprites;
    for (int i = 0; i < 22; ++i) layers.push_back(engine.Picture(kWidth, kHeight, 0x102030u * (i + 1)));
    for (int i = 0; i < 200; ++i) {
        Drawing::TextureBoard* sprite = engine.Picture(48, 48, 0x405060u + i);
        sprite->x = (i * 37) % (kWidth - 48);
        sprite->y = (i * 53) % (kHeight - 48);
        sprite->blendMode = i % 2;
        sprites.push_back(sprite);
    }
    Platform::Graphics::Device& device = *engine.graphics->device;
    Drawing::Camera camera;
    camera.SetupScreen(kWidth, kHeight);
    // Every sprite steps a pixel to and fro, so that every frame differs from the one on screen
    // all over it and is drawn whole, as in a busy scene (an unchanged frame is left out).
    int frameNumber = 0;
    auto frame = [&] {
        ++frameNumber;
        device.Clear(0xFF000000);
        device.BeginScene();
        engine.graphics->screen->BeginRender(&device);
        camera.Apply(device);
        for (auto* board : layers) board->Draw();
        for (std::size_t i = 0; i < sprites.size(); ++i) {
            sprites[i]->x = (static_cast<int>(i) * 37) % (kWidth - 48) + frameNumber % 2;
            sprites[i]->Draw();
        }
        engine.graphics->screen->EndRender(&device);
        engine.graphics->screen->Draw(&device);
        device.EndScene();
        device.Present();
    };
    frame();  // uploads every picture once
    const std::uint64_t skipped = device.SkippedFrames();
    for (auto _ : state) frame();
    state.counters["boards"] = static_cast<double>(layers.size() + sprites.size());
    state.counters["skipped_frames"] = static_cast<double>(device.SkippedFrames() - skipped);
}
BENCHMARK(BM_FrameOf22LayersAnd200Sprites)->Unit(benchmark::kMillisecond)->UseRealTime();

// The rasterizer's share: eight translucent full-screen pictures whose alpha changes every
// frame, so that no frame is left out as unchanged.
void BM_EightFullScreenLayersRedrawn(benchmark::State& state)
{
    Engine engine;
    if (!engine.ok) {
        state.SkipWithError("no GL device");
        return;
    }
    std::vector<Drawing::TextureBoard*> layers;
    for (int i = 0; i < 8; ++i) layers.push_back(engine.Picture(kWidth, kHeight, 0x203040u * (i + 1)));
    Platform::Graphics::Device& device = *engine.graphics->device;
    Drawing::Camera camera;
    camera.SetupScreen(kWidth, kHeight);
    int frameNumber = 0;
    auto frame = [&] {
        ++frameNumber;
        device.Clear(0xFF000000);
        device.BeginScene();
        engine.graphics->screen->BeginRender(&device);
        camera.Apply(device);
        for (auto* board : layers) {
            board->vertex->alpha = static_cast<std::uint8_t>(200 + frameNumber % 2);
            board->Draw();
        }
        engine.graphics->screen->EndRender(&device);
        engine.graphics->screen->Draw(&device);
        device.EndScene();
        device.Present();
    };
    frame();
    for (auto _ : state) frame();
    state.counters["Mpixels"] = 10.0 * kWidth * kHeight / 1e6;
}
BENCHMARK(BM_EightFullScreenLayersRedrawn)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UploadOfA1024x576Picture(benchmark::State& state)
{
    Engine engine;
    if (!engine.ok) {
        state.SkipWithError("no GL device");
        return;
    }
    Drawing::TextureBoard* board = engine.Picture(kWidth, kHeight, 0x336699);
    Platform::Graphics::Device& device = *engine.graphics->device;
    // One pixel drawn into a one-pixel target and read back: the upload, not the fill, is measured.
    Platform::Graphics::TexturePtr pixel;
    device.CreateTexture(1, 1, Platform::Graphics::Format::X8R8G8B8, Platform::Graphics::Usage::RenderTarget, &pixel);
    device.SetRenderTarget(pixel);
    Drawing::Camera camera;
    camera.SetupScreen(1, 1);
    camera.Apply(device);
    board->vertex->width = board->vertex->height = 1;
    std::uint32_t value = 0;
    Platform::Graphics::Texture copy(1, 1, Platform::Graphics::Format::A8R8G8B8, Platform::Graphics::Usage::None, 4);
    for (auto _ : state) {
        Platform::Graphics::LockedRect rect;
        board->texture->texture->Lock(&rect);
        std::memset(rect.bits, static_cast<int>(++value & 0xFF), static_cast<std::size_t>(rect.pitch) * kHeight);
        board->texture->texture->Unlock();
        board->Draw();                           // uploads the changed picture
        device.GetRenderTargetData(pixel, copy);  // waits until the GPU has it
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kWidth) * kHeight * 4);
}
BENCHMARK(BM_UploadOfA1024x576Picture)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
