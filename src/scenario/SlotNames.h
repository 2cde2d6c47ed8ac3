#pragma once

// The file names a save slot holds (its script, sounds, objects, pictures, animations and the
// scripts its accessories jump to), checked before anything of a running story is touched: a save
// is outside input, and a slot naming a file that no resource name can mean is refused whole.

#include <string>

#include "sqlite/Connection.h"

namespace Scenario {

// Why the slot's rows cannot be restored ("names the sound \"?x\", which holds a zero byte"), or
// empty when every name it holds is a resource name (Utility::WhyNotAResourceName) and no longer
// than a name may be (SQLite::MaxNameBytes). Tables the database lacks are left to the restore,
// which says so itself. Each name is looked at without being kept, so a slot of many rows costs
// only the time to read them.
std::string WhyNotRestorable(SQLite::Connection& connection, int slot);

}  // namespace Scenario
