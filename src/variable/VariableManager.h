#pragma once

#include "sqlite/Connection.h"
#include "utility/Singleton.h"
#include "variable/VariableCollector.h"

namespace Variable {

// The current play's variables (choices, affection, route flags): start values from the game
// database, saved per slot in playvariable.
class VariableManager : public Utility::Singleton<VariableManager>, public VariableCollector<int> {
public:
    VariableManager() = default;
    ~VariableManager() override = default;

    void Initialize(SQLite::Connection& gameDb);
    // Replaces the slot's rows by the current variables, in one transaction.
    bool Serialize(SQLite::Connection& connection, int slotId);
    void Deserialize(SQLite::Connection& connection, int slotId);
    bool Delete(SQLite::Connection& connection, int slotId);
};

}  // namespace Variable
