#pragma once

// A database of the running engine crafted by the input, for the targets that read one. The
// input's first byte chooses how the rest makes it:
//   even: rows in the shipped schema, a value of the input's choosing in each column (none,
//         integers, reals, texts from a dictionary of the names the databases hold, raw bytes).
//         A save slot's old rows go first and a plain play-data row comes in before them; the
//         game database gets its rows added to a copy of the shipped one.
//   odd:  the whole database file, as bytes.
// The crafted database stands in for the engine's own while the object lives, opened as the
// engine opens its own; the engine's own is back (as it was, for the game database; without the
// slot's old rows, for a save) after it.

#include <cstddef>
#include <cstdint>
#include <string>

namespace Fuzz {

class CraftedDatabase {
public:
    // The rows of save slot `slot` in the save database.
    static CraftedDatabase SaveSlot(const std::uint8_t* data, std::size_t size, int slot);
    // The game database.
    static CraftedDatabase GameDatabase(const std::uint8_t* data, std::size_t size);

    CraftedDatabase(CraftedDatabase&& other) noexcept;
    ~CraftedDatabase();
    CraftedDatabase(const CraftedDatabase&) = delete;
    CraftedDatabase& operator=(const CraftedDatabase&) = delete;
    CraftedDatabase& operator=(CraftedDatabase&&) = delete;

    // False when the input made nothing to read.
    bool Made() const { return made_; }

    // How many statements on a crafted database ran away (a million steps of SQLite's machine,
    // far beyond any of the engine's) and were ended: a hang the engine must never have.
    static int RunAways();

private:
    CraftedDatabase() = default;

    bool made_ = false;
    bool game_ = false;
    std::string swappedFrom_;  // the engine's file while a crafted one stands in
};

}  // namespace Fuzz
