#include "scenario/ObjectArchive.h"

#include "scenario/ScenarioScene.h"

namespace Scenario {

// The stage commands and the effect commands fill these with their rows (objects, accessories and
// animations; lasting effects). Until they do, a slot holds the story's page, variables, sounds and
// delayed commands, and a restore brings the story back to its page on an empty stage.

bool SaveStageRows(SQLite::Connection& db, int slot, IScenarioScene& scene)
{
    (void)slot;
    (void)scene;
    return db.IsOpen();
}

bool RestoreStageRows(SQLite::Connection& db, int slot, IScenarioScene& scene)
{
    (void)slot;
    (void)scene;
    return db.IsOpen();
}

}  // namespace Scenario
