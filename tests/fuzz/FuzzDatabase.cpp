#include "FuzzDatabase.h"

#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>
#include <vector>

#include "FuzzEngine.h"
#include "io/DataBaseManager.h"

namespace Fuzz {
namespace {

// Each of these holds rows keyed to a save slot: playdata by its id, the rest by playdata_id, as
// the DELETE in SaveSlot relies on.
constexpr const char* SlotTables[] = {"playdata",  "playvariable", "objectdata", "accessorydata",
                                      "animationdata", "sounddata", "effectdata", "waitingcommand"};

// Texts the databases hold, and a few that none should.
constexpr const char* Dictionary[] = {
    "", "stage", "grammar", "start", "effects", "story_sea", "character", "accessory", "background", "eventimage",
    "sakura", "kaede", "sea", "room.png", "sky.png", "se01", "BGM01", "a0001", "背景下", "背景上", "立ち絵左",
    "立ち絵右", "立ち絵中", "表情１", "表情２", "照れ", "雨", "背景フェード", "黒い霧", "シルエット", "背景ランプ",
    "場面転換", "場面転換開始", "場面転換終了", "画面振動", "set", "clear", "effect", "se", "bgm", "move", "value",
    "jump", "camera", "[name=ルート],[value=+1],", "[object=sakura],[position=立ち絵左],", "[name=se01],[time=10],",
    "ルート", "%name%", "%family%", "＠", "<pb>", "..", "../stage", "/etc/passwd", "a\\b", "202401010000",
    "99999999999999", "-1", "1e308", "斜め", "村人", "out", "in", "ev01.png", "UI", "Good", "a;b;;c", "achieve_first_choice", "achievement01", "memory01",
};

// The input read front to back; past its end every read is zero.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool AtEnd() const { return at_ >= size_; }
    // Past the end it returns 0 without advancing, so a short input still finishes every value it
    // has begun.
    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint64_t Bytes(int count)
    {
        std::uint64_t value = 0;
        // Big-endian: with bytes 01 02 and count 2 the result is 0x0102; missing bytes read as 0.
        for (int i = 0; i < count; ++i) value = value << 8 | Byte();
        return value;
    }
    std::string Text(std::size_t length)
    {
        // Clamps the length to what is left, e.g. 10 bytes left and a length of 200 gives a
        // 10-byte text.
        length = std::min(length, size_ - std::min(at_, size_));
        std::string text(reinterpret_cast<const char*>(data_ + at_), length);
        at_ += length;
        return text;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Errors are ignored; a failed statement just leaves the database as it was.
void Exec(sqlite3* db, const std::string& sql) { sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }

// Column `column` of each result row as text, with NULL as an empty string; a query that fails to
// prepare gives an empty list.
std::vector<std::string> Texts(sqlite3* db, const std::string& sql, int column)
{
    std::vector<std::string> texts;
    sqlite3_stmt* query = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &query, nullptr) == SQLITE_OK) {
        while (sqlite3_step(query) == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(query, column);
            texts.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "");
        }
    }
    sqlite3_finalize(query);
    return texts;
}

// The cache lives for the whole process and is keyed only by table name; column 1 of table_info is
// the column's name.
std::vector<std::string> Columns(sqlite3* db, const std::string& table)
{
    static std::map<std::string, std::vector<std::string>> known;
    auto found = known.find(table);
    if (found != known.end()) return found->second;
    return known[table] = Texts(db, "PRAGMA table_info(\"" + table + "\")", 1);
}

