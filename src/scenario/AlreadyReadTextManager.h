#pragma once

// Which pages of the scripts the player has read, across plays. A page is known by its script
// and the index of its first line; only text lines count (lines that begin with the speaker mark
// or with "<" and a tag named in the setting alreadyReadTextDelimiter). Kept in memory and stored
// whole in the save database's alreadyreaddata on every save.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sqlite/Connection.h"
#include "utility/Singleton.h"

namespace Scenario {

// The most alreadyreaddata rows read at start-up. The table holds a row per text line of every
// script played (read or not), a few hundred thousand in the longest games: a table longer than
// this is no game's, and the rest of it is not read (nor kept once the marks are written).
inline constexpr std::size_t MaxReadMarkRows = 1000000;
// The most scripts the start-up looks for by the names of those rows. A game has a few hundred
// scripts at most, and each name is looked for in the script folder once: rows naming further
// scripts are not read.
inline constexpr std::size_t MaxReadMarkScripts = 4096;

class AlreadyReadTextManager : public Utility::Singleton<AlreadyReadTextManager> {
public:
    AlreadyReadTextManager() = default;
    ~AlreadyReadTextManager() override = default;

    // The speaker mark, then "<" + each tag named in the text (split at commas and blanks).
    void SetMarkers(const std::string& delimiterSetting);
    const std::vector<std::string>& Markers() const { return markers_; }

    // Scans a script for its text lines, once per run; a script that cannot be opened is tried
    // again on the next call.
    void LoadScript(const std::string& scriptName);
    void MarkRead(const std::string& scriptName, int line);
    bool IsRead(const std::string& scriptName, int line) const;
    // Scans the script, then stores the low byte of `value` for a text line of it.
    void SetReadFlag(const std::string& scriptName, int line, int value);
    void Clear()
    {
        scripts_.clear();
        storedIn_.reset();
    }

    // Rewrites the table in one transaction, unless it holds the marks already (read from it or
    // written to it, and no mark changed since); false (and the table as it was) on any failure,
    // and refused (logged) after a Load that could not read the table whole.
    bool Save(SQLite::Connection& connection);
    bool DeleteRows(SQLite::Connection& connection);
    bool InsertRows(SQLite::Connection& connection);
    // Replaces the marks with the table's first MaxReadMarkRows rows (rows naming no readable
    // script, a name too long to be one, or a script past the first MaxReadMarkScripts named,
    // left out); a table that cannot be read whole is logged.
    void Load(SQLite::Connection& connection);

    const std::map<std::string, std::map<int, unsigned char>>& Scripts() const { return scripts_; }

private:
    std::map<std::string, std::map<int, unsigned char>> scripts_;
    std::vector<std::string> markers_;
    // False after a Load that could not read the table whole.
    bool complete_ = true;
    // The database (its ContentId) whose table holds the marks as they are now; none once a
    // mark changed.
    std::optional<std::uint64_t> storedIn_;
};

}  // namespace Scenario
