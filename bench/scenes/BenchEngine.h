#pragma once

// The real engine on the built sample game for the benchmarks of the screens (offscreen GL unless
// SDL_VIDEODRIVER says otherwise, the real clock, a scripted mouse and keyboard), and the figures
// they read from the process.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "../support/Process.h"
#include "app/ChildView.h"
#include "drawing/DirectXGraphics.h"
#include "platform/graphics/Device.h"
#include "platform/input/InputSystem.h"
#include "scenes/SceneManager.h"

namespace BenchSupport {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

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

    // The title screen in place of whatever runs, with its cross-fade and first frames.
    void ShowTitle()
    {
        Scenes::SceneManager* scenes = Scenes::SceneManager::GetInstance();
        scenes->ReplaceScene(scenes->CreateScene("TitleScene"), scenes->current);
        Run(1.0);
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

}  // namespace BenchSupport
