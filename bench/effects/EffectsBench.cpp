// Effect frames on the GL device (llvmpipe where there is no GPU), over the sample's room: 300
// rain drops with about 700 sparkles, and a mask transition frame (the texel work on the CPU, the
// upload and the draw); each frame is drawn whole and presented.

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>

#include "../support/FramePass.h"
#include "../support/GlWorld.h"
#include "../support/Process.h"
#include "effects/EffectManager.h"
#include "effects/ExchangeEffects.h"
#include "effects/TouchEffects.h"
#include "objects/BoardObject.h"
#include "objects/ObjectManager.h"
#include "utility/Random.h"

namespace {

constexpr int W = 1024;
constexpr int H = 576;
struct EffectWorld : BenchSupport::GlWorld {
    std::unique_ptr<Effects::EffectManager> effects;
    std::unique_ptr<Objects::ObjectManager> stage;

    bool Start()
    {
        if (!std::ifstream(BenchSupport::SampleGame() + "/Resource/Texture/Effect/画面転換/mask.png")) return false;
        settings->system.gameFps = 60;
        if (!StartGraphics(W, H)) return false;
        effects = std::make_unique<Effects::EffectManager>();
        effects->LoadRegistrations();
        stage = std::make_unique<Objects::ObjectManager>();
        effects->currentObjects = [this] { return stage.get(); };
        Utility::srand(1);
        auto* room = new Objects::Background();
        room->imageFile = "Background\\room.png";
        room->source = {0, 0, W, H};
        room->alpha = 255;
        room->Initialize();
        stage->AddObject(room, 0);
        return true;
    }

    ~EffectWorld() override
    {
        stage.reset();
        effects.reset();
    }

    void Frame(Objects::Object* extra = nullptr)
    {
        stage->Update();
        if (extra != nullptr) extra->Update();
        effects->RemoveFinished();
        BenchSupport::DrawFrame(*graphics, [&] {
            stage->Draw();
            if (extra != nullptr) extra->Draw();
        });
    }
};

void BM_RainAndSparklesFrame(benchmark::State& state)
{
    EffectWorld world;
    if (!world.Start()) {
        state.SkipWithError("no sample game or no GL device");
        return;
    }
    world.effects->CreateAndPlace("雨", "斜め", "");
    // About 14 sparkles born a frame, each living 51 frames: some 700 at once.
    Effects::GlitterFlower flower;
    flower.kind = 1;
    flower.sourceX = 480.0f;
    flower.sourceY = 256.0f;
    flower.spawnRange = 29;
    flower.speed = 3.0f;
    flower.spawnState = Effects::GlitterFlower::Spawning;
    flower.visible = 1;
    for (int frame = 0; frame < 60; ++frame) world.Frame(&flower);
    const BenchSupport::CpuPerIteration cpu;
    const std::uint64_t draws = world.graphics->device->DrawCalls();
    for (auto _ : state) world.Frame(&flower);
    cpu.Report(state);
    state.counters["sparkles"] = static_cast<double>(flower.sparkles.size());
    state.counters["draws_per_frame"] = benchmark::Counter(
        static_cast<double>(world.graphics->device->DrawCalls() - draws), benchmark::Counter::kAvgIterations);
    benchmark::DoNotOptimize(world.graphics->CaptureScreen(0));
}
BENCHMARK(BM_RainAndSparklesFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MaskTransitionFrame(benchmark::State& state)
{
    EffectWorld world;
    if (!world.Start()) {
        state.SkipWithError("no sample game or no GL device");
        return;
    }
    world.Frame();
    world.effects->CreateAndPlace("場面転換開始", "", "");
    auto* main = dynamic_cast<Effects::ScreenExchangeEffect*>(world.stage->FindObject(21, "場面転換エフェクト"));
    // The rasterizer compiles its shader variants on the first frames: not part of the figure.
    for (int i = 0; i < 10; ++i) world.Frame();
    main->PrepareStart();
    int frame = 0;
    const BenchSupport::CpuPerIteration cpu;
    for (auto _ : state) {
        // Every frame of the measurement is one of the reveal's frames: start again before it ends.
        if (++frame % 20 == 0) {
            state.PauseTiming();
            main->PrepareStart();
            state.ResumeTiming();
        }
        world.Frame();
    }
    cpu.Report(state);
    benchmark::DoNotOptimize(world.graphics->CaptureScreen(0));
}
BENCHMARK(BM_MaskTransitionFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The per-frame removal of finished effects over one crowded layer: objects that are no effects
// and one effect that ends every frame (placed again for the next one).
void BM_RemoveFinishedCrowdedLayer(benchmark::State& state)
{
    Effects::EffectManager effects;
    effects.LoadRegistrations();
    Objects::ObjectManager stage;
    effects.currentObjects = [&stage] { return &stage; };
    const int crowd = static_cast<int>(state.range(0));
    for (int i = 0; i < crowd; ++i) stage.AddObject(new Objects::BoardObject(), 21);
    for (auto _ : state) {
        state.PauseTiming();
        effects.CreateAndPlace("グルーミング", "", "", stage);  // no argument: ends at once
        state.ResumeTiming();
        effects.RemoveFinished();
    }
    state.SetComplexityN(crowd);
}
BENCHMARK(BM_RemoveFinishedCrowdedLayer)->RangeMultiplier(4)->Range(256, 16384)->Complexity()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
