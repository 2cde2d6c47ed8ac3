#pragma once

// Test databases built from the shipped schemas of the sample game (sample/schema/).

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "debug/DebugManager.h"
#include "sqlite/Connection.h"

namespace TestSupport {

inline std::string ReadSource(const std::string& relative)
{
    std::ifstream in(std::filesystem::path(ZANDREL_SOURCE_DIR) / relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the schema (and optionally the sample rows) of "gamedata" or "savedata" on `db`.
inline void ApplySchema(SQLite::Connection& db, const std::string& which, bool withRows)
{
    ASSERT_TRUE(db.Execute(ReadSource("sample/schema/" + which + ".sql").c_str())) << db.ErrorMessage();
    if (withRows) {
        ASSERT_TRUE(db.Execute(ReadSource("sample/content/database/" + which + "_rows.sql").c_str())) << db.ErrorMessage();
    }
}

// A debug manager with its window open, so that tests can read the lines a component logs.
class LogCapture {
public:
    LogCapture() { manager_.Open(1); }
    std::vector<std::string> Lines() const { return manager_.Lines(); }
    // A line that is `line`, or `line` followed by ": " and its details (a path, a reason), or by
    // " [" and the place in a script it came from.
    bool Contains(const std::string& line) const
    {
        for (const auto& l : manager_.Lines())
            if (l == line || l.rfind(line + ": ", 0) == 0 || l.rfind(line + " [", 0) == 0) return true;
        return false;
    }
    // The last line that begins with `start`, or empty.
    std::string Find(const std::string& start) const
    {
        const std::vector<std::string> lines = manager_.Lines();
        for (auto l = lines.rbegin(); l != lines.rend(); ++l)
            if (l->rfind(start, 0) == 0) return *l;
        return {};
    }

private:
    Debug::DebugManager manager_;
};

// Makes every insert into `table` fail with a constraint error while `name` is inserted.
inline void RefuseInsert(SQLite::Connection& db, const std::string& table, const std::string& condition)
{
    const std::string sql = "CREATE TRIGGER refuse_" + table + " BEFORE INSERT ON " + table + " WHEN " + condition +
                            " BEGIN SELECT RAISE(ABORT, 'refused'); END;";
    // The engine opens the save database as data, with triggers off: the test's own one runs.
    sqlite3_db_config(db.Handle(), SQLITE_DBCONFIG_ENABLE_TRIGGER, 1, nullptr);
    ASSERT_TRUE(db.Execute(sql.c_str())) << db.ErrorMessage();
}

// One step in the life of a writer that writes only what the database does not hold already:
// what happens, then whether the write that follows changes any row.
struct WriteStep {
    const char* what;
    std::function<void()> change;
    bool written;
};

// Runs the steps in order, each followed by `write` (which must succeed).
inline void ExpectWrittenOnlyWhenChanged(SQLite::Connection& db, const std::vector<WriteStep>& steps,
                                         const std::function<bool()>& write)
{
    for (const WriteStep& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        const long long before = db.TotalChanges();
        ASSERT_TRUE(write());
        EXPECT_EQ(db.TotalChanges() != before, step.written);
    }
}

// What a failed write-back of the save file does to the save database: its content replaced
// whole (here by a copy of itself).
inline void ReplaceWithACopy(SQLite::Connection& db)
{
    SQLite::Connection copy;
    ASSERT_TRUE(copy.Open(":memory:"));
    ASSERT_TRUE(copy.BackupFrom(db));
    ASSERT_TRUE(db.BackupFrom(copy));
}

}  // namespace TestSupport
