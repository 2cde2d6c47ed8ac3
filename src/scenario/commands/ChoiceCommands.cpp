/*
 * The tags of a choice block: select clears the choices the scene has collected and, when jumping
 * or when the preference asks, returns the reader to normal mode; case appends a text/block pair
 * up to MaxCaseItems; /select moves to the choice state only when something was collected.
 * selectitem and /selectitem set and clear the conductor's insideSelectItem flag, and /selectitem
 * also ends a jump, sets the play data's selectflag, disables the window's jump button and clears
 * its scriptHidden. Each command returns StatePlaying when the scene has no conductor.
 */
#include "scenario/commands/ChoiceCommands.h"

#include "controls/Button.h"
#include "debug/DebugManager.h"
#include "variable/PlayData.h"
#include "variable/Preference.h"
#include "windows/TextBox.h"

namespace Scenario {

int SelectCommand::Execute(IScenarioScene* scene, Element&)
{
    ScenarioConductor* conductor = ConductorOf(scene);
    if (conductor == nullptr) return StatePlaying;
    // The list starts afresh here, so choices collected before this select are not offered by it.
    scene->CaseItems().clear();
    const bool jumping = InJumpMode(*conductor);
    // The mode is read into jumping before EndJump, so the test below still knows a jump was
    // running.
    if (jumping) scene->EndJump();
    const Variable::Preference* preference = Variable::Preference::GetInstance();
    // A jump always ends at a choice; auto and skip only when the player asked for that.
    if (jumping || (preference != nullptr && preference->selectstop != 0)) {
        // The window's auto and skip buttons are released to match the normal mode; without a
        // current window only the mode changes.
        conductor->readingMode = ReadNormal;
        if (Objects::TextBox* window = CurrentWindow(*scene)) {
            window->ReleaseAutoButton();
            window->ReleaseSkipButton();
        }
    }
    return StatePlaying;
}

namespace {

// Set once a choice was refused for a full list; cleared when one is collected again.
bool caseLimitReported = false;

}  // namespace

int CaseCommand::Execute(IScenarioScene* scene, Element& element)
{
    if (ConductorOf(scene) == nullptr) return StatePlaying;
    CaseItem item{element.GetAttribute("value"), element.GetAttribute("block"), element.line};
    // A case lacking either its text or its target block is dropped without a log.
    if (item.text.empty() || item.block.empty()) return StatePlaying;
    std::vector<CaseItem>& items = scene->CaseItems();
    // With 32 choices waiting, the 33rd is refused and logged; further refusals stay silent until
    // a case is accepted again and clears the flag.
    if (items.size() >= MaxCaseItems) {
        if (!caseLimitReported) {
            caseLimitReported = true;
            Debug::DebugManager::Log("<case> not collected: " + std::to_string(MaxCaseItems) +
                                     " choices wait for a select already(" + item.text + ")");
        }
        return StatePlaying;
    }
    caseLimitReported = false;
    items.push_back(std::move(item));
    return StatePlaying;
}

int SelectEndCommand::Execute(IScenarioScene* scene, Element&)
{
    if (ConductorOf(scene) == nullptr) return StatePlaying;
    // With no choice collected, because there was no case or every case was refused, the story
    // keeps playing instead of opening an empty choice.
    return scene->CaseItems().empty() ? StatePlaying : StateSelect;
}

int SelectItemCommand::Execute(IScenarioScene* scene, Element&)
{
    // ModeAgreesWithSelectItem compares this flag with the jump mode.
    if (ScenarioConductor* conductor = ConductorOf(scene)) conductor->insideSelectItem = true;
    return StatePlaying;
}

int SelectItemEndCommand::Execute(IScenarioScene* scene, Element&)
{
    ScenarioConductor* conductor = ConductorOf(scene);
    if (conductor == nullptr) return StatePlaying;
    // Reaching the end of a select item ends a jump, so reading stops here in normal mode.
    if (InJumpMode(*conductor)) {
        scene->EndJump();
        conductor->readingMode = ReadNormal;
    }
    if (auto* play = Variable::PlayData::GetInstance()) play->selectflag = 1;
    Objects::TextBox* window = CurrentWindow(*scene);
    if (window != nullptr) {
        // Only the button named tbU_JUMP is disabled; the window keeps its other buttons.
        if (Controls::Button* jump = window->FindButton("tbU_JUMP")) jump->enabled = 0;
    }
    // The flag is cleared even when there is no current window.
    conductor->insideSelectItem = false;
    if (window != nullptr) window->scriptHidden = 0;
    return StatePlaying;
}

ZANDREL_COMMAND("select", SelectCommand);
ZANDREL_COMMAND("case", CaseCommand);
ZANDREL_COMMAND("/select", SelectEndCommand);
ZANDREL_COMMAND("selectitem", SelectItemCommand);
ZANDREL_COMMAND("/selectitem", SelectItemEndCommand);

}  // namespace Scenario
