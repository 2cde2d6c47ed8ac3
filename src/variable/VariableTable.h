#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "sqlite/Connection.h"
#include "variable/VariableCollector.h"

namespace Variable {

// `format` with the one "%d" replaced by the slot id (statements that print the slot in).
std::string WithSlot(const char* format, int slotId);

// Reads every (name, value) row of `sql` into the collector (first row of a name wins, empty
// names and names longer than a name may be skipped), at most `maxRows` rows (the bound logged
// with `what` when it cuts rows off). False when the statement does not compile or the read
// stops on an error (the rows before it stay in the collector).
bool AddRows(SQLite::Connection& connection, const std::string& sql, VariableCollector<int>& collector,
             std::size_t maxRows = SIZE_MAX, const std::string& what = {});

// Replaces a table's rows by the collector's variables in ONE transaction: `deleteSql` (complete,
// no parameters) first, then `insertSql` once per variable in name order, binding the slot id
// first when `withSlot`, then name and value. Any failure rolls the whole replacement back, so
// the previous rows stay as they were.
bool ReplaceRows(SQLite::Connection& connection, const std::string& deleteSql, const std::string& insertSql,
                 const VariableCollector<int>& collector, int slotId, bool withSlot);

}  // namespace Variable
