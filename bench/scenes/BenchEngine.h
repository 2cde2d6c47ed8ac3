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
#include "../../tests/support/EngineStart.h"
#include "app/ChildView.h"
#include "drawing/DirectXGraphics.h"
#include "platform/graphics/Device.h"
#include "platform/input/InputSystem.h"
#include "scenes/SceneManager.h"

namespace BenchSupport {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The engine on the sample game with a scripted mouse; frames run at the frame clock's pace.
class Engine : public TestSupport::EngineStart {
public:
    explicit Engine(const std::string& name)
        : root_(fs::temp_directory_path() / ("zandrel-" + name + "-bench-" + std::to_string(::getpid())))
    {
        Options options;
        options.program = fs::path(ZANDREL_BINARY_DIR) / "game" / "System" / "zandrel";
        options.root = root_;
        options.adapter = [] { return Platform::Graphics::CreateStandaloneGlAdapter(1024, 576); };
        Start(std::move(options));
    }
    virtual ~Engine()
    {
        Stop();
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
};

inline Platform::Graphics::Device* GraphicsDevice()
{
    auto* graphics = Drawing::DirectXGraphics::GetInstance();
    return graphics != nullptr ? graphics->GetDevice() : nullptr;
}

}  // namespace BenchSupport
