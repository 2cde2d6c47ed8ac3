#pragma once

// Which pages of the scripts the player has read, across plays. A page is known by its script
// and the index of its first line; only text lines count (lines that begin with the speaker mark
// or with "<" and a tag named in the setting alreadyReadTextDelimiter). Kept in memory and stored
// whole in the save database's alreadyreaddata on every save.

#include <map>
#include <string>
#include <vector>

#include "sqlite/Connection.h"
#include "utility/Singleton.h"

namespace Scenario {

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
    void Clear() { scripts_.clear(); }

    // Rewrites the table in one transaction; false (and the table as it was) on any failure, and
    // refused (logged) after a Load that could not read the table whole.
    bool Save(SQLite::Connection& connection);
    bool DeleteRows(SQLite::Connection& connection);
    bool InsertRows(SQLite::Connection& connection);
    // Replaces the marks with the table's rows; a table that cannot be read whole is logged.
    void Load(SQLite::Connection& connection);

    const std::map<std::string, std::map<int, unsigned char>>& Scripts() const { return scripts_; }

private:
    std::map<std::string, std::map<int, unsigned char>> scripts_;
    std::vector<std::string> markers_;
    // False after a Load that could not read the table whole.
    bool complete_ = true;
};

}  // namespace Scenario
