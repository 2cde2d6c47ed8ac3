#pragma once

// The lasting effects of a save slot (table effectdata): the name, position and argument each
// was started with, so that loading the slot starts them anew on top of the restored stage.

#include "sqlite/Connection.h"

namespace Objects {
class ObjectManager;
}

namespace Scenario {

// One row per lasting effect on the layers, in drawing order; false when a row could not be
// written. Runs inside the caller's transaction.
bool SaveEffectRows(SQLite::Connection& db, int slot, const Objects::ObjectManager& objects);
// Starts the slot's effects again on the layers (names no longer registered are skipped);
// false when the rows could not be read.
bool RestoreEffectRows(SQLite::Connection& db, int slot, Objects::ObjectManager& objects);

}  // namespace Scenario
