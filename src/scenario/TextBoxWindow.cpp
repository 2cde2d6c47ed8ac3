/*
 * Adapts an Objects::TextBox to the story engine's IStoryWindow interface. Each method either
 * forwards to the wrapped window or reads and writes the window's fields directly: voice name and
 * end flag, letters, script file and line, open state and the scriptHidden flag. Mouse input goes
 * to the window's layout. The adapter holds only a reference, so the TextBox must outlive it.
 */
#include "scenario/TextBoxWindow.h"

#include "audio/SoundManager.h"
#include "controls/Button.h"
#include "windows/TextBox.h"

namespace Scenario {

const std::string& TextBoxWindow::VoiceName() const { return window_.voiceName; }
bool TextBoxWindow::VoiceEnded() const { return window_.voiceEnded != 0; }

void TextBoxWindow::StopVoice(bool remove)
{
    // With no voice name there is nothing to stop or remove, so the call returns at once.
    if (window_.voiceName.empty()) return;
    if (auto* sounds = Audio::SoundManager::GetInstance()) {
        // `remove` chooses SoundManager::Remove over Stop. Without a SoundManager neither runs,
        // but the name is still cleared below, so a later StopVoice returns early.
        if (remove)
            sounds->Remove(window_.voiceName);
        else
            sounds->Stop(window_.voiceName);
    }
    window_.voiceName.clear();
}

int TextBoxWindow::LetterCount() const { return static_cast<int>(window_.body.letters.size()); }
bool TextBoxWindow::IsFullyShown() const { return window_.body.IsFullyShown(); }
void TextBoxWindow::ShowAllLetters() { window_.body.ShowAllLetters(); }
void TextBoxWindow::ClearText() { window_.ClearText(); }
const std::string& TextBoxWindow::ScriptFile() const { return window_.scriptFile; }
int TextBoxWindow::ScriptLine() const { return window_.scriptLine; }
void TextBoxWindow::SetScriptFile(const std::string& scriptName) { window_.scriptFile = scriptName; }
int TextBoxWindow::OpenState() const { return window_.openState; }
bool TextBoxWindow::InputOff() const { return window_.scriptHidden != 0; }
// Any nonzero `off` is stored as 1, so scriptHidden only ever holds 0 or 1 through this setter.
void TextBoxWindow::SetInputOff(int off) { window_.scriptHidden = off != 0 ? 1 : 0; }
void TextBoxWindow::SetOpenState(int state) { window_.SetOpenState(state); }

void TextBoxWindow::HideForScript()
{
    window_.Hide();
    // Still drawn (as closed) so that opening it again shows it; clicks wait for that.
    window_.visible = 1;
    // Setting scriptHidden makes InputOff report true until SetInputOff clears it.
    window_.scriptHidden = 1;
}
void TextBoxWindow::OnLeftButtonDown(Input::Point& point) { window_.windowLayout.OnLeftButtonDown(point); }
void TextBoxWindow::OnLeftButtonUp(Input::Point& point) { window_.windowLayout.OnLeftButtonUp(point); }
void TextBoxWindow::OnMouseMove(Input::Point& point) { window_.windowLayout.OnMouseMove(point); }

void TextBoxWindow::ReleaseModeButtons()
{
    window_.ReleaseAutoButton();
    window_.ReleaseSkipButton();
}

void TextBoxWindow::SetJumpButtonEnabled(bool enabled)
{
    // The button is looked up by name. When the window has no such button, the call changes
    // nothing.
    if (Controls::Button* jump = window_.FindButton("tbU_JUMP")) jump->enabled = enabled ? 1 : 0;
}

}  // namespace Scenario
