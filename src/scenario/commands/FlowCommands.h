#pragma once

// The commands that steer where the script goes and what it remembers: conditions, jumps,
// variables, random values, waits, the end of the story and the hand-over points of the ending
// and the save prompt. One shared instance each, registered under its tag.

#include <optional>
#include <string>
#include <string_view>

#include "scenario/commands/CommandSupport.h"

namespace Scenario {

ZANDREL_SCRIPT_COMMAND(IfCommand);
ZANDREL_SCRIPT_COMMAND(ElseCommand);
ZANDREL_SCRIPT_COMMAND(EndIfCommand);
ZANDREL_SCRIPT_COMMAND(JumpCommand);
ZANDREL_SCRIPT_COMMAND(ValueCommand);
ZANDREL_SCRIPT_COMMAND(RandomCommand);
ZANDREL_SCRIPT_COMMAND(WaitCommand);
ZANDREL_SCRIPT_COMMAND(ScenarioEndCommand);
ZANDREL_SCRIPT_COMMAND(TestScriptCommand);
ZANDREL_SCRIPT_COMMAND(EndingCommand);
ZANDREL_SCRIPT_COMMAND(AskSaveCommand);

// A script variable's value: the play variables first, then the system variables; none when the
// name is in neither.
std::optional<int> LookUpVariable(std::string_view name);

// A condition of comparisons joined by "&" and "|", combined strictly from left to right. None
// when a comparison is malformed (every comparison is still evaluated).
std::optional<bool> EvaluateCondition(std::string_view condition);

}  // namespace Scenario
