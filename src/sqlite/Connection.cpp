/*
 * Wraps one SQLite handle. Every open mode goes through OpenWithFlags, and the data modes then
 * call LimitToData, which switches off triggers and views and caps value length. Execute and
 * prepared statements are gated by MayRun and record failures through NoteFailure. Prepare hands
 * out statements that copy the connection's text cap. Close finalizes leftover statements when
 * SQLite refuses, and the content id is renewed on open, close, image load and backup.
 */
#include "sqlite/Connection.h"

#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "debug/DebugManager.h"
#include "platform/fs/FileSystem.h"
#include "sqlite/PreparedStatement.h"

namespace SQLite {

Connection::~Connection() { Close(); }

std::uint64_t Connection::NewContentId()
{
    // One counter shared by all connections and threads, so ids are unique in the process; the
    // pre-increment makes the first id 1, so 0 is never handed out.
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

bool Connection::OpenWithFlags(const char* utf8Path, int flags)
{
    if (utf8Path == nullptr) return false;
    // Releases any previous handle first, so a reopened connection never keeps the old database.
    Close();
    // Resets the cap that an earlier LimitToData may have lowered; a plain open takes text of any
    // length.
    maxTextBytes_ = SIZE_MAX;
    openError_.clear();
    lastFailure_.clear();
    lastFailureCode_ = 0;
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(utf8Path, &db, flags, nullptr);
    if (rc == SQLITE_OK) {
        db_ = db;
        contentId_ = NewContentId();
        return true;
    }
    // SQLite may return a handle even on failure, and its message is the specific one; without a
    // handle only the code's generic text is left.
    openError_ = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    const int systemError = db != nullptr ? sqlite3_system_errno(db) : 0;
    if (systemError != 0) openError_ += std::string(" (") + std::strerror(systemError) + ")";
    Debug::DebugManager::Log(openError_);
    // The handle of a failed open is no database: released at once, so the connection reads as
    // closed and callers take their fallback.
    sqlite3_close(db);
    return false;
}

bool Connection::Open(const char* utf8Path)
{
    return OpenWithFlags(utf8Path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

bool Connection::OpenReadOnly(const std::string& utf8Path)
{
    return OpenWithFlags(utf8Path.c_str(), SQLITE_OPEN_READONLY);
}

bool Connection::LimitToData()
{
    const struct {
        int option;
        int value;
    } settings[] = {{SQLITE_DBCONFIG_ENABLE_TRIGGER, 0},
                    {SQLITE_DBCONFIG_ENABLE_VIEW, 0},
                    {SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
                    {SQLITE_DBCONFIG_DEFENSIVE, 1}};
    for (const auto& setting : settings) {
        // Each option is set and read back: if the library rejects it or reports another value,
        // the whole connection is refused and closed.
        int now = -1;
        if (sqlite3_db_config(db_, setting.option, setting.value, &now) != SQLITE_OK || now != setting.value) {
            openError_ = "the database cannot be limited to its data";
            Debug::DebugManager::Log(openError_);
            Close();
            return false;
        }
    }
    // SQLite's own length limit caps every string or blob it builds, while maxTextBytes_ is the
    // separate cap copied into later statements.
    sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, MaxDataValueBytes);
    maxTextBytes_ = MaxDataTextBytes;
    return true;
}

bool Connection::OpenAsData(const std::string& utf8Path)
{
    return OpenWithFlags(utf8Path.c_str(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) && LimitToData();
}

bool Connection::OpenReadOnlyAsData(const std::string& utf8Path, bool fileOnly)
{
    // The plain path is taken literally, without the URI flag.
    if (!fileOnly) return OpenWithFlags(utf8Path.c_str(), SQLITE_OPEN_READONLY) && LimitToData();
    // As a URI: the characters that end a URI's path are written escaped.
    std::string uri = "file:";
    // Escapes the characters that would end the path, so "saves/a#1.db" becomes
    // "file:saves/a%231.db?immutable=1"; the buffer of 4 holds '%', two hex digits and the
    // terminator.
    for (const char c : utf8Path) {
        if (c == '%' || c == '?' || c == '#') {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            uri += escaped;
        } else {
            uri += c;
        }
    }
    uri += "?immutable=1";
    return OpenWithFlags(uri.c_str(), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI) && LimitToData();
}

bool Connection::OpenImage(const std::vector<std::uint8_t>& image)
{
    // An empty image is refused before anything opens; OpenAsData gives a fresh in-memory database
    // that is already limited to data.
    if (image.empty() || !OpenAsData(":memory:")) return false;
    // The buffer comes from SQLite's allocator because the close-on-free flag makes SQLite release
    // it with sqlite3_free; the caller's vector is left untouched.
    auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(image.size()));
    if (copy == nullptr) {
        openError_ = sqlite3_errstr(SQLITE_NOMEM);
        Close();
        return false;
    }
    std::memcpy(copy, image.data(), image.size());
    // A file left in WAL mode says so in its header; in memory its pages read as a rollback
    // journal file's.
    if (HeaderSaysLog(image.data(), image.size())) copy[18] = copy[19] = 1;
    const auto size = static_cast<sqlite3_int64>(image.size());
    contentId_ = NewContentId();
    // The image size serves both as the database size and as the buffer size; the resizeable flag
    // lets SQLite grow the buffer when writes need more pages.
    const int rc = sqlite3_deserialize(db_, "main", copy, size, size,
                                       SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE);
    if (rc != SQLITE_OK) {
        openError_ = sqlite3_errstr(rc);
        Close();
        return false;
    }
    return true;
}

void Connection::FinalizeAll()
{
    if (db_ == nullptr) return;
    // Detaches the wrapper objects first, so a wrapper destroyed later finds no handle and does
    // not finalize twice.
    for (PreparedStatement* statement : statements_) {
        statement->owner_ = nullptr;
        statement->stmt_ = nullptr;
    }
    statements_.clear();
    sqlite3_stmt* stmt = sqlite3_next_stmt(db_, nullptr);
    while (stmt != nullptr) {
        // Takes the next statement before finalizing the current one, because finalizing frees it.
        sqlite3_stmt* next = sqlite3_next_stmt(db_, stmt);
        if (sqlite3_finalize(stmt) != SQLITE_OK) Debug::DebugManager::Log("sqlite3 statement finalize error");
        stmt = next;
    }
}

void Connection::Close()
{
    if (db_ == nullptr) return;
    // SQLite answers SQLITE_BUSY and keeps the handle open while statements remain, so they are
    // finalized and the close is tried again; db_ is cleared either way.
    if (sqlite3_close(db_) == SQLITE_BUSY) {
        FinalizeAll();
        sqlite3_close(db_);
    }
    db_ = nullptr;
    // A new id also marks the closed state, so a writer comparing ids never takes it for the
    // earlier content.
    contentId_ = NewContentId();
}

bool Connection::Execute(const char* sql)
{
    if (db_ == nullptr || sql == nullptr) return false;
    int code = SQLITE_OK;
    // MayRun records a failure from the test hook itself, so its code is not needed here.
    if (!MayRun(code)) return false;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    NoteFailure();
    return false;
}

// units_ counts open Transaction objects; autocommit back on while one is open means SQLite ended
// the transaction itself.
bool Connection::UnitLost() const { return units_ > 0 && db_ != nullptr && sqlite3_get_autocommit(db_) != 0; }

bool Connection::MayRun(int& code)
{
    // Refused quietly: the failure that made SQLite roll back stays the one reported.
    if (UnitLost()) {
        // SQLITE_ABORT tells callers the statement did not run, and no new failure is recorded.
        code = SQLITE_ABORT;
        return false;
    }
    if (statementFailureForTesting) {
        // A hook result is recorded like a real failure, with the code's generic text.
        code = statementFailureForTesting(*this);
        if (code != SQLITE_OK) {
            NoteFailure(code);
            return false;
        }
    }
    return true;
}

void Connection::NoteFailure()
{
    if (db_ == nullptr) return;
    const char* file = sqlite3_db_filename(db_, "main");
    // An in-memory database has an empty or null file name, so it is reported as ":memory:".
    const bool onDisk = file != nullptr && file[0] != '\0';
    lastFailure_ = std::string(onDisk ? file : ":memory:") + ": " + sqlite3_errmsg(db_);
    lastFailureCode_ = sqlite3_errcode(db_);
    // A side file (the journal) that could not be made in a folder this process may not write:
    // SQLite says the database is read only, or that it could not open a file with the reason
    // of its later look for it ("No such file or directory"). The folder says why.
    const bool folderRefused = sqlite3_extended_errcode(db_) == SQLITE_READONLY_DIRECTORY || lastFailureCode_ == SQLITE_CANTOPEN;
    if (onDisk && folderRefused) {
        const std::string path = file;
        const std::size_t slash = path.rfind('/');
        // Examples: "/saves/sd.db" gives "/saves", "/sd.db" gives "/", and "sd.db" gives ".".
        const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        if (!Platform::Fs::CanWrite(folder)) {
            lastFailure_ += " (the folder " + folder + " cannot be written: " + Platform::Fs::LastErrorText() + ")";
            // The folder's reason replaces the system error number, which would describe SQLite's
            // later lookup.
            return;
        }
    }
    // SQLite notes the system's reason only for a file it could not open, read or write, and
    // keeps it until the next such failure: any other failure would carry a stale one.
    if (lastFailureCode_ != SQLITE_CANTOPEN && lastFailureCode_ != SQLITE_IOERR) return;
    const int systemError = sqlite3_system_errno(db_);
    if (systemError != 0) lastFailure_ += std::string(" (") + std::strerror(systemError) + ")";
}

void Connection::NoteFailure(int code)
{
    if (db_ == nullptr) return;
    const char* file = sqlite3_db_filename(db_, "main");
    // Uses the code's generic text because the statement never ran, so the handle's message would
    // belong to an earlier call.
    lastFailure_ = std::string(file != nullptr && file[0] != '\0' ? file : ":memory:") + ": " + sqlite3_errstr(code);
    lastFailureCode_ = code;
}

bool Connection::LastFailureIsDamage() const
{
    // Masks off the extended bits, so an extended code such as SQLITE_CORRUPT_VTAB still counts as
    // SQLITE_CORRUPT.
    const int primary = lastFailureCode_ & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// sqlite3_db_readonly gives -1 for an unknown schema name, so only an exact 1 counts.
bool Connection::IsReadOnly() const { return db_ != nullptr && sqlite3_db_readonly(db_, "main") == 1; }

bool Connection::InTransaction() const { return db_ != nullptr && sqlite3_get_autocommit(db_) == 0; }

std::unique_ptr<PreparedStatement> Connection::Prepare(const char* sql)
{
    if (db_ == nullptr || sql == nullptr) return nullptr;
    sqlite3_stmt* stmt = nullptr;
    // A text holding only blanks or comments compiles to a null statement with SQLITE_OK, and it
    // is refused here as well.
    if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK || stmt == nullptr) {
        NoteFailure();
        sqlite3_finalize(stmt);
        return nullptr;
    }
    auto statement = std::make_unique<PreparedStatement>(stmt, this);
    // The cap is copied when the statement is prepared; a later change on the connection does not
    // reach the statement.
    statement->maxTextBytes_ = maxTextBytes_;
    return statement;
}

bool Connection::BackupFrom(Connection& source)
{
    if (db_ == nullptr || source.db_ == nullptr) return false;
    // Renewed before copying, because the pages are replaced even when the copy stops partway.
    contentId_ = NewContentId();
    if (sqlite3_backup* backup = sqlite3_backup_init(db_, "main", source.db_, "main")) {
        // A step of -1 copies every remaining page at once.
        sqlite3_backup_step(backup, -1);
        sqlite3_backup_finish(backup);
    }
    // sqlite3_backup_finish leaves its result as the destination's error code, so this check also
    // covers a failed step or init.
    return sqlite3_errcode(db_) == SQLITE_OK;
}

long long Connection::LastInsertRowId() const
{
    // Returns 0 while closed, the same value SQLite gives when nothing has been inserted.
    return db_ != nullptr ? sqlite3_last_insert_rowid(db_) : 0;
}

long long Connection::TotalChanges() const { return db_ != nullptr ? sqlite3_total_changes64(db_) : 0; }

int Connection::ErrorCode() const { return db_ != nullptr ? sqlite3_errcode(db_) : 0; }

std::string Connection::ErrorMessage() const { return db_ != nullptr ? sqlite3_errmsg(db_) : ""; }

}  // namespace SQLite
