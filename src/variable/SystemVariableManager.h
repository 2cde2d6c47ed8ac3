#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "sqlite/Connection.h"
#include "utility/Singleton.h"
#include "variable/VariableCollector.h"

namespace Variable {

// The most rows of the save database's systemvariable read at start-up. A game's unlock flags
// (terms, pictures, memories, endings) are a few thousand in the largest: a table longer than
// this is no game's, and the rest of it is not read.
inline constexpr std::size_t MaxSystemVariables = 32768;

// Named integers that outlive every play and every save slot (unlocked terms, seen pictures,
// reached memories). Kept in the save database's systemvariable table; the first run takes the
// set and its start values from the game database.
class SystemVariableManager : public Utility::Singleton<SystemVariableManager>, public VariableCollector<int> {
public:
    SystemVariableManager() = default;
    ~SystemVariableManager() override = default;

    bool Exists(std::string_view name) const { return VariableCollector<int>::Exists(name); }
    bool IsUndefined(std::string_view name) const { return !Exists(name); }

    // The start set: the game database's systemvariable rows, then every term, event-picture and
    // memory flag name at 0 (names already present keep their values). False when any of it could
    // not be read.
    bool Initialize(SQLite::Connection& gameDb);
    // Reads the start set from the game database and writes it into a new save database, in one
    // transaction; false when either could not be done whole. The first run's unit calls it.
    static bool WriteStartSet(SQLite::Connection& gameDb, SQLite::Connection& saveDb);
    // Replaces the table's rows by the current variables, in one transaction; nothing is written
    // while they are as last read or written. Refused (false, logged) while the variables are not
    // what the tables hold: after a read that failed or stopped part way, writing them back would
    // lose the player's unlocks.
    bool Serialize(SQLite::Connection& saveDb);
    // False (and logged) when the table could not be read whole; its first MaxSystemVariables
    // rows are the whole of it.
    bool Deserialize(SQLite::Connection& saveDb);
    bool DeleteAll(SQLite::Connection& saveDb);
    // Whether the current variables came from complete reads (true before any read).
    bool IsComplete() const { return complete_; }

    void AddTipsVariables(SQLite::Connection& gameDb);
    void AddEventGraphicVariables(SQLite::Connection& gameDb);
    void AddSubScenarioVariables(SQLite::Connection& gameDb);

private:
    bool complete_ = true;
    // The save database (its ContentId) that last read or took the variables, and Revision()
    // then.
    struct Stored {
        std::uint64_t content;
        std::uint64_t revision;
        bool operator==(const Stored&) const = default;
    };
    std::optional<Stored> stored_;
};

}  // namespace Variable
