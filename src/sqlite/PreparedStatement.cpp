/*
 * Wraps one compiled SQLite statement and registers it in its owning Connection's statements_ set,
 * so the connection can reach it; Finalize removes it again. Binds convert the program's UTF-8 to
 * UTF-16, and text reads convert back. Step asks the owner's MayRun before each real step, reports
 * errors through NoteFailure, and stops at the row bound set by LimitRows. Text reads are checked
 * against the smaller of the caller's bound and maxTextBytes_ before any conversion. Reset clears
 * the row counters but not the once-only log flags.
 */
#include "sqlite/PreparedStatement.h"

#include <sqlite3.h>

#include <algorithm>

#include "debug/DebugManager.h"
#include "sqlite/Connection.h"
#include "sqlite/Utf16.h"

namespace SQLite {

// A null owner is allowed: the statement is then never registered, and Step asks no connection
// whether it may run.
PreparedStatement::PreparedStatement(sqlite3_stmt* handle, Connection* owner) : stmt_(handle), owner_(owner)
{
    if (owner_ != nullptr) owner_->statements_.insert(this);
}

PreparedStatement::~PreparedStatement() { Finalize(); }

// Detaching comes first, so the owner never keeps a pointer to a finalized statement. A second
// call finds both pointers null and does nothing. Afterwards every Bind returns false, Step
// returns SQLITE_MISUSE and column reads return 0 or empty.
void PreparedStatement::Finalize()
{
    if (owner_ != nullptr) {
        owner_->statements_.erase(this);
        owner_ = nullptr;
    }
    if (stmt_ == nullptr) return;
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
}

bool PreparedStatement::BindText(int index, std::string_view utf8)
{
    if (stmt_ == nullptr) return false;
    // Malformed UTF-8 becomes U+FFFD here. The byte length passed is units times two: "aé" is 2
    // units, so 4 bytes.
    const std::u16string wide = Utf8ToUtf16(utf8);
    // SQLite copies the text (transient), so the converted buffer can go right away.
    return sqlite3_bind_text16(stmt_, index, wide.data(), static_cast<int>(wide.size() * sizeof(char16_t)),
                               SQLITE_TRANSIENT) == SQLITE_OK;
}

bool PreparedStatement::BindInt(int index, int value)
{
    return stmt_ != nullptr && sqlite3_bind_int(stmt_, index, value) == SQLITE_OK;
}

bool PreparedStatement::BindInt64(int index, std::int64_t value)
{
    return stmt_ != nullptr && sqlite3_bind_int64(stmt_, index, value) == SQLITE_OK;
}

bool PreparedStatement::BindDouble(int index, double value)
{
    return stmt_ != nullptr && sqlite3_bind_double(stmt_, index, value) == SQLITE_OK;
}

bool PreparedStatement::BindNull(int index) { return stmt_ != nullptr && sqlite3_bind_null(stmt_, index) == SQLITE_OK; }

bool PreparedStatement::BindColumnOf(int index, const PreparedStatement& source, int column)
{
    if (stmt_ == nullptr || source.stmt_ == nullptr) return false;
    sqlite3_value* value = sqlite3_column_value(source.stmt_, column);
    return value != nullptr && sqlite3_bind_value(stmt_, index, value) == SQLITE_OK;
}

// Trace with a bound of 2: the first two calls step and count rows 1 and 2. The third call sees
// rowsRead_ == 2, probes once, sets rowsLeft_ if a row came, and raises rowsRead_ to 3. Later
// calls skip the probe and answer SQLITE_DONE.
int PreparedStatement::Step()
{
    if (stmt_ == nullptr) return SQLITE_MISUSE;
    if (rowsRead_ >= rowLimit_) {
        // One step more tells whether the bound cut anything off; its row is not handed out.
        if (!rowsLeft_ && rowsRead_ == rowLimit_ && sqlite3_step(stmt_) == SQLITE_ROW) {
            rowsLeft_ = true;
            if (!toldRows_) {
                toldRows_ = true;
                // toldRows_ is not cleared by Reset, so this line appears at most once per
                // statement object.
                Debug::DebugManager::Log(what_ + ": only the first " + std::to_string(rowLimit_) + " rows are read");
            }
        }
        ++rowsRead_;
        return SQLITE_DONE;
    }
    int refused = SQLITE_OK;
    // A refusal returns the owner's code without stepping, and the row is not counted.
    if (owner_ != nullptr && !owner_->MayRun(refused)) return refused;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) ++rowsRead_;
    // SQLITE_ROW and SQLITE_DONE are not failures; any other code is reported to the owner.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE && owner_ != nullptr) owner_->NoteFailure();
    return rc;
}
bool PreparedStatement::StepRow() { return Step() == SQLITE_ROW; }
bool PreparedStatement::StepDone() { return Step() == SQLITE_DONE; }
// The counters are cleared even on a finalized statement, which then returns false.
bool PreparedStatement::Reset()
{
    rowsRead_ = 0;
    rowsLeft_ = false;
    return stmt_ != nullptr && sqlite3_reset(stmt_) == SQLITE_OK;
}

