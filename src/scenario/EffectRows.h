#pragma once

// The lasting effects of a save slot (table effectdata): the name, position and argument each
// was started with, so that loading the slot starts them anew on top of the restored stage.

#include <cstddef>

#include "sqlite/Connection.h"

namespace Objects {
class ObjectManager;
}

namespace Scenario {

// One row per lasting effect on the layers, in drawing order; false when a row could not be
// written. Runs inside the caller's transaction.
bool SaveEffectRows(SQLite::Connection& db, int slot, const Objects::ObjectManager& objects);
// The most lasting effects a slot brings back: a story keeps a few running at once (weather, a
// mood, a background fade), each on its own layer.
inline constexpr std::size_t MaxRestoredEffects = 32;

// Starts the slot's effects again on the layers: only lasting effects (Effects::LastingEffectNames)
// and at most MaxRestoredEffects of them; the other rows are refused with one log line, names no
// longer registered are skipped. False when the rows could not be read.
bool RestoreEffectRows(SQLite::Connection& db, int slot, Objects::ObjectManager& objects);

}  // namespace Scenario
