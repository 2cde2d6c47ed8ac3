#pragma once

// The real engine started the way the program starts it, on a game folder of the caller's, with
// a user and a temporary folder under a root of the caller's, a scripted mouse and keyboard, and
// the graphics adapter (and, when asked, a hand-stepped sound device and timer and a clock) the
// caller picks. Shared by the end-to-end walks, the engine-level fuzz targets and the benchmarks
// of the screens, so that all three start the engine alike. Header-only: the benchmarks build
// without the test libraries.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app/ChildView.h"
#include "audio/SoundManager.h"
#include "drawing/DirectXGraphics.h"
#include "io/FileManager.h"
#include "platform/audio/AudioDevice.h"
#include "platform/input/InputSystem.h"
#include "platform/system/Clock.h"
#include "platform/timer/PeriodicTimer.h"

namespace TestSupport {

class EngineStart {
public:
    struct Options {
        // The game's program path: its folder is the game's System folder.
        std::filesystem::path program;
        // user/ and tmp/ are made under it; the caller removes it.
        std::filesystem::path root;
        Drawing::DirectXGraphics::AdapterFactory adapter;
        // Sound mixed and ticked by the caller (ManualSound) instead of the dummy device's thread.
        bool manualSound = false;
        // The engine's clock; empty keeps the real one.
        std::function<std::uint32_t()> clock;
    };

    EngineStart() = default;
    EngineStart(const EngineStart&) = delete;
    EngineStart& operator=(const EngineStart&) = delete;
    ~EngineStart() { Stop(); }

    // Starts the engine; true when its start-up went through. Start once per object.
    bool Start(Options options)
    {
        if (options.manualSound) {
            Audio::SoundManager::SetBackendsForTesting([this] {
                auto device = std::make_unique<Platform::ManualAudioDevice>(22050);
                auto timer = std::make_unique<Platform::ManualTimer>();
                soundDevice = device.get();
                soundTimer = timer.get();
                return Audio::SoundManager::Backends{std::move(device), std::move(timer)};
            });
        }
        if (options.clock) Platform::SetClockForTesting(std::move(options.clock));
        std::filesystem::create_directories(options.root / "user");
        std::filesystem::create_directories(options.root / "tmp");
        Drawing::DirectXGraphics::SetAdapterFactoryForTesting(std::move(options.adapter));
        CChildView::StartOptions start;
        start.locations = IO::FileManager::Locations{options.program.string(), (options.root / "user").string(),
                                                     (options.root / "tmp").string()};
        start.input = [this] {
            auto system = std::make_unique<Platform::Input::ScriptedInputSystem>();
            input = system.get();
            return std::unique_ptr<Platform::Input::InputSystem>(std::move(system));
        };
        CChildView::SetStartOptionsForTesting(std::move(start));
        view = std::make_unique<CChildView>();
        started = view->InitializeEngine();
        running_ = true;
        return started;
    }

    // Shuts the engine down the way closing the window does and puts every test hook back.
    void Stop()
    {
        if (!running_) return;
        running_ = false;
        view.reset();
        input = nullptr;
        soundDevice = nullptr;
        soundTimer = nullptr;
        Audio::SoundManager::SetBackendsForTesting({});
        CChildView::SetStartOptionsForTesting({});
        Drawing::DirectXGraphics::SetAdapterFactoryForTesting(nullptr);
        Platform::SetClockForTesting({});
    }

    std::unique_ptr<CChildView> view;
    Platform::Input::ScriptedInputSystem* input = nullptr;
    Platform::ManualAudioDevice* soundDevice = nullptr;
    Platform::ManualTimer* soundTimer = nullptr;
    bool started = false;

private:
    bool running_ = false;
};

}  // namespace TestSupport
