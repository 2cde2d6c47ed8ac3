#pragma once

// A message window of the story screen as the story engine sees it.

#include "scenario/ScenarioScene.h"

namespace Objects {
class TextBox;
}

namespace Scenario {

class TextBoxWindow : public IStoryWindow {
public:
    explicit TextBoxWindow(Objects::TextBox& window) : window_(window) {}

    const std::string& VoiceName() const override;
    bool VoiceEnded() const override;
    void StopVoice(bool remove) override;
    int LetterCount() const override;
    bool IsFullyShown() const override;
    void ShowAllLetters() override;
    void ClearText() override;
    const std::string& ScriptFile() const override;
    int ScriptLine() const override;
    void SetScriptFile(const std::string& scriptName) override;
    int OpenState() const override;
    // The window the script took off the screen takes no clicks.
    bool InputOff() const override;
    void SetInputOff(int off) override;
    void SetOpenState(int state) override;
    void HideForScript() override;
    void OnLeftButtonDown(Input::Point& point) override;
    void OnLeftButtonUp(Input::Point& point) override;
    void OnMouseMove(Input::Point& point) override;
    void ReleaseModeButtons() override;
    void SetJumpButtonEnabled(bool enabled) override;

    Objects::TextBox& Window() { return window_; }

private:
    Objects::TextBox& window_;
};

}  // namespace Scenario
