#pragma once

#include <cstddef>

#include "sqlite/Connection.h"
#include "utility/Singleton.h"
#include "variable/VariableCollector.h"

namespace Variable {

// The most playvariable rows of one slot read when it is loaded. A story's variables are a few
// thousand in the largest games, and a slot holds no more than the story had: a slot with more is
// no save of a game, and the rest of its rows are not read.
inline constexpr std::size_t MaxSlotVariables = 32768;

// The current play's variables (choices, affection, route flags): start values from the game
// database, saved per slot in playvariable.
class VariableManager : public Utility::Singleton<VariableManager>, public VariableCollector<int> {
public:
    VariableManager() = default;
    ~VariableManager() override = default;

    void Initialize(SQLite::Connection& gameDb);
    // Replaces the slot's rows by the current variables, in one transaction.
    bool Serialize(SQLite::Connection& connection, int slotId);
    // Replaces the variables by the slot's first MaxSlotVariables rows.
    void Deserialize(SQLite::Connection& connection, int slotId);
    bool Delete(SQLite::Connection& connection, int slotId);
};

}  // namespace Variable
