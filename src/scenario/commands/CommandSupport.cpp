/*
 * Small helpers shared by the command files: they fetch the conductor and the current message
 * window of a story screen, test the reading mode against the select-item flag, open the dialogue
 * window, fade out all sound, and record where a save would resume.
 */
#include "scenario/commands/CommandSupport.h"

#include "audio/SoundManager.h"
#include "scenario/SaveManager.h"
#include "variable/PlayData.h"
#include "windows/TextBox.h"

namespace Scenario {

// A null scene gives a null conductor, which most commands treat as a reason to do nothing.
ScenarioConductor* ConductorOf(IScenarioScene* scene) { return scene != nullptr ? scene->GetConductor() : nullptr; }

// The window is looked up by its name on every call, so a renamed current window is found at once.
Objects::TextBox* CurrentWindow(IScenarioScene& scene) { return scene.FindTextBox(scene.CurrentTextBoxName()); }

bool InJumpMode(const ScenarioConductor& conductor) { return conductor.readingMode == ReadJump; }

bool IsSkipMode(const ScenarioConductor& conductor) { return conductor.IsSkipping(); }

bool ModeAgreesWithSelectItem(const ScenarioConductor& conductor)
{
    // True when jumping inside a select item or when not jumping outside one.
    return InJumpMode(conductor) == conductor.insideSelectItem;
}

bool OpenDialogueWindow(IScenarioScene& scene)
{
    // The name is set even when no window of that name exists or it is already open.
    scene.CurrentTextBoxName() = DialogueWindow;
    Objects::TextBox* dialogue = scene.FindTextBox(DialogueWindow);
    if (dialogue == nullptr || dialogue->openState == Objects::TextBoxOpen ||
        dialogue->openState == Objects::TextBoxOpening)
        return false;
    dialogue->SetOpenState(Objects::TextBoxOpening);
    return true;
}

void FadeOutAllSounds()
{
    constexpr int AllKinds = -1;
    constexpr std::uint32_t Milliseconds = 100;
    if (auto* sounds = Audio::SoundManager::GetInstance()) sounds->FadeOutType(AllKinds, Milliseconds);
}

void SetResumeLine(IScenarioScene* scene, int line)
{
    if (auto* play = Variable::PlayData::GetInstance()) play->scriptline = line;
    // The resume line is written even without a scene; the page start is kept only with one.
    if (scene == nullptr) return;
    if (auto* saves = IO::SaveManager::GetInstance()) saves->KeepPageStart(*scene);
}

}  // namespace Scenario
