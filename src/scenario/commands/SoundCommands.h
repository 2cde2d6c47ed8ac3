#pragma once

// The commands that make the story's sound: a character's voice tied to the message window and
// to the speaking characters' mouths, background music, sound effects, and a movie played by the
// movie screen over the story. One shared instance each, registered under its tag.

#include <string>

#include "scenario/commands/CommandSupport.h"

namespace Scenario {

ZANDREL_SCRIPT_COMMAND(VoiceCommand);
ZANDREL_SCRIPT_COMMAND(BgmCommand);
ZANDREL_SCRIPT_COMMAND(SeCommand);
ZANDREL_SCRIPT_COMMAND(MovieCommand);

// Loads a voice so that it plays from its start. A voice still loaded (the same line again right
// after the click that stopped it) is loaded afresh. False when the file cannot be loaded.
bool LoadVoiceAfresh(const std::string& voiceName);

}  // namespace Scenario
