// The sample game's title on the real engine (offscreen GL unless SDL_VIDEODRIVER says otherwise,
// the real clock): time from nothing to the first picture of the logo on screen, CPU used per
// wall second while the title stands unchanged (without and with its music), the wall time of a
// title frame that does change, and the memory the process holds at the title.
// Run: build/bench/scenes/title_screen_bench

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "BenchEngine.h"
#include "app/ChildView.h"
#include "audio/SoundManager.h"
#include "drawing/DirectXGraphics.h"
#include "input/InputManager.h"
#include "platform/graphics/Device.h"
#include "platform/input/InputSystem.h"
#include "scenes/Scene.h"
#include "scenes/SceneManager.h"

namespace {

using BenchSupport::Clock;
using BenchSupport::CpuSeconds;
using BenchSupport::GraphicsDevice;
using BenchSupport::StatusKiB;

class Engine : public BenchSupport::Engine {
public:
    Engine() : BenchSupport::Engine("title") {}
};

// Start-up and the logo's first picture: the engine made, then frames until one was presented
// after the device's first reset.
void StartUpToFirstLogoPicture(benchmark::State& state)
{
    for (auto _ : state) {
        const auto t0 = Clock::now();
        Engine engine;
        if (!engine.started) {
            state.SkipWithError("no engine");
            break;
        }
        const double startUp = std::chrono::duration<double>(Clock::now() - t0).count();
        Scenes::SceneManager* scenes = Scenes::SceneManager::GetInstance();
        while (scenes->deviceReady != 1) {
            engine.view->Tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(engine.view->MillisecondsUntilNextFrame()));
        }
        // The frame after the reset is the first one drawn.
        std::this_thread::sleep_for(std::chrono::milliseconds(engine.view->MillisecondsUntilNextFrame()));
        engine.view->Tick();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        state.counters["engine_start_ms"] = benchmark::Counter(startUp * 1000.0, benchmark::Counter::kAvgIterations);
    }
}
BENCHMARK(StartUpToFirstLogoPicture)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// The title standing still: CPU per wall second, with the music off and on.
void UnchangedTitleCpuPerWallSecond(benchmark::State& state)
{
    const bool music = state.range(0) != 0;
    Engine engine;
    if (!engine.started) {
        state.SkipWithError("no engine");
        return;
    }
    engine.ShowTitle();
    if (!music) {
        if (auto* sound = Audio::SoundManager::GetInstance()) sound->Clear();
    }
    engine.Run(0.5);
    double cpuPerWall = 0, skippedShare = 0;
    for (auto _ : state) {
        const double cpu0 = CpuSeconds();
        const auto skipped0 = GraphicsDevice()->SkippedFrames();
        const auto wall0 = Clock::now();
        int frames = 0;
        engine.Run(5.0, [&] { ++frames; });
        const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
        cpuPerWall = (CpuSeconds() - cpu0) / wall;
        skippedShare = static_cast<double>(GraphicsDevice()->SkippedFrames() - skipped0) / frames;
        state.SetIterationTime(wall);
    }
    state.counters["cpu_cores"] = cpuPerWall;
    state.counters["skipped_share"] = skippedShare;
    state.counters["rss_peak_mib"] = StatusKiB("VmHWM") / 1024.0;
    state.counters["rss_mib"] = StatusKiB("VmRSS") / 1024.0;
    state.counters["anon_mib"] = StatusKiB("RssAnon") / 1024.0;
}
BENCHMARK(UnchangedTitleCpuPerWallSecond)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// A title frame that changes (the title's picture alternates between two alphas): wall time of
// the update and the draw.
void ChangingTitleFrame(benchmark::State& state)
{
    Engine engine;
    if (!engine.started) {
        state.SkipWithError("no engine");
        return;
    }
    engine.ShowTitle();
    int frame = 0;
    Scenes::SceneManager* scenes = Scenes::SceneManager::GetInstance();
    const auto skipped0 = GraphicsDevice()->SkippedFrames();
    for (auto _ : state) {
        scenes->current->layout.alpha = (frame++ % 2) == 0 ? 254 : 255;
        // Straight through the frame clock: the step itself is measured, not the wait.
        if (auto* input = Input::InputManager::GetInstance()) input->Update();
        scenes->Update();
        scenes->Draw();
    }
    state.counters["skipped"] = static_cast<double>(GraphicsDevice()->SkippedFrames() - skipped0);
}
BENCHMARK(ChangingTitleFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) { return BenchSupport::RunBenchmarks(argc, argv); }
