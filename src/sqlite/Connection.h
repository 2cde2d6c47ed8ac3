#pragma once

#include <memory>
#include <set>
#include <string>

#include "sqlite/PreparedStatement.h"

struct sqlite3;

namespace SQLite {


// One SQLite database handle. Text crosses the boundary as UTF-16 (see PreparedStatement);
// integers, stepping and resetting are done on the statement.
class Connection {
public:
    Connection() = default;
    virtual ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens read-write, creating the file when missing. On failure SQLite's message goes to the
    // debug log, the connection stays closed and OpenError says why.
    bool Open(const char* utf8Path);
    bool Open(const std::string& utf8Path) { return Open(utf8Path.c_str()); }
    // Opens an existing file read-only; never creates one.
    bool OpenReadOnly(const std::string& utf8Path);

    // Closes the handle; statements still prepared are finalized first when SQLite refuses.
    void Close();
    void FinalizeAll();

    bool IsOpen() const { return db_ != nullptr; }
    // The database file, SQLite's message and the system's reason of the last statement that
    // failed on this connection (a rollback afterwards does not hide it); empty when none failed.
    const std::string& LastFailure() const { return lastFailure_; }
    // Why the last open failed: SQLite's message and the system's reason; empty after a success.
    const std::string& OpenError() const { return openError_; }
    sqlite3* Handle() const { return db_; }
    // Open, but only for reading (SQLite falls back to it for a file it may not write).
    bool IsReadOnly() const;

    // Runs one statement without results ("BEGIN;" and the like); false when closed or failed.
    bool Execute(const char* sql);
    bool Begin() { return Execute("BEGIN;"); }
    // Whether a transaction is open on the connection.
    bool InTransaction() const;
    bool Commit() { return Execute("COMMIT;"); }
    bool Rollback() { return Execute("ROLLBACK;"); }

    // A compiled statement owned by the caller, or null when closed or the text does not compile.
    std::unique_ptr<PreparedStatement> Prepare(const char* sql);
    std::unique_ptr<PreparedStatement> Prepare(const std::string& sql) { return Prepare(sql.c_str()); }

    // Copies every page of `source`'s "main" database into this connection's "main" in one step
    // (SQLite's online backup). True when this connection then reports no error.
    bool BackupFrom(Connection& source);

    long long LastInsertRowId() const;
    // SQLite's error code and message for the connection (0 and "" while closed).
    int ErrorCode() const;
    std::string ErrorMessage() const;

private:
    friend class PreparedStatement;

    bool OpenWithFlags(const char* utf8Path, int flags);
    void NoteFailure();

    sqlite3* db_ = nullptr;
    std::string openError_;
    std::string lastFailure_;
    // Statements handed out and still alive; closing finalizes and detaches them, so a statement
    // object that outlives its connection never touches a freed handle.
    std::set<PreparedStatement*> statements_;
};

}  // namespace SQLite
