/*
 * Loads, saves and deletes the current play's variables. Initialize takes start rows from the game
 * database's playvariable table, and the slot methods print the slot id into their statements
 * through WithSlot and go through the shared row helpers. A save therefore replaces the slot's
 * rows in one transaction, and a load keeps at most MaxSlotVariables rows.
 */
#include "variable/VariableManager.h"

#include <string>

#include "debug/DebugManager.h"
#include "sqlite/PreparedStatement.h"
#include "sqlite/Transaction.h"
#include "variable/VariableTable.h"

namespace Variable {
void VariableManager::Initialize(SQLite::Connection& gameDb)
{
    Clear();
    if (!AddRows(gameDb, "SELECT name, value FROM playvariable", *this)) Debug::DebugManager::Log("variable initialize error");
}

bool VariableManager::Delete(SQLite::Connection& connection, int slotId)
{
    SQLite::Transaction transaction(connection);
    return transaction.Finish(connection.Execute(WithSlot("DELETE FROM playvariable WHERE playdata_id = %d", slotId).c_str()));
}

bool VariableManager::Serialize(SQLite::Connection& connection, int slotId)
{
    return ReplaceRows(connection, WithSlot("DELETE FROM playvariable WHERE playdata_id = %d", slotId),
                       "INSERT INTO playvariable (playdata_id, name, value) VALUES (?, ?, ?)", *this, slotId, true);
}

void VariableManager::Deserialize(SQLite::Connection& connection, int slotId)
{
    // Clear comes first because Add never overwrites: a name left from the current play would
    // otherwise keep its value instead of the slot's.
    Clear();
    if (!AddRows(connection, WithSlot("SELECT name, value FROM playvariable WHERE playdata_id = %d", slotId), *this,
                 MaxSlotVariables, WithSlot("playvariable(%d)", slotId)))
        Debug::DebugManager::Log(WithSlot("variable deserialize error(%d)", slotId));
}

}  // namespace Variable
