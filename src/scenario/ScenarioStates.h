#pragma once

// The conductor's states: the playing state runs script elements; the waiting states hold the
// story until a click or key, a time, the reader's go-ahead at a page end, a message window that
// opens or closes, a screen transition or another screen. Each frame the current state answers
// the id of the state that is current next.

#include <cstdint>

#include "input/Listeners.h"
#include "scenario/ScenarioState.h"

namespace Scenario {

class IScenarioScene;
class IStoryWindow;
class ScenarioConductor;

// Enter and keypad Enter as the input manager delivers them.
inline constexpr int KeyReturn = 28;
inline constexpr int KeyNumpadEnter = 156;

// Auto-mode reading time per letter in milliseconds, by the preference automodespeed.
inline constexpr int AutoTimeVoicePage[3] = {0, 100, 400};
inline constexpr int AutoTimeTextPage[3] = {100, 400, 600};
inline constexpr int AutoTimeKeyWait[3] = {100, 400, 600};

class IScenarioState {
public:
    virtual ~IScenarioState() = default;
    virtual void Enter(IScenarioScene& scene) = 0;
    virtual void Leave(IScenarioScene& scene) = 0;
    virtual int Update(IScenarioScene& scene) = 0;      // mode 0
    virtual int UpdateAuto(IScenarioScene& scene) = 0;  // mode 1
    virtual int UpdateSkip(IScenarioScene& scene) = 0;  // modes 2, 3, 4
    virtual void Draw(IScenarioScene& scene) = 0;
    virtual void OnLeftButtonDown(IScenarioScene& scene, Input::Point& point) {}
    virtual void OnLeftButtonUp(IScenarioScene& scene, Input::Point& point) {}
    virtual void OnRightButtonDown(IScenarioScene& scene, Input::Point& point) {}
    virtual void OnRightButtonUp(IScenarioScene& scene, Input::Point& point) {}
    virtual void OnWheel(IScenarioScene& scene, std::int32_t delta) {}
    virtual void OnMouseMove(IScenarioScene& scene, Input::Point& point) {}
    virtual void OnKeyDown(IScenarioScene& scene, int key) {}
    virtual void OnKeyUp(IScenarioScene& scene, int key) {}
};

// A state whose left button and pointer moves go to the current message window.
class WindowInputState : public IScenarioState {
public:
    explicit WindowInputState(ScenarioConductor& conductor) : conductor_(conductor) {}
    void Enter(IScenarioScene&) override {}
    void Leave(IScenarioScene&) override {}
    void Draw(IScenarioScene&) override {}
    void OnLeftButtonDown(IScenarioScene& scene, Input::Point& point) override;
    void OnLeftButtonUp(IScenarioScene& scene, Input::Point& point) override;
    void OnMouseMove(IScenarioScene& scene, Input::Point& point) override;

protected:
    // The current window when it takes the player's input, else null.
    static IStoryWindow* InputWindow(IScenarioScene& scene);
    ScenarioConductor& conductor_;
};

class PlayingState : public WindowInputState {
public:
    using WindowInputState::WindowInputState;
    int Update(IScenarioScene& scene) override;
    int UpdateAuto(IScenarioScene& scene) override { return Update(scene); }
    int UpdateSkip(IScenarioScene& scene) override { return Update(scene); }
};

// Key and text waits: a left-button release, any wheel turn, Enter or keypad Enter is a click.
class ClickWaitState : public WindowInputState {
public:
    using WindowInputState::WindowInputState;
    void Enter(IScenarioScene&) override { click_ = false; }
    void Leave(IScenarioScene&) override { click_ = false; }
    void OnLeftButtonUp(IScenarioScene& scene, Input::Point& point) override;
    void OnWheel(IScenarioScene& scene, std::int32_t delta) override;
    void OnKeyDown(IScenarioScene& scene, int key) override;
    bool Clicked() const { return click_; }

protected:
    bool click_ = false;
};

class KeyWaitState : public ClickWaitState {
public:
    using ClickWaitState::ClickWaitState;
    int Update(IScenarioScene& scene) override;
    int UpdateAuto(IScenarioScene& scene) override;
    int UpdateSkip(IScenarioScene& scene) override;
};

class TimeWaitState : public WindowInputState {
public:
    using WindowInputState::WindowInputState;
    int Update(IScenarioScene& scene) override;
    int UpdateAuto(IScenarioScene& scene) override { return Update(scene); }
    int UpdateSkip(IScenarioScene& scene) override;
};

class TextWaitState : public ClickWaitState {
public:
    using ClickWaitState::ClickWaitState;
    int Update(IScenarioScene& scene) override;
    int UpdateAuto(IScenarioScene& scene) override;
    int UpdateSkip(IScenarioScene& scene) override;

private:
    // Stops the voice, runs the page's delayed commands and marks the page read.
    void Advance(IStoryWindow& window);
};

class TextBoxWaitState : public WindowInputState {
public:
    using WindowInputState::WindowInputState;
    int Update(IScenarioScene& scene) override;
    int UpdateAuto(IScenarioScene& scene) override { return Update(scene); }
    int UpdateSkip(IScenarioScene&) override { return StatePlaying; }
};

class EffectWaitState : public WindowInputState {
public:
    using WindowInputState::WindowInputState;
    int Update(IScenarioScene& scene) override;
    int UpdateAuto(IScenarioScene& scene) override { return Update(scene); }
    int UpdateSkip(IScenarioScene& scene) override { return Update(scene); }
};

// Another screen had the story; it goes on when the story screen updates again. No input.
class SceneWaitState : public IScenarioState {
public:
    explicit SceneWaitState(ScenarioConductor& conductor) : conductor_(conductor) {}
    void Enter(IScenarioScene&) override {}
    void Leave(IScenarioScene& scene) override;
    int Update(IScenarioScene& scene) override;
    int UpdateAuto(IScenarioScene& scene) override { return Update(scene); }
    int UpdateSkip(IScenarioScene& scene) override { return Update(scene); }
    void Draw(IScenarioScene&) override {}

private:
    ScenarioConductor& conductor_;
};

}  // namespace Scenario
