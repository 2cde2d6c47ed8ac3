#pragma once

#include "sqlite/Connection.h"

namespace SQLite {

// "BEGIN;" on construction; "COMMIT;" when the writer says every step completed, otherwise
// "ROLLBACK;" (also when the writer returns early or throws).
class Transaction {
public:
    explicit Transaction(Connection& connection) : connection_(connection), open_(connection.Begin()) {}
    ~Transaction()
    {
        if (open_) connection_.Rollback();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool IsOpen() const { return open_; }

    bool Commit()
    {
        if (!open_) return false;
        open_ = false;
        if (connection_.Commit()) return true;
        connection_.Rollback();
        return false;
    }

    void Rollback()
    {
        if (!open_) return;
        open_ = false;
        connection_.Rollback();
    }

    // Commits when `ok`, rolls back otherwise; returns whether the rows are now stored.
    bool Finish(bool ok) { return ok ? Commit() : (Rollback(), false); }

private:
    Connection& connection_;
    bool open_;
};

}  // namespace SQLite
