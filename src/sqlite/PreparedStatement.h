#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3_stmt;

namespace SQLite {

class Connection;

// A compiled statement; finalized by its destructor. Text is bound as UTF-16 (SQLite keeps its
// own copy) and read back as UTF-16, converted to the program's UTF-8; NULL text reads as "".
class PreparedStatement {
public:
    PreparedStatement(sqlite3_stmt* handle, Connection* owner);
    virtual ~PreparedStatement();
    PreparedStatement(const PreparedStatement&) = delete;
    PreparedStatement& operator=(const PreparedStatement&) = delete;

    sqlite3_stmt* Handle() const { return stmt_; }
    void Finalize();

    // Parameter indices count from 1, column indices from 0.
    bool BindText(int index, std::string_view utf8);
    bool BindInt(int index, int value);
    bool BindInt64(int index, std::int64_t value);
    bool BindDouble(int index, double value);

    // SQLite's result code (SQLITE_ROW, SQLITE_DONE, ...); SQLITE_MISUSE once finalized.
    int Step();
    bool StepRow();   // true while a row is available
    bool StepDone();  // true when the statement ran to completion
    bool Reset();

    bool ColumnText(int column, std::string& out) const;
    std::string ColumnText(int column) const;
    int ColumnInt(int column) const;
    std::int64_t ColumnInt64(int column) const;
    double ColumnDouble(int column) const;
    bool ColumnIsNull(int column) const;
    int ColumnCount() const;

private:
    friend class Connection;

    sqlite3_stmt* stmt_;
    // The connection that finalizes this statement if it closes first; null once detached.
    Connection* owner_;
};

}  // namespace SQLite