// One value of the input into parameter `index`.
void BindValue(sqlite3_stmt* insert, int index, Reader& in)
{
    // The selector byte picks one of eight kinds: 5 and 6 share the dictionary, 7 takes raw bytes.
    // A single byte 0xFF binds -1, and case 4 reuses 8 bytes as a double's bits, so NaN and
    // infinities occur.
    switch (in.Byte() % 8) {
    case 0: sqlite3_bind_null(insert, index); break;
    case 1: sqlite3_bind_int(insert, index, static_cast<std::int8_t>(in.Byte())); break;
    case 2: sqlite3_bind_int(insert, index, static_cast<std::int32_t>(in.Bytes(4))); break;
    case 3: sqlite3_bind_int64(insert, index, static_cast<std::int64_t>(in.Bytes(8))); break;
    case 4: {
        const std::uint64_t bits = in.Bytes(8);
        double real = 0;
        std::memcpy(&real, &bits, sizeof real);
        sqlite3_bind_double(insert, index, real);
        break;
    }
    case 5:
    case 6: {
        // Taken modulo the table's size, so any byte names an entry.
        const char* text = Dictionary[in.Byte() % std::size(Dictionary)];
        sqlite3_bind_text(insert, index, text, -1, SQLITE_TRANSIENT);
        break;
    }
    default: {
        // Any bytes, as long as the input says (a long text made by doubling a short one).
        const std::string piece = in.Text(in.Byte());
        std::string text = piece;
        // Up to seven doublings: a 255-byte piece doubled 7 times is 32640 bytes. An empty piece
        // stays empty.
        for (int times = in.Byte() % 8; times > 0 && !piece.empty(); --times) text += text;
        sqlite3_bind_text(insert, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

// Rows into the tables, one table picked by the input for each; a column named `slotColumn` (or
// playdata's id) holds `slot` when it is 0 or more.
void InsertRows(sqlite3* db, const std::vector<std::string>& tables, int slot, Reader& in)
{
    if (tables.empty()) return;
    // At most 512 rows, fewer when the input runs out first.
    for (int rows = 0; rows < 512 && !in.AtEnd(); ++rows) {
        const std::string& table = tables[in.Byte() % tables.size()];
        const std::vector<std::string> columns = Columns(db, table);
        // A table that has no columns is skipped; its selector byte stays consumed.
        if (columns.empty()) continue;
        // REPLACE makes a row with an existing key overwrite the old one rather than fail. There
        // is one placeholder per column, e.g. three columns give "VALUES (?,?,?)".
        std::string sql = "INSERT OR REPLACE INTO \"" + table + "\" VALUES (";
        for (std::size_t i = 0; i < columns.size(); ++i) sql += i == 0 ? "?" : ",?";
        sql += ")";
        sqlite3_stmt* insert = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr) != SQLITE_OK) {
            sqlite3_finalize(insert);
            continue;
        }
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const int index = static_cast<int>(i) + 1;
            // The slot's value is bound without reading input, so the bytes go to the other
            // columns.
            if (slot >= 0 && (columns[i] == "playdata_id" || (table == "playdata" && columns[i] == "id"))) {
                sqlite3_bind_int(insert, index, slot);
            } else {
                BindValue(insert, index, in);
            }
        }
        // The step's result is ignored: a row that breaks a constraint is just not written.
        sqlite3_step(insert);
        sqlite3_finalize(insert);
    }
}

// The old file is removed first so an earlier run's bytes never carry over; any error in removing
// it is ignored.
std::filesystem::path CraftedFile(const char* name)
{
    const std::filesystem::path file = Engine::Use()->GameFolder().parent_path() / "tmp" / name;
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    return file;
}

// Counts across the whole process, over every crafted database.
int runAways = 0;

// Ends a statement of the crafted database that runs away, and counts it.
void WatchForRunAways(SQLite::Connection& connection)
{
    // The handler is a capture-less lambda, so its counter has to be static. It is reset for each
    // crafted database, but it keeps counting across statements until it trips.
    static int thousandSteps = 0;
    thousandSteps = 0;
    // Called every 1000 machine steps. After 1000 calls, about a million steps, it returns 1,
    // which interrupts the statement; the counter then starts over.
    sqlite3_progress_handler(connection.Handle(), 1000, [](void*) {
        if (++thousandSteps <= 1000) return 0;
        ++runAways;
        thousandSteps = 0;
        return 1;
    }, nullptr);
}

// The file the connection has open, or empty.
std::string FileOf(SQLite::Connection& connection)
{
    // Empty when the connection is closed or has no file behind it.
    const char* name = connection.IsOpen() ? sqlite3_db_filename(connection.Handle(), "main") : nullptr;
    return name != nullptr ? name : "";
}

}  // namespace

// The moved-from object is left with no file to restore, so only one destructor reopens the
// engine's database.
CraftedDatabase::CraftedDatabase(CraftedDatabase&& other) noexcept
    : made_(other.made_), game_(other.game_), swappedFrom_(std::move(other.swappedFrom_))
{
    other.swappedFrom_.clear();
}

