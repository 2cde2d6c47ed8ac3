#pragma once

// The commands of a choice: select opens a block, each case adds a choice and the block it leads
// to, /select hands over to the choice state; selectitem and /selectitem mark the stretch of
// script that a jump runs to. One shared instance each, registered under its tag.

#include "scenario/commands/CommandSupport.h"

namespace Scenario {

ZANDREL_SCRIPT_COMMAND(SelectCommand);
ZANDREL_SCRIPT_COMMAND(CaseCommand);
// The most choices collected for one select: a case outside a select block is kept for the next
// one, so a script that loops over a case without a wait would collect them without end.
inline constexpr std::size_t MaxCaseItems = 32;
ZANDREL_SCRIPT_COMMAND(SelectEndCommand);
ZANDREL_SCRIPT_COMMAND(SelectItemCommand);
ZANDREL_SCRIPT_COMMAND(SelectItemEndCommand);

}  // namespace Scenario
