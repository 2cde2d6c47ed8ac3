/*
 * Keeps, for each scanned script, a map from the index of each of its text lines to a read flag.
 * SetMarkers decides which line starts count as text lines. LoadScript scans a script once and
 * enters each text line with flag 0. MarkRead and SetReadFlag change only lines already entered,
 * and clear storedIn_ on a real change so the next Save rewrites the table. Markers must be set
 * before scripts are scanned, since a scanned script is never scanned again.
 */
#include "scenario/AlreadyReadTextManager.h"

#include <sqlite3.h>

#include <set>

#include "debug/DebugManager.h"
#include "scenario/ElementParser.h"
#include "scenario/ScenarioParser.h"
#include "sqlite/Transaction.h"

namespace Scenario {

// Example: "ruby, voice" gives the speaker mark, "<ruby" and "<voice". Runs of separators make
// empty pieces, which are dropped.
void AlreadyReadTextManager::SetMarkers(const std::string& delimiterSetting)
{
    markers_.clear();
    markers_.emplace_back(SpeakerMark);
    std::string piece;
    // The extra step past the end reads a ',' so the last piece is flushed like the others.
    for (std::size_t i = 0; i <= delimiterSetting.size(); ++i) {
        const char c = i < delimiterSetting.size() ? delimiterSetting[i] : ',';
        if (c == ',' || c == ' ') {
            if (!piece.empty()) markers_.push_back("<" + piece);
            piece.clear();
        } else {
            piece.push_back(c);
        }
    }
}

void AlreadyReadTextManager::LoadScript(const std::string& scriptName)
{
    if (scripts_.count(scriptName) != 0) return;
    IO::StdioFileMediator file;
    if (!OpenScript(file, scriptName)) return;
    std::map<int, unsigned char> table;
    std::string line;
    // The markers are tested on the stored line as it stands: nothing trimmed or cut.
    // The reader logs what is wrong with a line when it plays it; this scan does not again.
    for (int index = 0; ScenarioParser::ReadLine(file, line); ++index) {
        // The index counts every line read, text or not. The first marker that matches is enough.
        for (const auto& marker : markers_) {
            if (line.compare(0, marker.size(), marker) == 0) {
                table.emplace(index, 0);
                break;
            }
        }
    }
    scripts_.emplace(scriptName, std::move(table));
}

void AlreadyReadTextManager::MarkRead(const std::string& scriptName, int line)
{
    auto script = scripts_.find(scriptName);
    if (script == scripts_.end()) return;
    auto entry = script->second.find(line);
    // A line the scan did not enter is ignored, so marking never adds lines. storedIn_ is cleared
    // only when the flag really changes.
    if (entry != script->second.end() && entry->second != 1) {
        entry->second = 1;
        storedIn_.reset();
    }
}

bool AlreadyReadTextManager::IsRead(const std::string& scriptName, int line) const
{
    auto script = scripts_.find(scriptName);
    if (script == scripts_.end()) return false;
    auto entry = script->second.find(line);
    return entry != script->second.end() && entry->second == 1;
}

void AlreadyReadTextManager::SetReadFlag(const std::string& scriptName, int line, int value)
{
    LoadScript(scriptName);
    auto script = scripts_.find(scriptName);
    if (script == scripts_.end()) return;
    auto entry = script->second.find(line);
    // Example: value 0x101 stores 1, so IsRead reports the line as read.
    const auto flag = static_cast<unsigned char>(value & 0xFF);
    if (entry != script->second.end() && entry->second != flag) {
        entry->second = flag;
        storedIn_.reset();
    }
}

bool AlreadyReadTextManager::DeleteRows(SQLite::Connection& connection)
{
    auto statement = connection.Prepare("delete from alreadyreaddata");
    return statement && statement->StepDone();
}

bool AlreadyReadTextManager::InsertRows(SQLite::Connection& connection)
{
    auto statement = connection.Prepare("insert into alreadyreaddata (scriptfile, scriptline, value) values (?,?,?)");
    if (!statement) return false;
    for (const auto& [name, table] : scripts_) {
        for (const auto& [line, flag] : table) {
            // Reset before each binding lets one prepared statement serve every row.
            statement->Reset();
            const bool bound = statement->BindText(1, name) && statement->BindInt64(2, line) &&
                               statement->BindInt(3, flag);
            // Stops at the first row that fails and leaves the outcome to the caller's
            // transaction.
            if (!bound || !statement->StepDone()) return false;
        }
    }
    return true;
}

bool AlreadyReadTextManager::Save(SQLite::Connection& connection)
{
    // Writing marks that are missing rows would replace the player's marks by them.
    if (!complete_) {
        Debug::DebugManager::Log("alreadyreaddata save skipped: the read marks were not read completely");
        return false;
    }
    // Rows rewritten with what they hold would still count as a change of the save file.
    if (storedIn_ == connection.ContentId()) return true;
    SQLite::Transaction transaction(connection);
    if (!transaction.IsOpen()) return false;
    // The && skips the insert when the delete failed. Finish receives the combined result.
    if (!transaction.Finish(DeleteRows(connection) && InsertRows(connection))) return false;
    storedIn_ = connection.ContentId();
    return true;
}

void AlreadyReadTextManager::Load(SQLite::Connection& connection)
{
    Clear();
    // Stays false unless the loop ends with SQLITE_DONE, so an early return below leaves Save
    // refusing.
    complete_ = false;
    auto statement = connection.Prepare("select scriptfile, scriptline, value from alreadyreaddata");
    if (!statement) {
        Debug::DebugManager::Log("alreadyreaddata load error: " + connection.LastFailure());
        return;
    }
    statement->LimitRows(MaxReadMarkRows, "alreadyreaddata");
    std::string name;
    // Scripts that could not be opened, tried once however many rows name them.
    std::set<std::string> unreadable;
    bool toldScripts = false;
    int rc;
    while ((rc = statement->Step()) == SQLITE_ROW) {
        if (!statement->ColumnName(0, name)) continue;
        const std::int64_t line = statement->ColumnInt64(1);
        // Out-of-range line numbers are skipped rather than truncated into some other line.
        if (line < INT32_MIN || line > INT32_MAX) continue;
        if (unreadable.count(name) != 0) continue;
        // Names that could not be opened count toward the cap too, so each distinct name costs at
        // most one open attempt. Rows for scripts already loaded are still read past the cap.
        if (scripts_.count(name) == 0 && scripts_.size() + unreadable.size() >= MaxReadMarkScripts) {
            if (!toldScripts) {
                toldScripts = true;
                Debug::DebugManager::Log("alreadyreaddata: the rows of more than " + std::to_string(MaxReadMarkScripts) +
                                         " scripts are not read");
            }
            continue;
        }
        LoadScript(name);
        if (scripts_.count(name) == 0) {
            unreadable.insert(name);
            continue;
        }
        // LoadScript has already run for this name, so SetReadFlag's own call returns at once.
        // Rows for lines that are not text lines are dropped there.
        SetReadFlag(name, static_cast<int>(line), statement->ColumnInt(2));
    }
    complete_ = rc == SQLITE_DONE;
    // The marks read are what the table holds (less what no script takes).
    if (complete_) storedIn_ = connection.ContentId();
    // Any Step result other than SQLITE_DONE counts as an incomplete read.
    if (!complete_) Debug::DebugManager::Log("alreadyreaddata load error: " + connection.LastFailure());
}

}  // namespace Scenario
