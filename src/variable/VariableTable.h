#pragma once

#include <string>

#include "sqlite/Connection.h"
#include "variable/VariableCollector.h"

namespace Variable {

// `format` with the one "%d" replaced by the slot id (statements that print the slot in).
std::string WithSlot(const char* format, int slotId);

// Reads every (name, value) row of `sql` into the collector (first row of a name wins, empty
// names skipped). False when the statement does not compile or the read stops on an error
// (the rows before it stay in the collector).
bool AddRows(SQLite::Connection& connection, const std::string& sql, VariableCollector<int>& collector);

// Replaces a table's rows by the collector's variables in ONE transaction: `deleteSql` (complete,
// no parameters) first, then `insertSql` once per variable in name order, binding the slot id
// first when `withSlot`, then name and value. Any failure rolls the whole replacement back, so
// the previous rows stay as they were.
bool ReplaceRows(SQLite::Connection& connection, const std::string& deleteSql, const std::string& insertSql,
                 const VariableCollector<int>& collector, int slotId, bool withSlot);

}  // namespace Variable
