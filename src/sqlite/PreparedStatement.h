#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3_stmt;

namespace SQLite {

class Connection;

// A name read from a database: a script, a sound, an object, an animation, a variable, the
// player's names. The longest a game gives is a resource path, which in Japanese stays under
// 800 bytes.
inline constexpr std::size_t MaxNameBytes = 1024;
// Any other text read from a database that is data from outside (Connection::OpenAsData): the
// longest a save holds is a delayed command's attributes, one script line of a few kilobytes.
inline constexpr std::size_t MaxDataTextBytes = 64 * 1024;
// The largest value SQLite itself loads from such a database (SQLITE_LIMIT_LENGTH): a step loads
// the values of its row before any bound above can look at them. A longer value fails the read
// ("string or blob too big"), which its reader takes as a table it could not read.
inline constexpr int MaxDataValueBytes = 128 << 20;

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
    bool BindNull(int index);
    // The value of `source`'s column in its current row, of whatever type it holds (NULL too).
    bool BindColumnOf(int index, const PreparedStatement& source, int column);

    // SQLite's result code (SQLITE_ROW, SQLITE_DONE, ...); SQLITE_MISUSE once finalized.
    int Step();
    bool StepRow();   // true while a row is available
    bool StepDone();  // true when the statement ran to completion
    bool Reset();

    // A text column, converted to UTF-8. A value longer than `maxBytes` (its UTF-8 bytes; on a
    // connection opened as data, MaxDataTextBytes at most) is not taken: `out` is emptied and
    // false returned, and the first such value of the statement is logged (once per bound).
    bool ColumnText(int column, std::string& out) const;
    bool ColumnText(int column, std::string& out, std::size_t maxBytes) const;
    std::string ColumnText(int column) const;
    // A name: a text of MaxNameBytes at most.
    bool ColumnName(int column, std::string& out) const { return ColumnText(column, out, MaxNameBytes); }
    std::string ColumnName(int column) const;
    // The text's first `maxBytes` bytes at most, cut before a character that does not fit; true
    // when it was cut. Only for a text that is cut anyway once read (the player's names).
    bool ColumnTextPrefix(int column, std::string& out, std::size_t maxBytes) const;
    int ColumnInt(int column) const;
    std::int64_t ColumnInt64(int column) const;
    double ColumnDouble(int column) const;
    bool ColumnIsNull(int column) const;
    int ColumnCount() const;
    // The bytes of a text or blob column as stored (a text's in UTF-8), without taking it.
    std::size_t ColumnBytes(int column) const;

    // A read of at most `rows` rows: Step answers SQLITE_DONE after them. When more rows were
    // there, the first read that stops at the bound logs "<what>: only the first <rows> rows are
    // read". `what` also names the statement in the line of a text not taken.
    void LimitRows(std::size_t rows, std::string what);
    // Whether the read stopped at the bound with rows left (until the next Reset).
    bool RowsLeftUnread() const { return rowsLeft_; }
    // Tests lower every bound set with LimitRows to this (no lower bound in the program).
    static inline std::size_t rowLimitForTesting = SIZE_MAX;

private:
    friend class Connection;

    // Logs the first value of this statement that was too long for a bound.
    void TellTooLong(int column, std::size_t bytes, std::size_t maxBytes) const;

    sqlite3_stmt* stmt_;
    // The connection that finalizes this statement if it closes first; null once detached.
    Connection* owner_;
    // The longest text any column read takes (the connection's bound when it was prepared).
    std::size_t maxTextBytes_ = SIZE_MAX;
    std::size_t rowLimit_ = SIZE_MAX;
    std::size_t rowsRead_ = 0;
    bool rowsLeft_ = false;
    bool toldRows_ = false;
    // The bounds a value of this statement was found too long for, each logged once.
    mutable std::vector<std::size_t> toldTooLong_;
    std::string what_;
};

}  // namespace SQLite
