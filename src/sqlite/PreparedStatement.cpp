#include "sqlite/PreparedStatement.h"

#include <sqlite3.h>

#include "sqlite/Connection.h"
#include "sqlite/Utf16.h"

namespace SQLite {

PreparedStatement::PreparedStatement(sqlite3_stmt* handle, Connection* owner) : stmt_(handle), owner_(owner)
{
    if (owner_ != nullptr) owner_->statements_.insert(this);
}

PreparedStatement::~PreparedStatement() { Finalize(); }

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

int PreparedStatement::Step()
{
    if (stmt_ == nullptr) return SQLITE_MISUSE;
    int refused = SQLITE_OK;
    if (owner_ != nullptr && !owner_->MayRun(refused)) return refused;
    const int rc = sqlite3_step(stmt_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE && owner_ != nullptr) owner_->NoteFailure();
    return rc;
}
bool PreparedStatement::StepRow() { return Step() == SQLITE_ROW; }
bool PreparedStatement::StepDone() { return Step() == SQLITE_DONE; }
bool PreparedStatement::Reset() { return stmt_ != nullptr && sqlite3_reset(stmt_) == SQLITE_OK; }

bool PreparedStatement::ColumnText(int column, std::string& out) const
{
    if (stmt_ == nullptr) return false;
    const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(stmt_, column));
    if (text == nullptr) {
        out.clear();
        return true;
    }
    const int bytes = sqlite3_column_bytes16(stmt_, column);
    out = Utf16ToUtf8(std::u16string_view(text, static_cast<std::size_t>(bytes) / sizeof(char16_t)));
    return true;
}

std::string PreparedStatement::ColumnText(int column) const
{
    std::string out;
    ColumnText(column, out);
    return out;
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

bool PreparedStatement::ColumnIsNull(int column) const
{
    return stmt_ == nullptr || sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

int PreparedStatement::ColumnCount() const { return stmt_ != nullptr ? sqlite3_column_count(stmt_) : 0; }

}  // namespace SQLite
