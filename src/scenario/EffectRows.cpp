#include "scenario/EffectRows.h"

#include <sqlite3.h>

#include <algorithm>
#include <string>

#include "debug/DebugManager.h"
#include "effects/EffectManager.h"
#include "scenario/ScenarioParser.h"

namespace Scenario {

bool SaveEffectRows(SQLite::Connection& db, int slot, const Objects::ObjectManager& objects)
{
    const Effects::EffectManager* effects = Effects::EffectManager::GetInstance();
    if (effects == nullptr) return true;
    const std::vector<Effects::SavedEffect> rows = effects->LastingEffectRows(objects);
    if (rows.empty()) return true;
    auto insert = db.Prepare("INSERT INTO effectdata (playdata_id, position, classname, argument) VALUES (?,?,?,?)");
    if (insert == nullptr) return false;
    for (const Effects::SavedEffect& row : rows) {
        if (!insert->Reset() || !insert->BindInt(1, slot) || !insert->BindText(2, row.position) ||
            !insert->BindText(3, row.className) || !insert->BindText(4, row.argument) || !insert->StepDone()) {
            Debug::DebugManager::Log("effectdata: the effect " + row.className + " could not be saved.");
            return false;
        }
    }
    return true;
}

bool RestoreEffectRows(SQLite::Connection& db, int slot, Objects::ObjectManager& objects)
{
    auto select = db.Prepare("SELECT position, classname, argument FROM effectdata WHERE playdata_id = ?");
    if (select == nullptr || !select->BindInt(1, slot)) {
        Debug::DebugManager::Log("effect deserialize error(" + std::to_string(slot) + ")");
        return false;
    }
    // A slot holds no more effects than ran at once when it was saved.
    select->LimitRows(Effects::EffectManager::MaxLiveEffects, "effectdata(" + std::to_string(slot) + ")");
    std::vector<Effects::SavedEffect> rows;
    int refused = 0;
    int result = SQLITE_ROW;
    while ((result = select->Step()) == SQLITE_ROW) {
        // A save is outside input: only the effects a save writes (the lasting ones; never a
        // transition, whose parts belong to a running script) come back, and no more of them than
        // a story runs at once. An argument is what a script line gave.
        Effects::SavedEffect row;
        const bool read = select->ColumnName(0, row.position) && select->ColumnName(1, row.className) &&
                          select->ColumnText(2, row.argument, MaxScriptLineBytes);
        const bool lasting = std::find(Effects::LastingEffectNames.begin(), Effects::LastingEffectNames.end(),
                                       row.className) != Effects::LastingEffectNames.end();
        if (!read || !lasting || rows.size() >= MaxRestoredEffects) {
            ++refused;
            continue;
        }
        rows.push_back(std::move(row));
    }
    if (result != SQLITE_DONE) return false;
    if (refused > 0) {
        Debug::DebugManager::Log("effectdata: " + std::to_string(refused) + " effect rows of slot " + std::to_string(slot) +
                                 " refused (no lasting effect, or more than " + std::to_string(MaxRestoredEffects) + ")");
    }
    if (Effects::EffectManager* effects = Effects::EffectManager::GetInstance()) effects->RestoreEffects(rows, objects);
    return true;
}

}  // namespace Scenario
