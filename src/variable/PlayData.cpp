#include "variable/PlayData.h"

#include <cstdio>

#include "debug/DebugManager.h"
#include "io/SaveSchema.h"
#include "sqlite/PreparedStatement.h"
#include "sqlite/Transaction.h"
#include "utility/TextUtility.h"
#include "variable/VariableTable.h"

namespace Variable {
namespace {

// One "%0Nd" field of sscanf: blanks skipped, then at most `width` characters of sign and digits;
// a field that cannot be read leaves 0 and stops the reading of later fields.
bool ReadField(const std::string& text, std::size_t& i, int width, int& out)
{
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    int used = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i, ++used;
    }
    int value = 0, digits = 0;
    while (used < width && i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i] - '0');
        ++i, ++used, ++digits;
    }
    if (digits == 0) return false;
    out = negative ? -value : value;
    return true;
}

// The player's names are read as far as a name may be long, then cut to what the name entry takes.
static_assert(PlayData::MaxNameCharacters * 4 < SQLite::MaxNameBytes);

}  // namespace

void PlayData::Clear()
{
    scriptfile.clear();
    familyname.clear();
    givenname.clear();
    eventgraphic.clear();
    savedate.clear();
    scriptline = reserved7 = reserved6 = selectflag = ifflags = reserved10 = reserved11 = 0;
}

bool PlayData::Delete(SQLite::Connection& connection, int slotId)
{
    // Inside a caller's unit (a whole slot written or deleted at once) this only adds to it: the
    // caller's transaction stays open and decides.
    SQLite::Transaction transaction(connection);
    const bool ok = connection.Execute(WithSlot("DELETE FROM playdata WHERE id = %d", slotId).c_str());
    return transaction.Finish(ok);
}

bool PlayData::Serialize(SQLite::Connection& connection, int slotId)
{
    Stamp(savedate);
    auto erase = connection.Prepare(WithSlot("DELETE FROM playdata WHERE id = %d", slotId));
    // By name where the file's table names every column (it may hold a later version's columns
    // too), otherwise by position.
    const std::string columns = IO::SaveSchema::ColumnsOf(connection, "playdata");
    const std::string list = columns == "*" ? std::string() : " (" + columns + ")";
    auto insert = connection.Prepare(("INSERT INTO playdata" + list + " VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)").c_str());
    if (!erase || !insert) {
        Debug::DebugManager::Log("playdata serialize error");
        return false;
    }
    // The old row goes only together with the new one going in.
    SQLite::Transaction transaction(connection);
    bool ok = erase->StepDone();
    ok = ok && insert->BindInt(1, slotId) && insert->BindInt(2, 0) && insert->BindText(3, scriptfile) &&
         insert->BindInt(4, scriptline) && insert->BindText(5, savedate) && insert->BindInt(6, reserved6) &&
         insert->BindInt(7, reserved7) && insert->BindText(8, familyname) && insert->BindText(9, givenname) &&
         insert->BindInt(10, reserved10) && insert->BindInt(11, reserved11) && insert->BindText(12, eventgraphic) &&
         insert->BindInt(13, selectflag) && insert->BindInt(14, ifflags) && insert->StepDone();
    return transaction.Finish(ok);
}

bool PlayData::CutToNameLength(std::string& name)
{
    std::size_t end = 0;
    for (int i = 0; i < MaxNameCharacters && end < name.size(); ++i) Utility::NextCodePoint(name, end);
    if (end >= name.size()) return false;
    name.erase(end);
    return true;
}

bool PlayData::Deserialize(SQLite::Connection& connection, int slotId)
{
    const std::string columns = IO::SaveSchema::ColumnsOf(connection, "playdata");
    auto stmt = connection.Prepare("SELECT " + columns + " FROM playdata WHERE id = " + std::to_string(slotId));
    if (!stmt) {
        Debug::DebugManager::Log(WithSlot("playdata serialize error(%d)", slotId));
        return false;
    }
    if (!stmt->StepRow()) {
        Debug::DebugManager::Log(WithSlot("no playdata(%d)", slotId));
        return false;
    }
    // In the columns' order: id, reserved2 (ignored), then the fields. Texts
    // are names, a text longer than a name is not taken.
    stmt->ColumnName(2, scriptfile);
    scriptline = stmt->ColumnInt(3);
    stmt->ColumnName(4, savedate);
    reserved6 = stmt->ColumnInt(5);
    reserved7 = stmt->ColumnInt(6);
    // A save is outside input: a name longer than the name entry takes would be laid out letter
    // by letter wherever the story says it. Only so much of it is read as the cut keeps.
    stmt->ColumnTextPrefix(7, familyname, SQLite::MaxNameBytes);
    stmt->ColumnTextPrefix(8, givenname, SQLite::MaxNameBytes);
    if (CutToNameLength(familyname) | CutToNameLength(givenname))
        Debug::DebugManager::Log(WithSlot("playdata: a name longer than the name entry allows was cut(%d)", slotId));
    reserved10 = stmt->ColumnInt(9);
    reserved11 = stmt->ColumnInt(10);
    stmt->ColumnName(11, eventgraphic);
    selectflag = stmt->ColumnInt(12);
    ifflags = stmt->ColumnInt(13);
    return true;
}

std::string PlayData::Stamp(std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min);
    return text;
}

void PlayData::Stamp(std::string& out) { out = Stamp(std::time(nullptr)); }

std::time_t PlayData::ParseDate(const std::string& text)
{
    int fields[5] = {0, 0, 0, 0, 0};
    constexpr int widths[5] = {4, 2, 2, 2, 2};
    std::size_t i = 0;
    for (int k = 0; k < 5 && ReadField(text, i, widths[k], fields[k]); ++k) {
    }
    const auto [year, month, day, hour, minute] = fields;
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59)
        throw DateException(DateException::E_Fail, "save date out of range");
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_isdst = -1;
    const std::time_t result = std::mktime(&local);
    if (result == static_cast<std::time_t>(-1)) throw DateException(DateException::E_InvalidArg, "save date not representable");
    return result;
}

}  // namespace Variable
