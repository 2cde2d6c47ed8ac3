#include "io/SaveSchema.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <string>

namespace IO::SaveSchema {
namespace {

// Columns whose named flag is false (the reserved ones and a few others) are never required by
// Fault; they count only towards a by-position table's width and its full set of names, e.g.
// playdata has 14 columns of which 5 are named.
constexpr Column PlayData[] = {
    {"id", "INTEGER PRIMARY KEY", true}, {"reserved2", "INTEGER", false}, {"scriptfile", "TEXT", true},
    {"scriptline", "INTEGER", true},     {"savedate", "TEXT", true},      {"reserved6", "INTEGER", false},
    {"reserved7", "INTEGER", false},     {"familyname", "TEXT", false},   {"givenname", "TEXT", false},
    {"reserved10", "INTEGER", false},    {"reserved11", "INTEGER", false}, {"eventgraphic", "TEXT", true},
    {"selectflag", "INTEGER", false},    {"ifflags", "INTEGER", false}};
constexpr Column PlayVariable[] = {{"playdata_id", "INTEGER", true}, {"name", "TEXT", true}, {"value", "INTEGER", true}};
constexpr Column ObjectData[] = {
    {"id", "INTEGER PRIMARY KEY", true}, {"playdata_id", "INTEGER", true},     {"layer", "INTEGER", true},
    {"type", "TEXT", true},              {"name", "TEXT", true},               {"alpha", "INTEGER", true},
    {"x", "INTEGER", true},              {"y", "INTEGER", true},               {"faceindex", "INTEGER", true},
    {"cheekindex", "INTEGER", true},     {"cheekvisible", "INTEGER", true},    {"offsetx", "INTEGER", true},
    {"offsety", "INTEGER", true},        {"colorlefttop", "INTEGER", true},    {"colorleftbottom", "INTEGER", true},
    {"colorrighttop", "INTEGER", true},  {"colorrightbottom", "INTEGER", true}};
constexpr Column AccessoryData[] = {{"playdata_id", "INTEGER", true}, {"objectdata_id", "INTEGER", true},
                                    {"jumpfile", "TEXT", true},       {"jumpblock", "TEXT", true},
                                    {"movex", "REAL", true},          {"movey", "REAL", true},
                                    {"startx", "INTEGER", true},      {"starty", "INTEGER", true}};
constexpr Column AnimationData[] = {
    {"playdata_id", "INTEGER", true},  {"layer", "INTEGER", true},         {"name", "TEXT", true},
    {"visible", "INTEGER", true},      {"loop", "INTEGER", true},          {"play", "INTEGER", true},
    {"objectdata_id", "INTEGER", true}, {"animindex", "INTEGER", true},    {"upper", "INTEGER", true},
    {"colorlefttop", "INTEGER", true}, {"colorleftbottom", "INTEGER", true}, {"colorrighttop", "INTEGER", true},
    {"colorrightbottom", "INTEGER", true}};
constexpr Column SoundData[] = {
    {"playdata_id", "INTEGER", true}, {"filename", "TEXT", true}, {"type", "INTEGER", true}, {"loop", "INTEGER", true}};
constexpr Column EffectData[] = {
    {"playdata_id", "INTEGER", true}, {"position", "TEXT", true}, {"classname", "TEXT", true}, {"argument", "TEXT", true}};
constexpr Column WaitingCommand[] = {{"playdata_id", "INTEGER", true}, {"commandorder", "INTEGER", true},
                                     {"time", "INTEGER", true},        {"name", "TEXT", true},
                                     {"argument", "TEXT", true}};
// Read by position (at least these columns) and written by name.
constexpr Column SystemData[] = {
    {"id", "INTEGER PRIMARY KEY", true}, {"version", "INTEGER", true},       {"lastsaveid", "INTEGER", true},
    {"lastquicksaveid", "INTEGER", true}, {"messagespeed", "INTEGER", true}, {"automodespeed", "INTEGER", true},
    {"skipmode", "INTEGER", true},       {"jumpmode", "INTEGER", true},      {"selectstop", "INTEGER", true},
    {"fullscreen", "INTEGER", true},     {"heroinefacevisible", "INTEGER", true}, {"cursorautomode", "INTEGER", true},
    {"designcursor", "INTEGER", true},   {"screenfade", "INTEGER", true},    {"bgmvolume", "INTEGER", true},
    {"sevolume", "INTEGER", true},       {"voicevolume", "INTEGER", true},   {"voicebgmcontrol", "INTEGER", true}};
constexpr Column CharacterVoiceData[] = {{"name", "TEXT", true}, {"play", "INTEGER", true}};
constexpr Column SystemVariable[] = {{"name", "TEXT", true}, {"value", "INTEGER", true}};
constexpr Column AlreadyReadData[] = {{"scriptfile", "TEXT", true}, {"scriptline", "INTEGER", true}, {"value", "INTEGER", true}};

// Fields follow Table's order: name, columns, byPosition, slot, lookup. This order is the order
// CreateSlotTables makes tables in and SlotNames lists them, so playdata stays first among the
// slot tables.
constexpr std::array AllTables = {
    Table{"playdata", PlayData, true, true, nullptr},
    Table{"playvariable", PlayVariable, false, true, "playdata_id"},
    Table{"objectdata", ObjectData, false, true, "playdata_id"},
    Table{"accessorydata", AccessoryData, false, true, "playdata_id, objectdata_id"},
    Table{"animationdata", AnimationData, false, true, "playdata_id, objectdata_id"},
    Table{"sounddata", SoundData, false, true, "playdata_id"},
    Table{"effectdata", EffectData, false, true, "playdata_id"},
    Table{"waitingcommand", WaitingCommand, false, true, "playdata_id, commandorder"},
    Table{"systemdata", SystemData, false, false, nullptr},
    Table{"charactervoicedata", CharacterVoiceData, false, false, nullptr},
    Table{"systemvariable", SystemVariable, false, false, nullptr},
    Table{"alreadyreaddata", AlreadyReadData, false, false, nullptr},
};

constexpr auto SlotNames = [] {
    // The array's length is the number of slot tables (eight here), counted at compile time, and
    // the loop fills it in AllTables order, so it holds every slot table's name and no other.
    std::array<const char*, std::count_if(AllTables.begin(), AllTables.end(), [](const Table& t) { return t.slot; })> names{};
    std::size_t i = 0;
    for (const Table& t : AllTables) {
        if (t.slot) names[i++] = t.name;
    }
    return names;
}();

// A count the statement gives for `bindings` (texts bound in order); false when it failed.
bool Count(SQLite::PreparedStatement& statement, std::initializer_list<const char*> bindings, int& count)
{
    // Reset lets one prepared statement be rerun for each table and column; parameters are
    // numbered from 1, matching ?1 and ?2 in the queries.
    if (!statement.Reset()) return false;
    int index = 1;
    for (const char* text : bindings) {
        if (!statement.BindText(index++, text)) return false;
    }
    // A count(*) query yields exactly one row, so no row means the step failed.
    if (!statement.StepRow()) return false;
    count = statement.ColumnInt(0);
    return true;
}

// Joins with ", " after the first name: appending "x" then "y" to an empty list gives "x, y".
void Append(std::string& list, const char* name) { list += (list.empty() ? "" : ", ") + std::string(name); }

// Exact, case-sensitive search over the twelve entries; null for any other name, which ColumnsOf
// answers with "*".
const Table* Find(const char* name)
{
    for (const Table& t : AllTables) {
        if (std::string_view(t.name) == name) return &t;
    }
    return nullptr;
}

// How many of the table's columns `db`'s table of that name names (letter case aside); -1 when
// the schema could not be read.
int NamedColumns(SQLite::Connection& db, const Table& t)
{
    std::string names;
    // Builds a quoted IN list such as 'playdata_id', 'name', 'value' for playvariable; the names
    // come from the constant lists, not from the file, and are all lower case to match
    // lower(name).
    for (const Column& c : t.columns) names += std::string(names.empty() ? "'" : ", '") + c.name + "'";
    auto count = db.Prepare(("SELECT count(*) FROM pragma_table_info(?1) WHERE lower(name) IN (" + names + ")").c_str());
    int n = -1;
    // A failed prepare or step gives -1, which Fault takes as a read failure and ColumnsOf as not
    // every column named.
    if (!count || !Count(*count, {t.name}, n)) return -1;
    return n;
}

}  // namespace

// The spans view the constant arrays, so they stay valid for the whole run.
std::span<const Table> Tables() { return AllTables; }
std::span<const char* const> SlotTableNames() { return SlotNames; }

// Missing tables are gathered apart and lead the message; column and width faults follow, each
// begun with "; ". With sounddata missing and playdata lacking scriptfile the text is "the file
// holds no save table sounddata; the save table playdata has no column scriptfile"; with no
// missing table, substr(2) drops the leading "; ".
bool Fault(SQLite::Connection& db, std::string& fault)
{
    // Cleared first, so a false return never leaves an earlier call's text behind.
    fault.clear();
    // Only counts come back: the file's own names (any length) never leave SQLite.
    auto table = db.Prepare("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND lower(name) = ?1");
    auto width = db.Prepare("SELECT count(*) FROM pragma_table_info(?1)");
    auto column = db.Prepare("SELECT count(*) FROM pragma_table_info(?1) WHERE lower(name) = ?2");
    // Any statement that cannot be prepared fails the whole check, with the connection's last
    // failure as the reason.
    if (!table || !width || !column) return false;
    std::string missingTables;
    std::string faults;
    for (const Table& t : AllTables) {
        int count = 0;
        if (!Count(*table, {t.name}, count)) return false;
        // A view in a table's place is no table: nothing could be written to it.
        if (count == 0) {
            // A missing table's columns are not checked, so its absence is reported once rather
            // than once per column.
            Append(missingTables, t.name);
            continue;
        }
        std::string missingColumns;
        for (const Column& c : t.columns) {
            // Only named columns are required; the file may call the others anything.
            if (!c.named) continue;
            if (!Count(*column, {t.name, c.name}, count)) return false;
            if (count == 0) Append(missingColumns, c.name);
        }
        if (!missingColumns.empty()) faults += "; the save table " + std::string(t.name) + " has no column " + missingColumns;
        // A table that names every column is written and read by name, whatever else it holds
        // (a later version's columns); one that names them otherwise is written and read by
        // position, and must have exactly these columns.
        if (t.byPosition) {
            const int named = NamedColumns(db, t);
            if (named < 0 || !Count(*width, {t.name}, count)) return false;
            // A width fault needs both tests to fail: a playdata with 15 columns holding all 14
            // names passes by name, one with exactly 14 columns under other names passes by
            // position, and one with 13 columns missing a name fails.
            if (named != static_cast<int>(t.columns.size()) && count != static_cast<int>(t.columns.size()))
                faults += "; the save table " + std::string(t.name) + " has " + std::to_string(count) + " columns, not the " +
                          std::to_string(t.columns.size()) + " its rows are written with, and not every column by its name";
        }
    }
    if (!missingTables.empty()) fault = "the file holds no save table " + missingTables + faults;
    else if (!faults.empty()) fault = faults.substr(2);
    return true;
}

// Gives "*" for a name outside AllTables and for a by-position table whose file table lacks any of
// its names (also when NamedColumns fails with -1); a table that is not by position always gets
// its names, e.g. "name, play" for charactervoicedata, without the database being asked.
std::string ColumnsOf(SQLite::Connection& db, const char* table)
{
    const Table* t = Find(table);
    if (t == nullptr) return "*";
    if (t->byPosition && NamedColumns(db, *t) != static_cast<int>(t->columns.size())) return "*";
    std::string list;
    for (const Column& c : t->columns) Append(list, c.name);
    return list;
}

// Stops at the first table that cannot be made and returns false; tables made before it are not
// dropped here.
bool CreateSlotTables(SQLite::Connection& db)
{
    for (const Table& t : AllTables) {
        if (!t.slot) continue;
        std::string sql = "CREATE TABLE " + std::string(t.name) + " (";
        // The first column is told by its address in the span, so only later ones get ", ":
        // playvariable yields "CREATE TABLE playvariable (playdata_id INTEGER, name TEXT, value
        // INTEGER);".
        for (const Column& c : t.columns) sql += std::string(&c == t.columns.data() ? "" : ", ") + c.name + " " + c.type;
        sql += ");";
        // playdata has no lookup, its INTEGER PRIMARY KEY serving; accessorydata gets "CREATE
        // INDEX accessorydata_lookup ON accessorydata (playdata_id, objectdata_id);" appended to
        // the same text passed to Execute.
        if (t.lookup != nullptr) sql += "CREATE INDEX " + std::string(t.name) + "_lookup ON " + t.name + " (" + t.lookup + ");";
        if (!db.Execute(sql.c_str())) return false;
    }
    return true;
}

}  // namespace IO::SaveSchema
