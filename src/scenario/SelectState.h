#pragma once

// The conductor's choice state: shows the choices the select block collected, waits until the
// player picks one by keys or mouse, and goes on at the picked choice's block. The reading-mode
// buttons stay off while the list is shown; auto, skip and jump never choose.

#include "objects/Object.h"
#include "scenario/ScenarioStates.h"
#include "windows/SelectObject.h"

namespace Scenario {

class SelectState : public IScenarioState {
public:
    explicit SelectState(ScenarioConductor& conductor);
    ~SelectState() override;

    void Enter(IScenarioScene& scene) override;
    // Safe to run more than once.
    void Leave(IScenarioScene& scene) override;
    int Update(IScenarioScene& scene) override;
    int UpdateAuto(IScenarioScene& scene) override { return Update(scene); }
    int UpdateSkip(IScenarioScene& scene) override { return Update(scene); }
    void Draw(IScenarioScene& scene) override;
    void OnLeftButtonDown(IScenarioScene& scene, Input::Point& point) override;
    void OnLeftButtonUp(IScenarioScene& scene, Input::Point& point) override;
    void OnMouseMove(IScenarioScene& scene, Input::Point& point) override;
    void OnKeyDown(IScenarioScene& scene, int key) override;

    Objects::SelectObject& List() { return list_; }

private:
    // Jumps to the picked choice's block.
    void TakeChoice(IScenarioScene& scene);
    // The current window when it takes the player's input, else null.
    static IStoryWindow* InputWindow(IScenarioScene& scene);

    ScenarioConductor& conductor_;
    Objects::SelectObject list_;
};

}  // namespace Scenario
