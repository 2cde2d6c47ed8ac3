#include "scenario/ObjectArchive.h"

#include "scenario/EffectRows.h"
#include "scenario/ScenarioScene.h"
#include "scenario/StageArchive.h"

namespace Scenario {

// The stage part of a slot: objects with their accessories and animations in layer order, then
// the lasting effects, which stand above the objects they act on.

bool SaveStageRows(SQLite::Connection& db, int slot, IScenarioScene& scene)
{
    if (!db.IsOpen()) return false;
    Objects::ObjectManager* objects = scene.GetObjectManager();
    if (objects == nullptr) return true;
    return SaveStageObjects(db, slot, *objects) && SaveEffectRows(db, slot, *objects);
}

bool RestoreStageRows(SQLite::Connection& db, int slot, IScenarioScene& scene)
{
    if (!db.IsOpen()) return false;
    RestoreStageObjects(db, slot, &scene);
    Objects::ObjectManager* objects = scene.GetObjectManager();
    return objects == nullptr || RestoreEffectRows(db, slot, *objects);
}

}  // namespace Scenario
