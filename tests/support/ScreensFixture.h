#pragma once

// What every screen test stands on: the display objects' managers, the clock in the test's hand,
// the input manager on a scripted system, the preferences (without the cross-fade), play data and
// the backlog, and one grey picture ("UI/parts.png") for the layouts a test writes. A fixture
// builds on it with the managers its screens need, then makes `scenes` last, and resets `scenes`
// first in its TearDown before its own managers.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ObjectFileWriter.h"
#include "input/InputManager.h"
#include "platform/input/InputSystem.h"
#include "platform/system/Clock.h"
#include "scenario/HistoryManager.h"
#include "scenes/SceneManager.h"
#include "support/ObjectsFixture.h"
#include "variable/PlayData.h"
#include "variable/Preference.h"

namespace ScreensTesting {

inline std::atomic<std::uint32_t> now{0};

class ScreensFixture : public ObjectsTesting::ObjectsFixture {
protected:
    void SetUp() override
    {
        ObjectsFixture::SetUp();
        now = 100000;
        Platform::SetClockForTesting([] { return now.load(); });
        auto system = std::make_unique<Platform::Input::ScriptedInputSystem>();
        inputSystem = system.get();
        input = std::make_unique<Input::InputManager>(std::move(system));
        preference = std::make_unique<Variable::Preference>();
        preference->screenfade = 0;
        playData = std::make_unique<Variable::PlayData>();
        history = std::make_unique<Scenario::HistoryManager>();
        WriteSolidPng("Texture/UI/parts.png", 64, 64, 0xFF808080u);
    }

    void TearDown() override
    {
        scenes.reset();
        history.reset();
        playData.reset();
        preference.reset();
        input.reset();
        Platform::SetClockForTesting({});
        ObjectsFixture::TearDown();
    }

    void WriteLayout(const std::string& layoutName, const std::vector<SampleFormats::LayoutItem>& items)
    {
        WriteResource("Layout/" + layoutName + ".qvlay", SampleFormats::LayoutFile(items));
    }
    // Frames of the scene manager: update, then draw (buttons take clicks only once drawn).
    void Frame(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            scenes->Update();
            scenes->Draw();
        }
    }

    Platform::Input::ScriptedInputSystem* inputSystem = nullptr;
    std::unique_ptr<Input::InputManager> input;
    std::unique_ptr<Variable::Preference> preference;
    std::unique_ptr<Variable::PlayData> playData;
    std::unique_ptr<Scenario::HistoryManager> history;
    std::unique_ptr<Scenes::SceneManager> scenes;
};

}  // namespace ScreensTesting
