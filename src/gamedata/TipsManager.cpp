/*
 * Reads the tips table's rows into the map, then looks terms up by variable name and unlocks a
 * listed term by raising its system variable to 1.
 */
#include "gamedata/TipsManager.h"

#include "sqlite/PreparedStatement.h"
#include "variable/SystemVariableManager.h"

namespace GameData {

void TipsManager::Load(SQLite::Connection& gameDb)
{
    auto stmt = gameDb.Prepare("SELECT kanatype, kana, word, explain, variablename FROM tips");
    if (!stmt) return;
    while (stmt->StepRow()) {
        auto tip = std::make_unique<Tip>();
        tip->kanatype = stmt->ColumnInt(0);
        stmt->ColumnText(1, tip->kana);
        stmt->ColumnText(2, tip->word);
        stmt->ColumnText(3, tip->explain);
        stmt->ColumnText(4, tip->variablename);
        // The key is taken before the call, because the pointer is moved inside it.
        const std::string key = tip->variablename;
        tips_.emplace(key, std::move(tip));  // the first row of a name stays
    }
}

const TipsManager::Tip* TipsManager::Find(std::string_view name) const
{
    auto it = tips_.find(name);
    return it != tips_.end() ? it->second.get() : nullptr;
}

void TipsManager::Unlock(std::string_view name)
{
    // An empty name, or one with no tips row, changes no variable.
    if (name.empty() || Find(name) == nullptr) return;
    auto* variables = Variable::SystemVariableManager::GetInstance();
    if (variables == nullptr) return;
    if (variables->GetValue(name) < 1) variables->Set(name, 1);
}

}  // namespace GameData
