/*
 * Shows the choices collected in the scene's case items as a list and waits until that list
 * reports a finished choice. Enter fills the list, points the current window name at "dialogue"
 * and sets the play data's selectflag. Each Update turns off the auto, skip and jump buttons and
 * advances the list. Once the list is done, TakeChoice finds the picked item's block in the
 * current script, calls Leave, jumps the conductor there and records the new place. Leave clears
 * the items, turns the buttons back on and clears selectflag. Mouse input goes to the window (when
 * it takes input) and then to the list; keys go only to the list.
 */
#include "scenario/SelectState.h"

#include <optional>
#include <string>
#include <vector>

#include "controls/Button.h"
#include "debug/DebugManager.h"
#include "log/Log.h"
#include "scenario/SaveManager.h"
#include "scenario/ScenarioConductor.h"
#include "scenario/ScenarioParser.h"
#include "variable/PlayData.h"
#include "variable/Preference.h"
#include "windows/TextBox.h"

namespace Scenario {
namespace {

constexpr const char* AutoButton = "tbU_AUTO";
constexpr const char* SkipButton = "tbU_SKIP";
constexpr const char* JumpButton = "tbU_JUMP";
// The value of list_.selectState that Update takes as a finished choice; any other value keeps the
// list waiting.
constexpr int ListDone = 3;

// Does nothing when there is no window or it has no button of that name, so callers need not check
// either.
void SetButtonEnabled(Objects::TextBox* window, const char* buttonName, int enabled)
{
    if (window == nullptr) return;
    if (Controls::Button* button = window->FindButton(buttonName)) button->enabled = enabled;
}

// Null when no text box carries the scene's current window name; SetButtonEnabled accepts that.
Objects::TextBox* CurrentTextBox(IScenarioScene& scene) { return scene.FindTextBox(scene.CurrentTextBoxName()); }

// The place of a choice's case tag for the log (none when it is not known).
std::optional<Logging::Source> SourceOfChoices(const std::string& script, const std::vector<CaseItem>& items, int index)
{
    // An unknown place is a negative line, an index outside the items, or no script name. The
    // stored line is shifted by one for the log, so a stored 4 is reported as 5.
    if (script.empty() || index < 0 || index >= static_cast<int>(items.size()) ||
        items[static_cast<std::size_t>(index)].line < 0)
        return std::nullopt;
    return std::optional<Logging::Source>(std::in_place, script, items[static_cast<std::size_t>(index)].line + 1);
}

}  // namespace

// The list lives as long as the state: it is initialized here and finalized by Leave and again by
// the destructor.
SelectState::SelectState(ScenarioConductor& conductor) : conductor_(conductor) { list_.Initialize(); }

SelectState::~SelectState() { list_.Finalize(); }

IStoryWindow* SelectState::InputWindow(IScenarioScene& scene)
{
    // Unlike WindowInputState's helper, this reads the scene's current text box directly.
    IStoryWindow* window = scene.GetCurrentTextBox();
    return window != nullptr && !window->InputOff() ? window : nullptr;
}

void SelectState::Enter(IScenarioScene& scene)
{
    std::vector<std::string> texts;
    // The list shows the texts in case item order, so the list's cursor indexes scene.CaseItems()
    // directly; TakeChoice relies on this.
    for (const CaseItem& item : scene.CaseItems()) texts.push_back(item.text);
    list_.Show(texts, static_cast<int>(texts.size()));
    scene.CurrentTextBoxName() = "dialogue";
    // An opening is started only when the dialogue window is neither open nor opening, so a second
    // Enter does not restart the animation.
    if (Objects::TextBox* dialogue = scene.FindTextBox("dialogue");
        dialogue != nullptr && dialogue->openState != Objects::TextBoxOpen &&
        dialogue->openState != Objects::TextBoxOpening) {
        dialogue->SetOpenState(Objects::TextBoxOpening);
    }
    // Set for as long as the list is shown; Leave sets it back to 0.
    if (auto* play = Variable::PlayData::GetInstance()) play->selectflag = 1;
}

void SelectState::Leave(IScenarioScene& scene)
{
    // Leave is reached both from TakeChoice and from the no-box path in Update, and the list was
    // already finalized by then only if Leave ran before.
    list_.Finalize();
    scene.CaseItems().clear();
    Objects::TextBox* window = CurrentTextBox(scene);
    SetButtonEnabled(window, AutoButton, 1);
    SetButtonEnabled(window, SkipButton, 1);
    const Variable::Preference* preference = Variable::Preference::GetInstance();
    // Auto and skip always come back on; jump follows the preference's jumpmode, or comes back on
    // when there is no preference.
    SetButtonEnabled(window, JumpButton, preference != nullptr ? preference->jumpmode : 1);
    if (auto* play = Variable::PlayData::GetInstance()) play->selectflag = 0;
}

int SelectState::Update(IScenarioScene& scene)
{
    // Every frame, so that nothing turns them back on while the list is shown.
    Objects::TextBox* window = CurrentTextBox(scene);
    // Runs before list_.Update so the buttons are off on the very frame the list first shows.
    for (const char* button : {AutoButton, SkipButton, JumpButton}) SetButtonEnabled(window, button, 0);
    list_.Update();
    // While no choice is made the state stays StateSelect, as long as the list has at least one
    // box.
    if (list_.selectState != ListDone) {
        if (!list_.boxes.empty()) return StateSelect;
        // No box could be laid out for these choices: no decision can come, so the story goes on.
        const std::optional<Logging::Source> source = SourceOfChoices(conductor_.currentScript, scene.CaseItems(), 0);
        Debug::DebugManager::Log("choice list has no box to show(" + std::to_string(scene.CaseItems().size()) +
                                 " choices); the story goes on");
        // Leave runs here because the conductor leaves this state without TakeChoice.
        Leave(scene);
        return StatePlaying;
    }
    TakeChoice(scene);
    return StatePlaying;
}

void SelectState::TakeChoice(IScenarioScene& scene)
{
    // The script name and the block are copied because Leave clears the case items that `items`
    // refers to, and JumpTo moves the conductor on.
    const std::string script = conductor_.currentScript;
    // Stays 0 when no block is named (for example a cursor outside the items), so the jump goes to
    // the script's first line.
    int line = 0;
    const std::vector<CaseItem>& items = scene.CaseItems();
    const int picked = list_.cursor;
    const std::string block =
        picked >= 0 && picked < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(picked)].block : "";
    // The search runs only for a named block; its result line is used for the jump whether or not
    // it found the block.
    if (!block.empty() && !BlockSearcher().Search(script, block, line, "block", 0)) {
        // As a jump to a missing block: the story meets the end of the script.
        const std::optional<Logging::Source> source = SourceOfChoices(script, items, picked);
        Debug::DebugManager::Log("<case>：blockが見つかりません。(" + script + ":" + block + ")");
    }
    // Leave before JumpTo, so the buttons and selectflag are restored before the script runs on.
    Leave(scene);
    conductor_.JumpTo(script, line);
    // The play data's script and line are set to the jump target, the place a save now resumes
    // from.
    if (auto* play = Variable::PlayData::GetInstance()) {
        play->scriptfile = script;
        play->scriptline = line;
    }
    if (auto* saves = IO::SaveManager::GetInstance()) saves->KeepPageStart(scene);
}

void SelectState::Draw(IScenarioScene&) { list_.Draw(); }

void SelectState::OnLeftButtonDown(IScenarioScene& scene, Input::Point& point)
{
    // The window gets the press first, then the list, so a click can act on both.
    if (IStoryWindow* window = InputWindow(scene)) window->OnLeftButtonDown(point);
    list_.OnLeftButtonDown(point);
}

void SelectState::OnLeftButtonUp(IScenarioScene& scene, Input::Point& point)
{
    if (IStoryWindow* window = InputWindow(scene)) window->OnLeftButtonUp(point);
    list_.OnLeftButtonUp(point);
}

void SelectState::OnMouseMove(IScenarioScene& scene, Input::Point& point)
{
    if (IStoryWindow* window = InputWindow(scene)) window->OnMouseMove(point);
    list_.OnMouseMove(point);
}

// Keys move and confirm only the list; the window never sees them in this state.
void SelectState::OnKeyDown(IScenarioScene&, int key) { list_.OnKeyDown(key); }

}  // namespace Scenario
