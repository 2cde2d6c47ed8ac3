#pragma once

// The tables and columns of a save database that the engine's readers and writers use: the one
// list the damage check holds a save file against and the history database is made from.

#include <span>
#include <string>

#include "sqlite/Connection.h"

namespace IO::SaveSchema {

struct Column {
    const char* name;
    // As the engine's own tables (the history database) declare it.
    const char* type;
    // A statement names it; the others are only written and read by position.
    bool named;
};

struct Table {
    const char* name;
    std::span<const Column> columns;
    // Written and read by name when a file's table names every column (it may hold more, as a
    // later version's file may), otherwise by position: the table must then have exactly these
    // columns, however it names the ones no statement names.
    bool byPosition;
    // Holds rows per slot id: also a table of the history database (the backlog's snapshots).
    bool slot;
    // The columns the slot's rows are looked up by, indexed in the history database; null when
    // the table's key serves.
    const char* lookup;
};

std::span<const Table> Tables();
// The names of the tables that hold rows per slot, playdata first, in the order of Tables().
std::span<const char* const> SlotTableNames();

// Why the tables of `db` cannot serve the engine's readers and writers (a table missing or a
// view in its place, a column missing, a by-position table of another width that does not name
// every column); empty when they can. Columns the engine does not use are no fault. False when
// the schema could not be read; `db`'s last failure says why.
bool Fault(SQLite::Connection& db, std::string& fault);

// The columns of `table` (one of Tables()) that its rows are written and read with, in the
// order of Tables(): a list of names, or "*" (every column, by position) for a by-position table
// whose every column `db`'s table does not name.
std::string ColumnsOf(SQLite::Connection& db, const char* table);

// Makes the slot tables, and their lookup indexes, in `db`; false (the database's last failure
// says why) when one could not be made.
bool CreateSlotTables(SQLite::Connection& db);

}  // namespace IO::SaveSchema
