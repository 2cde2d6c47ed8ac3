#pragma once

#include <string_view>

#include "sqlite/Connection.h"
#include "utility/Singleton.h"
#include "variable/VariableCollector.h"

namespace Variable {

// Named integers that outlive every play and every save slot (unlocked terms, seen pictures,
// reached memories). Kept in the save database's systemvariable table; the first run takes the
// set and its start values from the game database.
class SystemVariableManager : public Utility::Singleton<SystemVariableManager>, public VariableCollector<int> {
public:
    SystemVariableManager() = default;
    ~SystemVariableManager() override = default;

    bool Exists(std::string_view name) const { return VariableCollector<int>::Exists(name); }
    bool IsUndefined(std::string_view name) const { return !Exists(name); }

    // The start set: the game database's systemvariable rows, then every term, event-picture and
    // memory flag name at 0 (names already present keep their values).
    void Initialize(SQLite::Connection& gameDb);
    // Replaces the table's rows by the current variables, in one transaction.
    bool Serialize(SQLite::Connection& saveDb);
    void Deserialize(SQLite::Connection& saveDb);
    bool DeleteAll(SQLite::Connection& saveDb);

    void AddTipsVariables(SQLite::Connection& gameDb);
    void AddEventGraphicVariables(SQLite::Connection& gameDb);
    void AddSubScenarioVariables(SQLite::Connection& gameDb);

private:
    void AddNames(SQLite::Connection& gameDb, const char* sql);
};

}  // namespace Variable
