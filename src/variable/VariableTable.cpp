/*
 * Row helpers shared by the variable managers. AddRows streams a query's name and value rows into
 * a VariableCollector, and ReplaceRows rewrites a table from one inside a single transaction,
 * binding each variable to a prepared insert. WithSlot prints a slot id into statement text for
 * both.
 */
#include "variable/VariableTable.h"

#include <sqlite3.h>

#include "debug/DebugManager.h"
#include "sqlite/PreparedStatement.h"
#include "sqlite/Transaction.h"

#include <cstdio>

namespace Variable {

std::string WithSlot(const char* format, int slotId)
{
    char text[256];
    // Text longer than 255 bytes is cut there; "playvariable(%d)" with slot 3 gives
    // "playvariable(3)".
    std::snprintf(text, sizeof text, format, slotId);
    return text;
}

bool AddRows(SQLite::Connection& connection, const std::string& sql, VariableCollector<int>& collector,
             std::size_t maxRows, const std::string& what)
{
    auto stmt = connection.Prepare(sql);
    if (!stmt) return false;
    if (maxRows != SIZE_MAX) stmt->LimitRows(maxRows, what);
    std::string name;
    int rc;
    while ((rc = stmt->Step()) == SQLITE_ROW) {
        // Rows whose name column ColumnName rejects are skipped, and Add ignores a name already
        // present, so the first row of a name wins.
        if (stmt->ColumnName(0, name)) collector.Add(name, stmt->ColumnInt(1));
    }
    // A read that stopped on an error is a part of the table, not the table.
    return rc == SQLITE_DONE;
}

bool ReplaceRows(SQLite::Connection& connection, const std::string& deleteSql, const std::string& insertSql,
                 const VariableCollector<int>& collector, int slotId, bool withSlot)
{
    auto erase = connection.Prepare(deleteSql);
    auto insert = connection.Prepare(insertSql);
    if (!erase || !insert) return false;
    SQLite::Transaction transaction(connection);
    bool ok = erase->StepDone();
    for (auto it = collector.Items().begin(); ok && it != collector.Items().end(); ++it) {
        int index = 1;
        // Reset lets the statement stepped for the previous variable run again. With the slot
        // bound, the parameters are slot 1, name 2, value 3; without it, name 1, value 2.
        insert->Reset();
        if (withSlot) ok = insert->BindInt(index++, slotId);
        ok = ok && insert->BindText(index++, it->first) && insert->BindInt(index, it->second) && insert->StepDone();
    }
    // Any failed step leaves ok false, and Finish then undoes the delete together with the
    // inserts.
    if (transaction.Finish(ok)) return true;
    Debug::DebugManager::Log("variables write error: " + connection.LastFailure());
    return false;
}

}  // namespace Variable
