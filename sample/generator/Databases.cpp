// The shipped databases: gamedata.qved and savedata.qved in the program's folder, built from the
// schemas in sample/schema/ and the rows in sample/content/database/, plus their scrambled forms
// gd.dat and sd.dat (every byte complemented).

#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "Generator.h"

namespace {

// Builds the two SQLite databases from SQL scripts, then writes byte-complemented copies of them.
// The step collects each database's scripts: the schema, the base rows, and for the game data any
// further gamedata_*.sql files. BuildDatabase replaces the target file and runs every script in
// one transaction. WriteScrambled reads a finished file back, so it must run after its database is
// built.
std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void BuildDatabase(const Sample::Game& game, const std::filesystem::path& target,
                   const std::vector<std::filesystem::path>& scripts)
{
    // Starting from a missing file means the schema's tables are created fresh rather than
    // clashing with an earlier build.
    std::filesystem::remove(target);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(target.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // A null handle here means SQLite could not even allocate the connection.
        const std::string message = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw std::runtime_error("cannot create " + target.string() + ": " + message);
    }
    // One transaction around all scripts: if any statement fails, closing without COMMIT discards
    // everything. The newline after each script stops a trailing line comment from swallowing the
    // next script.
    std::string sql = "BEGIN;";
    for (const auto& script : scripts) sql += ReadText(script) + "\n";
    sql += "COMMIT;";
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error != nullptr ? error : "unknown error";
        sqlite3_free(error);
        sqlite3_close(db);
        throw std::runtime_error("building " + target.string() + ": " + message);
    }
    sqlite3_close(db);
}

void WriteScrambled(const Sample::Game& game, const std::filesystem::path& plain, const std::filesystem::path& target)
{
    std::string bytes = ReadText(plain);
    // Complementing is its own inverse, e.g. 0x53 becomes 0xAC and back.
    for (char& c : bytes) c = static_cast<char>(~static_cast<unsigned char>(c));
    game.WriteFile(target, bytes);
}

}  // namespace

SAMPLE_STEP(20, "databases")
{
    const auto schema = Sample::Game::SourceFolder() / "schema";
    const auto rows = Sample::Game::SourceFolder() / "content" / "database";
    const auto system = game.ProgramFolder();
    // The game's rows, then the rows each part of the sample adds in files of its own
    // (gamedata_extras_rows.sql, gamedata_story.sql, ...), in name order.
    std::vector<std::filesystem::path> gameRows = {schema / "gamedata.sql", rows / "gamedata_rows.sql"};
    std::vector<std::filesystem::path> partRows;
    for (const auto& entry : std::filesystem::directory_iterator(rows)) {
        const std::string name = entry.path().filename().string();
        // A prefix test: gamedata_story.sql is taken, while gamedata_rows.sql, already listed, and
        // savedata files are not.
        if (name.rfind("gamedata_", 0) == 0 && name != "gamedata_rows.sql" && entry.path().extension() == ".sql")
            partRows.push_back(entry.path());
    }
    // directory_iterator gives no fixed order, so sorting makes the scripts run in name order.
    std::sort(partRows.begin(), partRows.end());
    gameRows.insert(gameRows.end(), partRows.begin(), partRows.end());
    BuildDatabase(game, system / "gamedata.qved", gameRows);
    BuildDatabase(game, system / "savedata.qved", {schema / "savedata.sql", rows / "savedata_rows.sql"});
    WriteScrambled(game, system / "gamedata.qved", system / "gd.dat");
    WriteScrambled(game, system / "savedata.qved", system / "sd.dat");
}
