#pragma once

// What the story's commands share: the story screen's conductor and current message window, and
// the rules by which the reading mode and select items gate a command.

#include <string>

#include "scenario/CommandManager.h"
#include "scenario/ScenarioConductor.h"
#include "scenario/ScenarioScene.h"

namespace Objects {
class TextBox;
}

namespace Scenario {

// Declares a command class whose only operation is Execute.
#define ZANDREL_SCRIPT_COMMAND(Class)                                  \
    class Class : public ScriptCommand {                               \
    public:                                                            \
        int Execute(IScenarioScene* scene, Element& element) override; \
    }

inline constexpr const char* DialogueWindow = "dialogue";
inline constexpr const char* MonologueWindow = "monologue";

// The conductor of the story screen; null without a screen.
ScenarioConductor* ConductorOf(IScenarioScene* scene);
// The window the story writes to now; null when the screen has no window of that name.
Objects::TextBox* CurrentWindow(IScenarioScene& scene);

bool InJumpMode(const ScenarioConductor& conductor);
bool IsSkipMode(const ScenarioConductor& conductor);
// Commands that build the stage a jump stops at act only when the mode and the select item
// agree: jumping inside a select item, or any other mode outside one.
bool ModeAgreesWithSelectItem(const ScenarioConductor& conductor);

// Makes "dialogue" the current window and starts opening it unless it is shown or opening;
// true when it started to open.
bool OpenDialogueWindow(IScenarioScene& scene);

// Every sound of every kind fades out over 100 ms (another screen or a save prompt takes over).
void FadeOutAllSounds();

// Writes the play data's resume line (a save made now resumes there) and keeps the story as it
// stands as the start of that page, which such a save holds.
void SetResumeLine(IScenarioScene* scene, int line);

}  // namespace Scenario
