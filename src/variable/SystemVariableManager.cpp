#include "variable/SystemVariableManager.h"

#include "debug/DebugManager.h"
#include "sqlite/PreparedStatement.h"
#include "sqlite/Transaction.h"
#include "variable/VariableTable.h"

namespace Variable {
namespace {

constexpr const char* SelectAll = "SELECT name, value FROM systemvariable";

}  // namespace

void SystemVariableManager::Initialize(SQLite::Connection& gameDb)
{
    Clear();
    if (!AddRows(gameDb, SelectAll, *this)) {
        Debug::DebugManager::Log("system_variable initialize error");
        return;
    }
    AddTipsVariables(gameDb);
    AddEventGraphicVariables(gameDb);
    AddSubScenarioVariables(gameDb);
}

void SystemVariableManager::AddNames(SQLite::Connection& gameDb, const char* sql)
{
    auto stmt = gameDb.Prepare(sql);
    if (!stmt) {
        Debug::DebugManager::Log("system_variable initialize error");
        return;
    }
    std::string name;
    while (stmt->StepRow()) {
        stmt->ColumnText(0, name);
        Add(name, 0);
    }
}

void SystemVariableManager::AddTipsVariables(SQLite::Connection& gameDb) { AddNames(gameDb, "select variablename from tips"); }

void SystemVariableManager::AddEventGraphicVariables(SQLite::Connection& gameDb)
{
    AddNames(gameDb, "select event_name from special_eventgraphic");
}

void SystemVariableManager::AddSubScenarioVariables(SQLite::Connection& gameDb)
{
    AddNames(gameDb, "SELECT flag_name FROM special_subscenario_item");
}

bool SystemVariableManager::DeleteAll(SQLite::Connection& saveDb)
{
    auto stmt = saveDb.Prepare("delete from systemvariable");
    if (!stmt) return false;
    SQLite::Transaction transaction(saveDb);
    return transaction.Finish(stmt->StepDone());
}

bool SystemVariableManager::Serialize(SQLite::Connection& saveDb)
{
    return ReplaceRows(saveDb, "delete from systemvariable", "INSERT INTO systemvariable (name, value) VALUES (?, ?)",
                       *this, 0, false);
}

void SystemVariableManager::Deserialize(SQLite::Connection& saveDb)
{
    Clear();
    if (!AddRows(saveDb, SelectAll, *this)) Debug::DebugManager::Log("system_variable deserialize error");
}

}  // namespace Variable
