#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "sqlite/PreparedStatement.h"

struct sqlite3;

namespace SQLite {


// The length of a database file's header that says whether the file keeps a write-ahead log.
inline constexpr std::size_t LogModeHeaderBytes = 20;
// Whether a database file whose first bytes are `header` keeps a write-ahead log beside it (its
// read and write versions say WAL); false for fewer than LogModeHeaderBytes bytes.
inline bool HeaderSaysLog(const std::uint8_t* header, std::size_t bytes)
{
    return bytes >= LogModeHeaderBytes && (header[18] == 2 || header[19] == 2);
}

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
    // Opens read-write (creating like Open) a database that is data from outside, such as the
    // player's saves: no trigger or view the file holds ever runs, functions in its schema are
    // not trusted, and the schema changes only through SQL (SQLite's defensive mode). A crafted
    // file can then neither loop nor act on a read or a write. No text of more than
    // MaxDataTextBytes is taken from it (PreparedStatement::ColumnText).
    bool OpenAsData(const std::string& utf8Path);
    // Opens an existing file as data (see OpenAsData) only for reading. With `fileOnly` the file's
    // own bytes are read as they stand: neither a write-ahead log nor a rollback journal beside it
    // is looked at, and no lock is taken, so it suits only a file that no one writes meanwhile.
    bool OpenReadOnlyAsData(const std::string& utf8Path, bool fileOnly = false);
    // Opens, as data, an in-memory database that holds a copy of a whole database file's bytes.
    bool OpenImage(const std::vector<std::uint8_t>& image);

    // Closes the handle; statements still prepared are finalized first when SQLite refuses.
    void Close();
    void FinalizeAll();

    bool IsOpen() const { return db_ != nullptr; }
    // The database file, SQLite's message and the system's reason of the last statement that
    // failed on this connection (a rollback afterwards does not hide it); empty when none failed.
    const std::string& LastFailure() const { return lastFailure_; }
    // Whether that failure says the file is no database or a damaged one (not a lock, a full disk
    // or another passing condition).
    bool LastFailureIsDamage() const;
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

    // Names what this connection's database holds as a whole: a new value whenever the content is
    // replaced other than by statements (opened, closed, restored by BackupFrom), never the same
    // on two connections. A writer that skips rows it stored before notes it with them, and
    // writes them again once it changed.
    std::uint64_t ContentId() const { return contentId_; }

    long long LastInsertRowId() const;
    // Rows inserted, changed or deleted on this connection since it was opened (also those of
    // statements rolled back later).
    long long TotalChanges() const;
    // Tests make a statement fail as SQLite would: called before each statement runs (Execute and
    // Step alike); a non-zero SQLite result code is taken as that statement's result, without
    // running it. Null in the program.
    static inline std::function<int(Connection&)> statementFailureForTesting;

    // SQLite's error code and message for the connection (0 and "" while closed).
    int ErrorCode() const;
    std::string ErrorMessage() const;

private:
    friend class PreparedStatement;
    friend class Transaction;

    // A unit of writes (Transaction) that SQLite has rolled back on its own (a full disk, an I/O
    // error, no memory): every statement is refused until the unit ends, so that nothing of the
    // rest of it runs in autocommit and lands without the rows before it.
    bool UnitLost() const;
    // Whether a statement may run now; false (and `code` set) when it is refused or the test hook
    // makes it fail.
    bool MayRun(int& code);
    void NoteFailure(int code);

    bool OpenWithFlags(const char* utf8Path, int flags);
    // Switches the open connection to data only (see OpenAsData); closes it when SQLite refuses.
    bool LimitToData();
    void NoteFailure();

    sqlite3* db_ = nullptr;
    // The longest text a statement of this connection takes.
    std::size_t maxTextBytes_ = SIZE_MAX;
    std::string openError_;
    std::string lastFailure_;
    int lastFailureCode_ = 0;
    // Statements handed out and still alive; closing finalizes and detaches them, so a statement
    // object that outlives its connection never touches a freed handle.
    std::set<PreparedStatement*> statements_;
    // Units (Transaction objects) open on this connection.
    int units_ = 0;
    std::uint64_t contentId_ = NewContentId();
    static std::uint64_t NewContentId();
};

}  // namespace SQLite
