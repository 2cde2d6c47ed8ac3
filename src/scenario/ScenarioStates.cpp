/*
 * The conductor's waiting states. Each Update, and the UpdateAuto and UpdateSkip of a state that
 * has them, looks at the current message window, the conductor's shared wait fields and the clock,
 * then returns the id of the state that is current next. Input goes to the current window only
 * while its input is on. The click-wait states latch a click, wheel turn or Enter in click_, and
 * the next Update uses it up. waitStart and waitLength belong to the conductor; the states that
 * use them zero them as they hand back to StatePlaying.
 */
#include "scenario/ScenarioStates.h"

#include <algorithm>

#include "platform/system/Clock.h"
#include "scenario/AlreadyReadTextManager.h"
#include "scenario/ScenarioConductor.h"
#include "scenario/ScenarioScene.h"
#include "variable/PlayData.h"
#include "variable/Preference.h"

namespace Scenario {
namespace {

// The auto-mode speed setting is kept within 0..2 so it can index the auto timing tables; without
// preferences it is 1.
int AutoSpeed()
{
    const Variable::Preference* preference = Variable::Preference::GetInstance();
    return std::clamp(preference ? preference->automodespeed : 1, 0, 2);
}

// Unsigned subtraction stays right across the clock's wrap: since 0xFFFFFF00 and now 0x100 give
// 0x200, which is 512 ms.
std::uint32_t Elapsed(std::uint32_t since) { return Platform::timeGetTime() - since; }

bool HasVoice(const IStoryWindow& window) { return !window.VoiceName().empty(); }

}  // namespace

// Null while the window's input is off, so the forwarders below drop the event.
IStoryWindow* WindowInputState::InputWindow(IScenarioScene& scene)
{
    IStoryWindow* window = scene.GetCurrentTextBox();
    return window != nullptr && !window->InputOff() ? window : nullptr;
}

void WindowInputState::OnLeftButtonDown(IScenarioScene& scene, Input::Point& point)
{
    if (IStoryWindow* window = InputWindow(scene)) window->OnLeftButtonDown(point);
}

void WindowInputState::OnLeftButtonUp(IScenarioScene& scene, Input::Point& point)
{
    if (IStoryWindow* window = InputWindow(scene)) window->OnLeftButtonUp(point);
}

void WindowInputState::OnMouseMove(IScenarioScene& scene, Input::Point& point)
{
    if (IStoryWindow* window = InputWindow(scene)) window->OnMouseMove(point);
}

// The release is forwarded first; the click is latched even when the window took no input.
void ClickWaitState::OnLeftButtonUp(IScenarioScene& scene, Input::Point& point)
{
    WindowInputState::OnLeftButtonUp(scene, point);
    click_ = true;
}

// A wheel turn in either direction counts as a click.
void ClickWaitState::OnWheel(IScenarioScene&, std::int32_t delta)
{
    if (delta != 0) click_ = true;
}

void ClickWaitState::OnKeyDown(IScenarioScene&, int key)
{
    if (key == KeyReturn || key == KeyNumpadEnter) click_ = true;
}

// A page ended by the last run is cleared only once a current window exists; until then pageEnded
// stays set and is checked again next frame. Parsing of the next chunk starts once the front queue
// has drained.
int PlayingState::Update(IScenarioScene& scene)
{
    if (conductor_.pageEnded) {
        if (IStoryWindow* window = scene.GetCurrentTextBox()) {
            window->ClearText();
            conductor_.pageEnded = false;
        }
    }
    const int result = conductor_.executor.Run(conductor_.FrameStart());
    if (conductor_.frontQueue.Empty()) conductor_.StartParsing();
    return result;
}

int KeyWaitState::Update(IScenarioScene& scene)
{
    // A nonzero waitLength times the wait out: more than waitLength ms since waitStart counts as a
    // click.
    if (conductor_.waitLength != 0 && Elapsed(conductor_.waitStart) > static_cast<std::uint32_t>(conductor_.waitLength))
        click_ = true;
    if (!click_) return StateKeyWait;
    // The click belongs to a window button; the wait ends once the button is handled.
    if (!scene.PendingButtonName().empty()) return StateKeyWait;
    IStoryWindow* window = scene.GetCurrentTextBox();
    // A click while letters are still coming shows them all and is used up, so a further click is
    // needed to go on.
    if (window != nullptr && !window->IsFullyShown()) {
        window->ShowAllLetters();
        click_ = false;
        return StateKeyWait;
    }
    // A click removes the voice (true); the auto and skip paths only stop it.
    if (window != nullptr) window->StopVoice(true);
    conductor_.waitStart = 0;
    conductor_.waitLength = 0;
    click_ = false;
    return StatePlaying;
}

// Waits for any voice to end, then for the per-letter time times the page's letters. For example,
// a table value of 50 with 40 letters waits 2000 ms from waitStart. Without a window the wait is
// 0.
int KeyWaitState::UpdateAuto(IScenarioScene& scene)
{
    IStoryWindow* window = scene.GetCurrentTextBox();
    if (window != nullptr && HasVoice(*window) && !window->VoiceEnded()) return StateKeyWait;
    const std::uint32_t wait =
        window != nullptr ? static_cast<std::uint32_t>(AutoTimeKeyWait[AutoSpeed()] * std::max(0, window->LetterCount())) : 0;
    if (Elapsed(conductor_.waitStart) < wait) return StateKeyWait;
    if (window != nullptr) window->StopVoice(false);
    conductor_.waitStart = 0;
    return StatePlaying;
}

int KeyWaitState::UpdateSkip(IScenarioScene& scene)
{
    if (IStoryWindow* window = scene.GetCurrentTextBox()) window->StopVoice(false);
    return StatePlaying;
}

int TimeWaitState::Update(IScenarioScene&)
{
    // The wait ends only once more than waitLength ms have passed; a negative length counts as 0.
    if (Elapsed(conductor_.waitStart) <= static_cast<std::uint32_t>(std::max(0, conductor_.waitLength)))
        return StateTimeWait;
    conductor_.waitStart = 0;
    conductor_.waitLength = 0;
    return StatePlaying;
}

int TimeWaitState::UpdateSkip(IScenarioScene&)
{
    conductor_.waitStart = 0;
    conductor_.waitLength = 0;
    return StatePlaying;
}

// The voice stops and the waiting commands run before the page is marked read under the window's
// script and line.
void TextWaitState::Advance(IStoryWindow& window)
{
    window.StopVoice(false);
    conductor_.executor.FlushWaitingCommands();
    if (auto* marks = AlreadyReadTextManager::GetInstance()) marks->MarkRead(window.ScriptFile(), window.ScriptLine());
}

int TextWaitState::Update(IScenarioScene& scene)
{
    if (!click_) return StateTextWait;
    int result = StatePlaying;
    IStoryWindow* window = scene.GetCurrentTextBox();
    // A pending window button keeps the wait and still uses up the click.
    if (!scene.PendingButtonName().empty()) {
        result = StateTextWait;
    } else if (window == nullptr) {
        result = StatePlaying;
    } else if (!window->IsFullyShown()) {
        window->ShowAllLetters();
        result = StateTextWait;
    } else {
        Advance(*window);
    }
    click_ = false;
    return result;
}

int TextWaitState::UpdateAuto(IScenarioScene& scene)
{
    IStoryWindow* window = scene.GetCurrentTextBox();
    // Auto advances only after every letter shows; the voice tables apply when the page has a
    // voice.
    if (window == nullptr || !window->IsFullyShown()) return StateTextWait;
    const bool voice = HasVoice(*window);
    if (voice && !window->VoiceEnded()) return StateTextWait;
    // The reading time counts from the page command, whenever the voice ended.
    const int perLetter = voice ? AutoTimeVoicePage[AutoSpeed()] : AutoTimeTextPage[AutoSpeed()];
    const auto wait = static_cast<std::uint32_t>(perLetter * std::max(0, window->LetterCount()));
    if (Elapsed(conductor_.waitStart) < wait) return StateTextWait;
    window->StopVoice(false);
    conductor_.executor.FlushWaitingCommands();
    conductor_.waitStart = 0;
    if (auto* marks = AlreadyReadTextManager::GetInstance()) marks->MarkRead(window->ScriptFile(), window->ScriptLine());
    return StatePlaying;
}

int TextWaitState::UpdateSkip(IScenarioScene& scene)
{
    IStoryWindow* window = scene.GetCurrentTextBox();
    // Unlike a click, skipping holds while there is no window.
    if (window == nullptr) return StateTextWait;
    if (conductor_.readingMode == ReadSkipRead) {
        const AlreadyReadTextManager* marks = AlreadyReadTextManager::GetInstance();
        if (marks == nullptr || !marks->IsRead(window->ScriptFile(), window->ScriptLine())) {
            // Skipping stops at the first page not read before; the page waits for the reader.
            conductor_.readingMode = ReadNormal;
            return StateTextWait;
        }
    }
    window->StopVoice(false);
    if (!window->IsFullyShown()) window->ShowAllLetters();
    conductor_.executor.FlushWaitingCommands();
    if (auto* marks = AlreadyReadTextManager::GetInstance()) marks->MarkRead(window->ScriptFile(), window->ScriptLine());
    return StatePlaying;
}

// Holds while the window is opening (1) or closing (2); shown, hidden or no window lets the story
// go on.
int TextBoxWaitState::Update(IScenarioScene& scene)
{
    IStoryWindow* window = scene.GetCurrentTextBox();
    if (window == nullptr) return StatePlaying;
    const int open = window->OpenState();
    return open == 1 || open == 2 ? StateTextBoxWait : StatePlaying;
}

int EffectWaitState::Update(IScenarioScene& scene) { return scene.IsTransitionHolding() ? StateEffectWait : StatePlaying; }

// Back from another screen: when the selectstop setting is on, auto or skip reading ends and the
// mode buttons are released. The story always goes on playing.
int SceneWaitState::Update(IScenarioScene& scene)
{
    const Variable::Preference* preference = Variable::Preference::GetInstance();
    if (preference != nullptr && preference->selectstop != 0) {
        conductor_.readingMode = ReadNormal;
        if (IStoryWindow* window = scene.GetCurrentTextBox()) window->ReleaseModeButtons();
    }
    return StatePlaying;
}

// The jump button follows the jumpmode setting, and the play data's selectflag is cleared.
void SceneWaitState::Leave(IScenarioScene& scene)
{
    const Variable::Preference* preference = Variable::Preference::GetInstance();
    if (IStoryWindow* window = scene.GetCurrentTextBox()) window->SetJumpButtonEnabled(preference && preference->jumpmode != 0);
    if (auto* play = Variable::PlayData::GetInstance()) play->selectflag = 0;
}

}  // namespace Scenario
