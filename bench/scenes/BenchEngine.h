#pragma once

// The real engine on the built sample game for the benchmarks of the screens (offscreen GL unless
// SDL_VIDEODRIVER says otherwise, the real clock, a scripted mouse and keyboard), and the figures
// they read from the process.

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/ChildView.h"
#include "drawing/DirectXGraphics.h"
#include "platform/graphics/Device.h"
#include "platform/input/InputSystem.h"

namespace BenchSupport {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

inline double CpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A field of /proc/self/status in KiB.
inline double StatusKiB(const std::string& field)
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
    explicit Engine(const std::string& name)
    {
        root_ = fs::temp_directory_path() / ("zandrel-" + name + "-bench-" + std::to_string(::getpid()));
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
    virtual ~Engine()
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

    fs::path root_;
    Platform::Input::ScriptedInputSystem* input = nullptr;
    std::unique_ptr<CChildView> view;
    bool started = false;
};

inline Platform::Graphics::Device* GraphicsDevice()
{
    auto* graphics = Drawing::DirectXGraphics::GetInstance();
    return graphics != nullptr ? graphics->GetDevice() : nullptr;
}

// Headless unless the environment says otherwise.
inline int RunBenchmarks(int argc, char** argv)
{
    if (std::getenv("SDL_VIDEODRIVER") == nullptr) ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (std::getenv("SDL_AUDIODRIVER") == nullptr) ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace BenchSupport