CraftedDatabase CraftedDatabase::SaveSlot(const std::uint8_t* data, std::size_t size, int slot)
{
    CraftedDatabase crafted;
    IO::DataBaseManager* databases = IO::DataBaseManager::GetInstance();
    // data[0] is read below, so an empty input must return here; made_ stays false.
    if (databases == nullptr || size == 0 || Engine::Use() == nullptr) return crafted;
    SQLite::Connection& saveDb = databases->GetSaveDb();
    if (!saveDb.IsOpen()) return crafted;
    if ((data[0] & 1) != 0) {
        const std::filesystem::path file = CraftedFile("crafted-save.qved");
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data + 1),
                                                     static_cast<std::streamsize>(size - 1));
        crafted.swappedFrom_ = FileOf(saveDb);
        // With no engine file to return to, nothing is swapped and made_ stays false.
        if (crafted.swappedFrom_.empty()) return crafted;
        saveDb.Close();
        // The save database is data from outside: opened as the engine opens the player's.
        crafted.made_ = saveDb.OpenAsData(file.string());
        if (crafted.made_) WatchForRunAways(saveDb);
        return crafted;
    }
    sqlite3* db = saveDb.Handle();
    // The slot is rewritten in one transaction, so the engine never sees it half-done.
    Exec(db, "BEGIN");
    for (const char* table : SlotTables) {
        Exec(db, std::string("DELETE FROM ") + table + " WHERE " +
                     (std::strcmp(table, "playdata") == 0 ? "id" : "playdata_id") + " = " + std::to_string(slot));
    }
    // A play-data row with 14 values comes in before the input's rows, which may replace it
    // through INSERT OR REPLACE.
    Exec(db, "INSERT INTO playdata VALUES (" + std::to_string(slot) +
                 ", 0, 'stage', 0, '202401010000', 0, 0, 'F', 'G', 0, 0, '', 0, 0)");
    // The input after the selector byte.
    Reader in(data + 1, size - 1);
    InsertRows(db, std::vector<std::string>(std::begin(SlotTables), std::end(SlotTables)), slot, in);
    Exec(db, "COMMIT");
    crafted.made_ = true;
    return crafted;
}

CraftedDatabase CraftedDatabase::GameDatabase(const std::uint8_t* data, std::size_t size)
{
    CraftedDatabase crafted;
    crafted.game_ = true;
    IO::DataBaseManager* databases = IO::DataBaseManager::GetInstance();
    if (databases == nullptr || size == 0 || Engine::Use() == nullptr) return crafted;
    SQLite::Connection& gameDb = databases->GetGameDb();
    // With no file behind the game connection there is nothing to copy or to restore, so it
    // returns unmade.
    crafted.swappedFrom_ = FileOf(gameDb);
    if (crafted.swappedFrom_.empty()) return crafted;
    const std::filesystem::path file = CraftedFile("crafted-game.qved");
    if ((data[0] & 1) != 0) {
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data + 1),
                                                     static_cast<std::streamsize>(size - 1));
    } else {
        std::error_code ignored;
        // A failed copy is ignored; the Open below then decides made_.
        std::filesystem::copy_file(crafted.swappedFrom_, file, ignored);
    }
    gameDb.Close();
    crafted.made_ = gameDb.Open(file.string());
    // Rows are added only on the even path, into every table the copy lists in sqlite_master.
    if (crafted.made_ && (data[0] & 1) == 0) {
        sqlite3* db = gameDb.Handle();
        const std::vector<std::string> tables = Texts(db, "SELECT name FROM sqlite_master WHERE type = 'table'", 0);
        Reader in(data + 1, size - 1);
        Exec(db, "BEGIN");
        // A slot of -1 makes every column take a value from the input.
        InsertRows(db, tables, -1, in);
        Exec(db, "COMMIT");
    }
    return crafted;
}

CraftedDatabase::~CraftedDatabase()
{
    IO::DataBaseManager* databases = IO::DataBaseManager::GetInstance();
    if (swappedFrom_.empty() || databases == nullptr) return;
    SQLite::Connection& connection = game_ ? databases->GetGameDb() : databases->GetSaveDb();
    connection.Close();
    // Each connection is reopened in its own mode: the game database read-only, the save database
    // as data.
    if (game_) connection.OpenReadOnly(swappedFrom_);
    else connection.OpenAsData(swappedFrom_);
}

// The process-wide total kept by the progress handler.
int CraftedDatabase::RunAways() { return runAways; }

}  // namespace Fuzz
