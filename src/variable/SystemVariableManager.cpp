#include "variable/SystemVariableManager.h"

#include <sqlite3.h>

#include "debug/DebugManager.h"
#include "sqlite/PreparedStatement.h"
#include "sqlite/Transaction.h"
#include "variable/VariableTable.h"

namespace Variable {
namespace {

constexpr const char* SelectAll = "SELECT name, value FROM systemvariable";
constexpr const char* DeleteAllRows = "delete from systemvariable";
constexpr const char* InsertRow = "INSERT INTO systemvariable (name, value) VALUES (?, ?)";

// Adds every name `sql` returns at 0; false when the list could not be read whole.
bool AddNames(SQLite::Connection& gameDb, const char* sql, VariableCollector<int>& set)
{
    auto stmt = gameDb.Prepare(sql);
    if (!stmt) {
        Debug::DebugManager::Log("system_variable initialize error");
        return false;
    }
    std::string name;
    int rc;
    while ((rc = stmt->Step()) == SQLITE_ROW) {
        stmt->ColumnText(0, name);
        set.Add(name, 0);
    }
    if (rc == SQLITE_DONE) return true;
    Debug::DebugManager::Log("system_variable initialize error: " + gameDb.LastFailure());
    return false;
}

// The start set: the game database's systemvariable rows, then every term, event-picture and
// memory flag name at 0 (names already present keep their values). False when any part of it
// could not be read.
bool ReadStartSet(SQLite::Connection& gameDb, VariableCollector<int>& set)
{
    if (!AddRows(gameDb, SelectAll, set)) {
        Debug::DebugManager::Log("system_variable initialize error");
        return false;
    }
    bool complete = AddNames(gameDb, "select variablename from tips", set);
    complete = AddNames(gameDb, "select event_name from special_eventgraphic", set) && complete;
    complete = AddNames(gameDb, "SELECT flag_name FROM special_subscenario_item", set) && complete;
    return complete;
}

}  // namespace

bool SystemVariableManager::Initialize(SQLite::Connection& gameDb)
{
    Clear();
    stored_.reset();
    complete_ = ReadStartSet(gameDb, *this);
    return complete_;
}

bool SystemVariableManager::WriteStartSet(SQLite::Connection& gameDb, SQLite::Connection& saveDb)
{
    VariableCollector<int> set;
    if (!ReadStartSet(gameDb, set)) return false;
    return ReplaceRows(saveDb, DeleteAllRows, InsertRow, set, 0, false);
}

void SystemVariableManager::AddTipsVariables(SQLite::Connection& gameDb)
{
    if (!AddNames(gameDb, "select variablename from tips", *this)) complete_ = false;
}

void SystemVariableManager::AddEventGraphicVariables(SQLite::Connection& gameDb)
{
    if (!AddNames(gameDb, "select event_name from special_eventgraphic", *this)) complete_ = false;
}

void SystemVariableManager::AddSubScenarioVariables(SQLite::Connection& gameDb)
{
    if (!AddNames(gameDb, "SELECT flag_name FROM special_subscenario_item", *this)) complete_ = false;
}

bool SystemVariableManager::DeleteAll(SQLite::Connection& saveDb)
{
    auto stmt = saveDb.Prepare(DeleteAllRows);
    if (!stmt) return false;
    SQLite::Transaction transaction(saveDb);
    return transaction.Finish(stmt->StepDone());
}

bool SystemVariableManager::Serialize(SQLite::Connection& saveDb)
{
    // Writing a set that is missing rows would replace the player's unlocks by it.
    if (!complete_) {
        Debug::DebugManager::Log("system_variable serialize skipped: the variables were not read completely");
        return false;
    }
    // Rows rewritten with the values they hold would still count as a change of the save file.
    const Stored now{saveDb.ContentId(), Revision()};
    if (stored_ == now) return true;
    if (!ReplaceRows(saveDb, DeleteAllRows, InsertRow, *this, 0, false)) return false;
    stored_ = now;
    return true;
}

bool SystemVariableManager::Deserialize(SQLite::Connection& saveDb)
{
    Clear();
    complete_ = AddRows(saveDb, SelectAll, *this, MaxSystemVariables, "systemvariable");
    stored_.reset();
    if (complete_) stored_ = Stored{saveDb.ContentId(), Revision()};
    if (!complete_) {
        const std::string& failure = saveDb.LastFailure();
        Debug::DebugManager::Log("system_variable deserialize error" + (failure.empty() ? "" : ": " + failure));
    }
    return complete_;
}

}  // namespace Variable
