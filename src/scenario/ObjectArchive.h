#pragma once

// The stage part of a save slot: the objects a script put on screen (characters, accessories,
// backgrounds, event pictures and their animations, in tables objectdata, accessorydata and
// animationdata) and the lasting effects (effectdata). The save manager calls these inside the
// slot's one unit of work when it saves, and after the sounds when it restores.

#include "sqlite/Connection.h"

namespace Scenario {

class IScenarioScene;

// Writes the scene's stage rows of the slot; false when a row could not be written (the save
// manager then keeps the slot's previous save).
bool SaveStageRows(SQLite::Connection& db, int slot, IScenarioScene& scene);
// Puts the slot's stage back onto the scene's layers; false when the rows could not be read.
bool RestoreStageRows(SQLite::Connection& db, int slot, IScenarioScene& scene);

}  // namespace Scenario