// rowsLimitForTesting only lowers the bound: rows 500 with a testing value of 10 gives 10.
// rowsRead_ is left as it is.
void PreparedStatement::LimitRows(std::size_t rows, std::string what)
{
    rowLimit_ = std::min(rows, rowLimitForTesting);
    what_ = std::move(what);
}

bool PreparedStatement::ColumnText(int column, std::string& out) const { return ColumnText(column, out, SIZE_MAX); }

// Deduplication is by bound value, so a value too long for 1024 and another too long for 65536
// each log once. The statement is named by what_, or by its SQL text when what_ is empty.
void PreparedStatement::TellTooLong(int column, std::size_t bytes, std::size_t maxBytes) const
{
    if (std::find(toldTooLong_.begin(), toldTooLong_.end(), maxBytes) != toldTooLong_.end()) return;
    toldTooLong_.push_back(maxBytes);
    const char* name = sqlite3_column_name(stmt_, column);
    const char* sql = sqlite3_sql(stmt_);
    Debug::DebugManager::Log((what_.empty() ? std::string(sql != nullptr ? sql : "") : what_) + ": a text of " +
                             std::to_string(bytes) + " bytes in " + (name != nullptr ? name : "a column") +
                             " was not read (longer than " + std::to_string(maxBytes) + " bytes)");
}

// Trace: the caller asks for 1024 and maxTextBytes_ is 65536, so the bound is 1024. A stored text
// of 2000 bytes empties out and returns false. A NULL column measures 0 bytes, and its null
// pointer yields "" and true.
bool PreparedStatement::ColumnText(int column, std::string& out, std::size_t maxBytes) const
{
    if (stmt_ == nullptr) return false;
    // Measured before it is taken: SQLite holds the value as stored, and a text past the bound
    // is never converted or copied.
    maxBytes = std::min(maxBytes, maxTextBytes_);
    const std::size_t stored = ColumnBytes(column);
    if (stored > maxBytes) {
        out.clear();
        TellTooLong(column, stored, maxBytes);
        return false;
    }
    const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(stmt_, column));
    if (text == nullptr) {
        out.clear();
        return true;
    }
    const int bytes = sqlite3_column_bytes16(stmt_, column);
    // The UTF-16 byte count halved is the number of code units.
    out = Utf16ToUtf8(std::u16string_view(text, static_cast<std::size_t>(bytes) / sizeof(char16_t)));
    return true;
}

std::string PreparedStatement::ColumnText(int column) const
{
    std::string out;
    ColumnText(column, out);
    return out;
}

std::string PreparedStatement::ColumnName(int column) const
{
    std::string out;
    ColumnName(column, out);
    return out;
}

// The value is read as UTF-8 directly, without a length check. Trace: "abé" is 61 62 C3 A9 and
// maxBytes is 3, so end is 3. text[3] is the continuation byte A9, so end backs up to 2; out is
// "ab" and the result is true.
bool PreparedStatement::ColumnTextPrefix(int column, std::string& out, std::size_t maxBytes) const
{
    out.clear();
    if (stmt_ == nullptr) return false;
    const auto* text = static_cast<const unsigned char*>(sqlite3_column_text(stmt_, column));
    const auto bytes = static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column));
    // A NULL value returns false with out empty: nothing was cut.
    if (text == nullptr) return false;
    std::size_t end = std::min(bytes, maxBytes);
    // Not inside a character: back to the lead byte of one that does not fit whole.
    if (end < bytes) {
        while (end > 0 && (text[end] & 0xC0) == 0x80) --end;
    }
    // The same conversion a whole text goes through.
    out = Utf16ToUtf8(Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(text), end)));
    return end < bytes;
}

int PreparedStatement::ColumnInt(int column) const { return stmt_ != nullptr ? sqlite3_column_int(stmt_, column) : 0; }

std::int64_t PreparedStatement::ColumnInt64(int column) const
{
    return stmt_ != nullptr ? sqlite3_column_int64(stmt_, column) : 0;
}

double PreparedStatement::ColumnDouble(int column) const
{
    return stmt_ != nullptr ? sqlite3_column_double(stmt_, column) : 0.0;
}

// A finalized statement reads every column as NULL.
bool PreparedStatement::ColumnIsNull(int column) const
{
    return stmt_ == nullptr || sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

// This is 0 for a NULL column and on a finalized statement.
std::size_t PreparedStatement::ColumnBytes(int column) const
{
    return stmt_ != nullptr ? static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)) : 0;
}

int PreparedStatement::ColumnCount() const { return stmt_ != nullptr ? sqlite3_column_count(stmt_) : 0; }

}  // namespace SQLite
