// A full message page revealed in one frame on the GL device (llvmpipe where there is no GPU):
// every letter of the page made (cell, board, glyph), the page shown at once, then one update and
// one draw into the screen target, as a click during the typewriter or the skip mode does it, and
// the frame carried out on GL.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "debug/DebugManager.h"
#include "drawing/Camera.h"
#include "drawing/DirectXGraphics.h"
#include "drawing/Screen.h"
#include "drawing/TextureBoard.h"
#include "objects/DecorativeText.h"
#include "objects/TextRules.h"
#include "variable/Preference.h"

namespace {

constexpr int W = 1024;
constexpr int H = 576;

void BM_FullPageInOneFrame(benchmark::State& state)
{
    auto debug = std::make_unique<Debug::DebugManager>();
    Drawing::DirectXGraphics::SetAdapterFactoryForTesting(
        [] { return Platform::Graphics::CreateStandaloneGlAdapter(W, H); });
    auto graphics = std::make_unique<Drawing::DirectXGraphics>();
    if (!graphics->Initialize(W, H)) {
        state.SkipWithError("no GL device");
        return;
    }
    auto boards = std::make_unique<Drawing::TextureBoardManager>();
    auto preference = std::make_unique<Variable::Preference>();
    const std::vector<std::string> page = Objects::SplitLetters(
        "桜の花が咲いた頃、僕たちは初めて出会った。あの日の空はとても青くて、"
        "風の匂いまで覚えている。「また明日ね」と彼女は笑った。それが、すべての始まりだった。");
    Objects::DecorativeText body;
    body.Initialize();
    body.colorStack.push_back(0xFFFFFF);
    body.x = 60.0f;
    body.y = 420.0f;
    auto& device = *graphics->device;
    for (auto _ : state) {
        body.Clear();
        for (std::size_t i = 0; i < page.size(); ++i) {
            if (i > 0 && i % 28 == 0) body.AddLetter("<br>", body.fontKey, 0xFFFFFF, 1, 1, 0xFFFFFF, 0, 0);
            body.AddLetter(page[i], body.fontKey, 0xFFFFFF, 1, 1, 0xFFFFFF, 0, 0x202040);
        }
        body.ShowAllLetters();
        body.Update();
        device.BeginScene();
        graphics->screen->BeginRender(&device);
        device.Clear(0xFF000000);
        Drawing::Camera camera;
        camera.SetupScreen(W, H);
        camera.Apply(device);
        body.Draw();
        graphics->screen->EndRender(&device);
        device.EndScene();
        // The frame ends here: its calls are carried out (the device records them until then,
        // and keeps every picture they use alive).
        device.Present();
    }
    state.counters["letters"] = static_cast<double>(body.letters.size());
    body.Finalize();
    preference.reset();
    boards.reset();
    graphics.reset();
    Drawing::DirectXGraphics::SetAdapterFactoryForTesting(nullptr);
}
BENCHMARK(BM_FullPageInOneFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
