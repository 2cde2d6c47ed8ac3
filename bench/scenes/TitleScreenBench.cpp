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

#include "app/ChildView.h"
#include "audio/SoundManager.h"
#include "drawing/DirectXGraphics.h"
#include "input/InputManager.h"
#include "platform/graphics/Device.h"
#include "platform/input/InputSystem.h"
#include "scenes/Scene.h"
#include "scenes/SceneManager.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double CpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A field of /proc/self/status in KiB.
double StatusKiB(const std::string& field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1));
    }
    return -1;
}

// The engine on the sample game with a scripted mouse; frames run at the frame clock's pace.
class Engine {
public:
    Engine()
    {
        root_ = fs::temp_directory_path() / ("zandrel-title-bench-" + std::to_string(::getpid()));
        fs::create_directories(root_ / "user");
        fs::create_directories(root_ / "tmp");
        Drawing::DirectXGraphics::SetAdapterFactoryForTesting(
            [] { return Platform::Graphics::CreateStandaloneGlAdapter(1024, 576); });
        CChildView::StartOptions options;
        options.locations = IO::FileManager::Locations{std::string(ZANDREL_BINARY_DIR) + "/game/System/zandrel",
                                                       (root_ / "user").string(), (root_ / "tmp").string()};
        options.input = [this] {
            auto system = std::make_unique<Platform::Input::ScriptedInputSystem>();
            input = system.get();
            return std::unique_ptr<Platform::Input::InputSystem>(std::move(system));
        };
        CChildView::SetStartOptionsForTesting(std::move(options));
        view = std::make_unique<CChildView>();
        started = view->InitializeEngine();
    }
    ~Engine()
    {
        view.reset();
        CChildView::SetStartOptionsForTesting({});
        Drawing::DirectXGraphics::SetAdapterFactoryForTesting(nullptr);
        fs::remove_all(root_);
    }

    // Runs frames for `seconds` of wall time the way the program's loop does: a step, then a
    // wait until the next frame is due.
    void Run(double seconds, const std::function<void()>& eachFrame = {})
    {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < end) {
            if (eachFrame) eachFrame();
            view->Tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(view->MillisecondsUntilNextFrame()));
        }
    }

    void ShowTitle()
    {
        Scenes::SceneManager* scenes = Scenes::SceneManager::GetInstance();
        scenes->ReplaceScene(scenes->CreateScene("TitleScene"), scenes->current);
        // The cross-fade and the first frames of the title.
        Run(1.0);
    }

    fs::path root_;
    Platform::Input::ScriptedInputSystem* input = nullptr;
    std::unique_ptr<CChildView> view;
    bool started = false;
};

Platform::Graphics::Device* GraphicsDevice()
{
    auto* graphics = Drawing::DirectXGraphics::GetInstance();
    return graphics != nullptr ? graphics->GetDevice() : nullptr;
}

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

int main(int argc, char** argv)
{
    if (std::getenv("SDL_VIDEODRIVER") == nullptr) ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (std::getenv("SDL_AUDIODRIVER") == nullptr) ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
