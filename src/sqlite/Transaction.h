#pragma once

#include "sqlite/Connection.h"

namespace SQLite {

// "BEGIN;" on construction; "COMMIT;" when the writer says every step completed, otherwise
// "ROLLBACK;" (also when the writer returns early or throws). Inside a transaction that a caller
// already opened (a whole save written as one unit), the same writer runs as a savepoint instead,
// so its failure undoes only its own rows and the caller decides about the rest.
// Once SQLite itself has rolled the transaction back (a full disk, an I/O error), the connection
// refuses every statement until this object ends: the rest of the writer cannot autocommit.
class Transaction {
public:
    explicit Transaction(Connection& connection)
        : connection_(connection), nested_(connection.InTransaction()),
          open_(!connection.UnitLost() &&
                (nested_ ? connection.Execute("SAVEPOINT zandrel_writer;") : connection.Begin()))
    {
        if (open_) ++connection_.units_;
    }
    ~Transaction() { Rollback(); }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool IsOpen() const { return open_; }

    bool Commit()
    {
        if (!open_) return false;
        open_ = false;
        if (connection_.Execute(nested_ ? "RELEASE zandrel_writer;" : "COMMIT;")) {
            --connection_.units_;
            return true;
        }
        Undo();
        --connection_.units_;
        return false;
    }

    void Rollback()
    {
        if (!open_) return;
        open_ = false;
        Undo();
        --connection_.units_;
    }

    // Commits when `ok`, rolls back otherwise; returns whether the rows are now stored.
    bool Finish(bool ok) { return ok ? Commit() : (Rollback(), false); }

private:
    void Undo()
    {
        // The failure that sends the unit back stays the one reported, not one of the undo's own
        // ("cannot release savepoint" while the failed statement is still in progress).
        const std::string failure = connection_.lastFailure_;
        const int code = connection_.lastFailureCode_;
        if (nested_) {
            connection_.Execute("ROLLBACK TO zandrel_writer;");
            connection_.Execute("RELEASE zandrel_writer;");
        } else {
            connection_.Rollback();
        }
        if (!failure.empty()) {
            connection_.lastFailure_ = failure;
            connection_.lastFailureCode_ = code;
        }
    }

    Connection& connection_;
    bool nested_;
    bool open_;
};

}  // namespace SQLite
