#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>

#include "support/ChildProcess.h"
#include "support/GameFolder.h"
#include "io/DataBaseManager.h"
#include "io/SaveSchema.h"
#include "io/Scrambler.h"
#include "platform/fs/FileSystem.h"
#include "sqlite/Transaction.h"
#include "variable/PlayData.h"
#include "variable/Preference.h"
#include "variable/SystemVariableManager.h"
#include "variable/VariableManager.h"

namespace {

using TestSupport::GameFolder;

std::unique_ptr<IO::DataBaseManager> OpenAll()
{
    auto db = std::make_unique<IO::DataBaseManager>();
    db->OpenGameDb();
    db->OpenSaveDb();
    db->OpenHistoryDb();
    return db;
}

int CountRows(SQLite::Connection& db, const char* table)
{
    auto stmt = db.Prepare(std::string("SELECT count(*) FROM ") + table);
    return stmt && stmt->StepRow() ? stmt->ColumnInt(0) : -1;
}

// playdata keeps its name and three of its columns.
constexpr const char* WithoutPlayDataColumns =
    "ALTER TABLE playdata RENAME TO p_old;"
    "CREATE TABLE playdata (id INTEGER PRIMARY KEY, scriptfile TEXT, scriptline INTEGER);"
    "INSERT INTO playdata SELECT id, scriptfile, scriptline FROM p_old;"
    "DROP TABLE p_old;";

// A save database's bytes changed by `sql` (run where triggers and views may be made).
std::string Crafted(const std::string& plain, const std::string& sql, const std::filesystem::path& scratch)
{
    std::ofstream(scratch, std::ios::binary | std::ios::trunc) << plain;
    {
        SQLite::Connection db;
        EXPECT_TRUE(db.Open(scratch.string()));
        EXPECT_TRUE(db.Execute(sql.c_str())) << db.ErrorMessage();
    }
    std::string bytes = TestSupport::GameFolder::ReadBytes(scratch);
    std::filesystem::remove(scratch);
    return bytes;
}

class DataBaseManagerRunTest : public ::testing::TestWithParam<int> {
protected:
    GameFolder game;
};

// Writes every table of the save database in one run and reads it back in the next.
TEST_P(DataBaseManagerRunTest, FirstRunCopiesAndEveryTableSurvivesARestart)
{
    const int crypt = GetParam();
    const auto userFile = game.UserFolder() / (crypt ? "sd.dat" : "savedata.qved");
    game.StartManagers(crypt, crypt);
    {
        auto db = std::make_unique<IO::DataBaseManager>();
        EXPECT_FALSE(db->SaveDbExists()) << "first run";
        db->OpenGameDb();
        EXPECT_TRUE(db->OpenSaveDb());
        EXPECT_TRUE(db->OpenHistoryDb());
        EXPECT_TRUE(std::filesystem::exists(userFile));

        Variable::SystemVariableManager system;
        system.Initialize(db->GetGameDb());
        system.Set("ev02", 2);
        ASSERT_TRUE(system.Serialize(db->GetSaveDb()));
        ASSERT_TRUE(db->CommitSaveDb());

        Variable::VariableManager play;
        play.Initialize(db->GetGameDb());
        play.Set("ルート", 3);
        ASSERT_TRUE(play.Serialize(db->GetSaveDb(), 4));
        Variable::PlayData data;
        data.givenname = "紗夜";
        data.scriptline = 77;
        ASSERT_TRUE(data.Serialize(db->GetSaveDb(), 4));
        Variable::Preference preference;
        ASSERT_TRUE(preference.DeserializeCharacterVoices(db->GetSaveDb()));
        preference.voicevolume = 6;
        preference.GetCharacterVoice(2)->play = 0;
        ASSERT_TRUE(preference.Serialize(db->GetSaveDb()));
        ASSERT_TRUE(preference.SerializeCharacterVoices(db->GetSaveDb()));
        db->Close();
    }
    const std::string stored = GameFolder::ReadBytes(userFile);
    EXPECT_EQ(GameFolder::IsSqlite(stored), crypt == 0);
    EXPECT_EQ(GameFolder::IsSqlite(GameFolder::Inverted(stored)), crypt != 0);
    EXPECT_TRUE(std::filesystem::is_empty(game.Temp())) << "working copies are gone";

    game.StartManagers(crypt, crypt);
    auto db = std::make_unique<IO::DataBaseManager>();
    EXPECT_TRUE(db->SaveDbExists()) << "later runs do not copy again";
    db->OpenGameDb();
    db->OpenSaveDb();
    db->OpenHistoryDb();
    Variable::SystemVariableManager system;
    system.Deserialize(db->GetSaveDb());
    EXPECT_EQ(system.GetValue("ev02"), 2);
    EXPECT_EQ(system.GetValue("用語_月詠町"), 1);
    Variable::VariableManager play;
    play.Deserialize(db->GetSaveDb(), 4);
    EXPECT_EQ(play.GetValue("ルート"), 3);
    Variable::PlayData data;
    ASSERT_TRUE(data.Deserialize(db->GetSaveDb(), 4));
    EXPECT_EQ(data.givenname, "紗夜");
    EXPECT_EQ(data.scriptline, 77);
    Variable::Preference preference;
    ASSERT_TRUE(preference.Deserialize(db->GetSaveDb()));
    ASSERT_TRUE(preference.DeserializeCharacterVoices(db->GetSaveDb()));
    EXPECT_EQ(preference.voicevolume, 6);
    EXPECT_EQ(preference.GetCharacterVoice(2)->play.load(), 0);

    // The history database holds the backlog's snapshots alone: none of the save database's rows
    // go into memory with it, and what goes into either stays there.
    for (const char* table : IO::SaveSchema::SlotTableNames()) EXPECT_EQ(CountRows(db->GetHistoryDb(), table), 0) << table;
    data.givenname = "澪";
    ASSERT_TRUE(data.Serialize(db->GetHistoryDb(), 500));
    ASSERT_TRUE(play.Serialize(db->GetHistoryDb(), 500));
    EXPECT_EQ(CountRows(db->GetSaveDb(), "playdata"), 1);
    Variable::PlayData snapshot;
    ASSERT_TRUE(snapshot.Deserialize(db->GetHistoryDb(), 500));
    EXPECT_EQ(snapshot.givenname, "澪");
    ASSERT_TRUE(snapshot.Deserialize(db->GetSaveDb(), 4));
    EXPECT_EQ(snapshot.givenname, "紗夜");
}

INSTANTIATE_TEST_SUITE_P(PlainAndScrambled, DataBaseManagerRunTest, ::testing::Values(0, 1));

TEST(DataBaseManagerTest, ScrambledGameDatabaseWorksThroughATemporaryCopy)
{
    GameFolder game;
    game.StartManagers(0, 1);
    auto db = OpenAll();
    const std::string copy = db->GetGameWorkingCopyPath();
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(game.Temp()), {}), 1);
    EXPECT_EQ(CountRows(db->GetGameDb(), "tips"), 3) << "the sample's three terms";
    EXPECT_FALSE(db->GetGameDb().Execute("DELETE FROM tips")) << "the game database is read only";
    db->Close();
    EXPECT_TRUE(std::filesystem::is_empty(game.Temp()));
}

TEST(DataBaseManagerTest, UnusableGameDatabaseIsAFailureThatSaysWhereAndWhy)
{
    GameFolder game;
    const auto file = game.Program() / "gamedata.qved";
    struct Case {
        const char* contents;  // null: no file
        const char* reason;
    } cases[] = {{nullptr, "No such file or directory"}, {"not a database at all, just text", "file is not a database"}};
    for (const Case& c : cases) {
        TestSupport::LogCapture log;
        std::filesystem::remove(file);
        if (c.contents != nullptr) std::ofstream(file, std::ios::binary) << c.contents;
        game.StartManagers(0, 0);
        IO::DataBaseManager db;
        EXPECT_FALSE(db.OpenGameDb());
        EXPECT_FALSE(db.GetGameDb().IsOpen()) << "closed, so callers take their fallback";
        EXPECT_EQ(std::filesystem::exists(file), c.contents != nullptr) << "never created";
        const std::string line = log.Find("open game db error: ");
        EXPECT_NE(line.find(file.string()), std::string::npos) << line;
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
    }
}

using TestSupport::InChild;

std::vector<std::string> FilesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The start-up's first steps: the game database, then the save database, made on the first run
// with the system variables' start set in it.
std::unique_ptr<IO::DataBaseManager> StartUp()
{
    auto db = std::make_unique<IO::DataBaseManager>();
    db->OpenGameDb();
    SQLite::Connection& gameDb = db->GetGameDb();
    db->OpenSaveDb([&gameDb](SQLite::Connection& saveDb) {
        return Variable::SystemVariableManager::WriteStartSet(gameDb, saveDb);
    });
    return db;
}

// The player moved the save database made by a first run to another disk and left a link in
// its place; the file's new place.
std::filesystem::path MoveBehindALink(TestSupport::GameFolder& game, int crypt, const std::filesystem::path& userFile)
{
    const auto otherDisk = game.Temp() / "other-disk";
    const auto moved = otherDisk / userFile.filename();
    game.StartManagers(crypt, crypt);
    StartUp()->Close();
    std::filesystem::create_directories(otherDisk);
    std::filesystem::rename(userFile, moved);
    std::filesystem::create_symlink(moved, userFile);
    return moved;
}

// A first run killed at any of its steps leaves either no per-user file (and the next start is
// a first run again) or the whole file with the start set; never a file without it.
TEST_P(DataBaseManagerRunTest, FirstRunKilledAtAnyStepLeavesNoFileOrTheWholeOne)
{
    const int crypt = GetParam();
    const auto userFile = game.UserFolder() / (crypt ? "sd.dat" : "savedata.qved");
    for (const std::string killAt : {"read", "staged", "written", "closed", "installed"}) {
        game.StartManagers(crypt, crypt);
        std::filesystem::remove(userFile);
        const int status = InChild([&] {
            IO::DataBaseManager::firstRunStepForTesting = [&](const char* step) {
                if (killAt == step) ::raise(SIGKILL);
            };
            StartUp();
            return 0;
        });
        ASSERT_EQ(status, 128 + SIGKILL) << killAt;
        const bool left = std::filesystem::exists(userFile);
        EXPECT_EQ(left, killAt == "installed") << killAt;
        // What the killed run left in the temporary folder goes at the next program start.
        IO::RemoveStaleWorkingCopies();

        auto db = StartUp();
        Variable::SystemVariableManager variables;
        ASSERT_TRUE(variables.Deserialize(db->GetSaveDb())) << killAt;
        EXPECT_EQ(variables.GetValue("用語_月詠町"), 1) << killAt;
        EXPECT_EQ(variables.Size(), 11u) << killAt;
        db->Close();
        EXPECT_EQ(FilesIn(game.UserFolder()), std::vector<std::string>{userFile.filename().string()})
            << killAt << ": nothing of the killed run is left beside the save file";
        EXPECT_TRUE(std::filesystem::is_empty(game.Temp())) << killAt;
    }
}

// A run killed while it wrote the save file, the thumbnail or a slot picture leaves a staging
// file beside it; the quick slots are emptied at every end of a run and leave their pictures.
// The next start-up removes all of these, and nothing else of the per-user folder.
TEST_P(DataBaseManagerRunTest, TheStartUpRemovesWhatKilledWritesAndQuickSlotsLeftBehind)
{
    const int crypt = GetParam();
    const std::string saveFile = crypt ? "sd.dat" : "savedata.qved";
    game.StartManagers(crypt, crypt);
    StartUp()->Close();
    std::vector<std::string> kept = {saveFile, "00.qvei", "0a.qvei", "63.qvei", "thumbnail.qve",
                                     saveFile + ".damaged-20240101-000000", "notes.QVe.txt"};
    const std::vector<std::string> leftovers = {saveFile + ".QVe4Hj2Kq", "thumbnail.qve.QVeA1b2C3", "00.qvei.QVexY12zz",
                                                "64.qvei.QVe000000", "64.qvei", "7f.qvei", "c7.qvei"};
    for (const auto& names : {kept, leftovers})
        for (const std::string& name : names)
            if (name != saveFile) std::ofstream(game.UserFolder() / name) << "bytes";
    StartUp()->Close();
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(FilesIn(game.UserFolder()), kept);
}

// The player moved the saves to another disk and left a link in their place: plain or scrambled,
// the link stays a link and the file it leads to holds what was written. A link whose file is
// gone is reported as such, with the missing file's name.
TEST_P(DataBaseManagerRunTest, ASaveDatabaseThatIsALinkStaysALink)
{
    const int crypt = GetParam();
    const auto userFile = game.UserFolder() / (crypt ? "sd.dat" : "savedata.qved");
    const auto moved = MoveBehindALink(game, crypt, userFile);
    const auto otherDisk = moved.parent_path();

    for (int value : {5, 6}) {
        auto db = StartUp();
        ASSERT_TRUE(db->GetSaveDb().IsOpen());
        Variable::SystemVariableManager system;
        system.Add("flag", value);
        ASSERT_TRUE(system.Serialize(db->GetSaveDb()));
        ASSERT_TRUE(db->CommitSaveDb());
        db->Close();
        EXPECT_TRUE(std::filesystem::is_symlink(userFile)) << value;
        std::string bytes = GameFolder::ReadBytes(moved);
        if (crypt) bytes = GameFolder::Inverted(bytes);
        const auto check = game.Temp() / "check.qved";
        std::ofstream(check, std::ios::binary | std::ios::trunc) << bytes;
        SQLite::Connection reopened;
        ASSERT_TRUE(reopened.Open(check.string()));
        Variable::SystemVariableManager reread;
        reread.Deserialize(reopened);
        EXPECT_EQ(reread.GetValue("flag"), value);
    }
    EXPECT_EQ(FilesIn(game.UserFolder()), std::vector<std::string>{userFile.filename().string()});

    std::filesystem::remove(moved);
    TestSupport::LogCapture log;
    auto db = StartUp();
    const std::string line = log.Find("open save db error: " + userFile.string() + ": ");
    EXPECT_NE(line.find("a link to a missing file: " + moved.string()), std::string::npos) << line;
    EXPECT_EQ(db->UnusableSaveDb(), userFile.string() + ": a link to a missing file: " + moved.string());
    EXPECT_TRUE(std::filesystem::is_symlink(userFile));
}

// A save database that is garbage, cut short or empty is kept aside under a dated name, with a
// line naming both files, and the saves start anew as on a first run; the next start finds the
// new one whole and has nothing to tell.
TEST_P(DataBaseManagerRunTest, ADamagedSaveDatabaseIsKeptAsideAndStartedAnew)
{
    const int crypt = GetParam();
    const auto userFile = game.UserFolder() / (crypt ? "sd.dat" : "savedata.qved");
    game.StartManagers(crypt, crypt);
    StartUp()->Close();
    const std::string whole = GameFolder::ReadBytes(userFile);
    ASSERT_GT(whole.size(), 4096u);
    const std::string plain = crypt ? GameFolder::Inverted(whole) : whole;
    const auto stored = [&](const std::string& sql) {
        const std::string bytes = Crafted(plain, sql, game.Temp() / "crafted.qved");
        return crypt ? GameFolder::Inverted(bytes) : bytes;
    };
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"garbage", std::string(8192, 'x'), ""},
        {"cut short", whole.substr(0, whole.size() / 2), ""},
        {"empty", std::string(), ""},
        // Every save would fail for good without a table a writer uses.
        {"without a slot table", stored("DROP TABLE effectdata;"), "the file holds no save table effectdata"},
        {"a view in place of a table",
         stored("DROP TABLE alreadyreaddata;"
                "CREATE VIEW alreadyreaddata AS SELECT 'stage' AS scriptfile, 1 AS scriptline, 1 AS value;"),
         "the file holds no save table alreadyreaddata"},
        // A table that kept its name but not the columns the engine names.
        {"a slot table without columns", stored(WithoutPlayDataColumns), "the save table playdata has no column savedate, eventgraphic"},
        {"the options without a column", stored("ALTER TABLE systemdata DROP COLUMN voicebgmcontrol;"),
         "the save table systemdata has no column voicebgmcontrol"},
        // Written without a column list: one column more fails every save as surely as one less.
        {"a by-position table one column wider", stored("ALTER TABLE playdata ADD COLUMN extra INTEGER;"),
         "the save table playdata has 15 columns, not the 14 its rows are written with"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(userFile, std::ios::binary | std::ios::trunc) << c.bytes;
        TestSupport::LogCapture log;
        auto db = StartUp();
        ASSERT_TRUE(db->GetSaveDb().IsOpen());
        const std::string aside = db->DamagedSaveDbKeptAs();
        ASSERT_FALSE(aside.empty());
        EXPECT_EQ(aside.find('\\'), std::string::npos) << "the player is shown the path as the system writes it: " << aside;
        const std::string line = log.Find("save db damaged: " + userFile.string() + ": ");
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
        EXPECT_NE(line.find("kept as " + Platform::Fs::ToPosixPath(aside)), std::string::npos) << line;
        EXPECT_EQ(GameFolder::ReadBytes(IO::ResolveDiskPath(aside)), c.bytes) << "the damaged file is kept as it was";
        Variable::SystemVariableManager variables;
        EXPECT_TRUE(variables.Deserialize(db->GetSaveDb())) << "a new database with the start set";
        EXPECT_EQ(variables.GetValue("用語_月詠町"), 1);
        Variable::PlayData data;
        data.scriptline = 3;
        EXPECT_TRUE(data.Serialize(db->GetSaveDb(), 1)) << "saving works again";
        db->Close();
        std::filesystem::remove(IO::ResolveDiskPath(aside));

        auto next = StartUp();
        EXPECT_TRUE(next->DamagedSaveDbKeptAs().empty()) << "told once";
        EXPECT_EQ(CountRows(next->GetSaveDb(), "playdata"), 1);
        next->Close();
    }
}

// A damaged save database that is a link: the file it leads to is kept aside and made anew
// there; the link stays a link.
TEST_P(DataBaseManagerRunTest, ADamagedSaveDatabaseThatIsALinkIsKeptAsideWhereItLeads)
{
    const int crypt = GetParam();
    const auto userFile = game.UserFolder() / (crypt ? "sd.dat" : "savedata.qved");
    const auto moved = MoveBehindALink(game, crypt, userFile);
    const auto otherDisk = moved.parent_path();
    const std::string garbage(8192, 'x');
    std::ofstream(moved, std::ios::binary | std::ios::trunc) << garbage;

    auto db = StartUp();
    ASSERT_TRUE(db->GetSaveDb().IsOpen());
    const std::filesystem::path aside = db->DamagedSaveDbKeptAs();
    EXPECT_EQ(aside.parent_path(), otherDisk) << aside;
    EXPECT_EQ(GameFolder::ReadBytes(aside), garbage) << "the damaged file is kept as it was";
    Variable::PlayData data;
    data.scriptline = 3;
    ASSERT_TRUE(data.Serialize(db->GetSaveDb(), 1));
    db->Close();
    EXPECT_TRUE(std::filesystem::is_symlink(userFile));
    EXPECT_EQ(FilesIn(game.UserFolder()), std::vector<std::string>{userFile.filename().string()});
    const std::string bytes = GameFolder::ReadBytes(moved);
    EXPECT_TRUE(GameFolder::IsSqlite(crypt ? GameFolder::Inverted(bytes) : bytes)) << "a new database where the link leads";

    auto next = StartUp();
    EXPECT_TRUE(next->DamagedSaveDbKeptAs().empty());
    EXPECT_EQ(CountRows(next->GetSaveDb(), "playdata"), 1);
    next->Close();
}

// A shipped save database that lacks a table or a column the engine uses is the game's fault:
// no file is made from it, a player's file with the same fault stays where it is at every start
// (it would only be made anew with the fault again), and a whole one serves as ever.
TEST_P(DataBaseManagerRunTest, AFaultOfTheShippedSaveDatabaseNeverMovesThePlayersFile)
{
    const int crypt = GetParam();
    const auto userFile = game.UserFolder() / (crypt ? "sd.dat" : "savedata.qved");
    const auto shipped = game.Program() / (crypt ? "sd.dat" : "savedata.qved");
    const std::string good = GameFolder::ReadBytes(game.Program() / "savedata.qved");
    game.StartManagers(crypt, crypt);
    StartUp()->Close();
    const std::string players = GameFolder::ReadBytes(userFile);
    const auto stored = [&](const std::string& plain, const char* sql) {
        const std::string bytes = Crafted(plain, sql, game.Temp() / "crafted.qved");
        return crypt ? GameFolder::Inverted(bytes) : bytes;
    };
    const struct {
        const char* sql;
        const char* fault;
    } faults[] = {{"DROP TABLE effectdata;", "the file holds no save table effectdata"},
                  {WithoutPlayDataColumns, "the save table playdata has no column savedate, eventgraphic"}};
    for (const auto& f : faults) {
        SCOPED_TRACE(f.fault);
        std::ofstream(shipped, std::ios::binary | std::ios::trunc) << stored(good, f.sql);
        const std::string fault = shipped.string() + ": " + f.fault;

        std::filesystem::remove(userFile);
        auto first = StartUp();
        EXPECT_FALSE(first->GetSaveDb().IsOpen());
        EXPECT_EQ(first->ShippedSaveDbFault().rfind(fault, 0), 0u) << first->ShippedSaveDbFault();
        first->Close();
        EXPECT_FALSE(std::filesystem::exists(userFile)) << "no save database is made from it";

        const std::string sameFault = stored(crypt ? GameFolder::Inverted(players) : players, f.sql);
        std::ofstream(userFile, std::ios::binary | std::ios::trunc) << sameFault;
        for (int start = 0; start < 3; ++start) {
            auto db = StartUp();
            EXPECT_FALSE(db->GetSaveDb().IsOpen());
            EXPECT_EQ(db->ShippedSaveDbFault().rfind(fault, 0), 0u) << db->ShippedSaveDbFault();
            EXPECT_TRUE(db->DamagedSaveDbKeptAs().empty());
            db->Close();
            EXPECT_EQ(FilesIn(game.UserFolder()), std::vector<std::string>{userFile.filename().string()}) << start;
            EXPECT_EQ(GameFolder::ReadBytes(userFile), sameFault) << start;
        }

        std::ofstream(userFile, std::ios::binary | std::ios::trunc) << players;
        auto db = StartUp();
        EXPECT_TRUE(db->GetSaveDb().IsOpen()) << "the player's whole file needs nothing of the shipped one";
        EXPECT_TRUE(db->ShippedSaveDbFault().empty());
        db->Close();
    }
}

// SQLite plays a write-ahead log it finds beside the plain save file into it. Another database's
// log there is set aside unplayed and the player's slots stay; the file's own log (a tool killed
// while it held the file) is played; a damaged file goes aside with its side files as found.
TEST(DataBaseManagerTest, OnlyTheSaveFilesOwnLogIsPlayedIntoIt)
{
    GameFolder game;
    game.StartManagers(0, 0);
    const auto userFile = game.UserFolder() / "savedata.qved";
    {
        auto db = StartUp();
        Variable::PlayData data;
        ASSERT_TRUE(data.Serialize(db->GetSaveDb(), 4));
        db->Close();
    }
    const std::string whole = GameFolder::ReadBytes(userFile);
    // A database's bytes and its log, as a writer in WAL mode killed after `sql` leaves them.
    const auto logged = [&](const std::string& bytes, const char* sql) {
        const auto scratch = game.Temp() / "logged.qved";
        std::ofstream(scratch, std::ios::binary | std::ios::trunc) << bytes;
        SQLite::Connection db;
        EXPECT_TRUE(db.Open(scratch.string()));
        EXPECT_TRUE(db.Execute("PRAGMA journal_mode = WAL;"));
        EXPECT_TRUE(db.Execute(sql)) << db.ErrorMessage();
        const std::pair<std::string, std::string> left(GameFolder::ReadBytes(scratch), GameFolder::ReadBytes(scratch.string() + "-wal"));
        db.Close();
        std::filesystem::remove(scratch);
        return left;
    };
    const std::string foreignLog = logged("", "CREATE TABLE t (x); INSERT INTO t VALUES (1);").second;
    const auto [walMode, ownLog] = logged(whole, "INSERT INTO playdata (id, scriptline) VALUES (5, 5);");
    ASSERT_FALSE(foreignLog.empty());
    const std::string garbage(8192, 'x');
    // A journal a tool keeps after its writes: SQLite zeroes its header, and it plays nothing.
    const std::string keptJournal(4096, '\0');
    const struct {
        const char* name;
        std::string file, log, journal;
        bool damaged;
        int slots;  // rows of playdata 4 and 5 in the save database then
    } cases[] = {
        {"another database's log", whole, foreignLog, "", false, 1},
        {"another database's log beside a file in WAL mode", walMode, foreignLog, "", false, 1},
        {"the file's own log", walMode, ownLog, "", false, 2},
        {"a damaged file with its side files", garbage, foreignLog, keptJournal, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(game.UserFolder());
        std::filesystem::create_directories(game.UserFolder());
        std::ofstream(userFile, std::ios::binary) << c.file;
        std::ofstream(userFile.string() + "-wal", std::ios::binary) << c.log;
        if (!c.journal.empty()) std::ofstream(userFile.string() + "-journal", std::ios::binary) << c.journal;

        auto db = StartUp();
        ASSERT_TRUE(db->GetSaveDb().IsOpen());
        EXPECT_EQ(CountRows(db->GetSaveDb(), "playdata WHERE id IN (4, 5)"), c.slots);
        const std::string aside = db->DamagedSaveDbKeptAs();
        EXPECT_EQ(aside.empty(), !c.damaged);
        db->Close();
        std::vector<std::string> expected = {userFile.filename().string()};
        if (c.damaged) {
            EXPECT_EQ(GameFolder::ReadBytes(aside), c.file);
            EXPECT_EQ(GameFolder::ReadBytes(aside + "-wal"), c.log);
            EXPECT_EQ(GameFolder::ReadBytes(aside + "-journal"), c.journal);
            for (const char* side : {"", "-wal", "-journal"})
                expected.push_back(std::filesystem::path(aside).filename().string() + side);
        } else if (c.log != ownLog) {
            // Kept under a dated name, as it was, with the index SQLite made for it.
            const auto names = FilesIn(game.UserFolder());
            const auto kept = std::find_if(names.begin(), names.end(), [](const std::string& n) {
                return n.rfind("savedata.qved.stray-", 0) == 0 && n.size() > 4 && n.compare(n.size() - 4, 4, "-wal") == 0;
            });
            ASSERT_NE(kept, names.end());
            EXPECT_EQ(GameFolder::ReadBytes(game.UserFolder() / *kept), c.log);
            for (const std::string& n : names)
                if (n.rfind("savedata.qved.stray-", 0) == 0) expected.push_back(n);
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(FilesIn(game.UserFolder()), expected) << "nothing else beside the save file";
    }
}

// A file a tool left in WAL mode: the writes reach the file itself (what a kill leaves), never a
// side file beside a working copy.
TEST_P(DataBaseManagerRunTest, AFileLeftInWalModeKeepsEveryWriteInTheFile)
{
    const int crypt = GetParam();
    const auto userFile = game.UserFolder() / (crypt ? "sd.dat" : "savedata.qved");
    game.StartManagers(crypt, crypt);
    StartUp()->Close();
    const std::string whole = GameFolder::ReadBytes(userFile);
    const std::string wal = Crafted(crypt ? GameFolder::Inverted(whole) : whole, "PRAGMA journal_mode = WAL;", game.Temp() / "wal.qved");
    ASSERT_EQ(wal[18], 2);
    std::ofstream(userFile, std::ios::binary | std::ios::trunc) << (crypt ? GameFolder::Inverted(wal) : wal);

    auto db = StartUp();
    ASSERT_TRUE(db->GetSaveDb().IsOpen());
    Variable::PlayData data;
    data.scriptline = 3;
    ASSERT_TRUE(data.Serialize(db->GetSaveDb(), 1));
    ASSERT_TRUE(db->CommitSaveDb());
    // What a kill right now leaves: the player's file alone.
    const std::string now = GameFolder::ReadBytes(userFile);
    const auto check = game.Temp() / "check.qved";
    std::ofstream(check, std::ios::binary | std::ios::trunc) << (crypt ? GameFolder::Inverted(now) : now);
    SQLite::Connection reopened;
    ASSERT_TRUE(reopened.OpenReadOnly(check.string()));
    EXPECT_EQ(CountRows(reopened, "playdata"), 1);
    reopened.Close();
    db->Close();
}

TEST(DataBaseManagerTest, StorageFailuresSayWhatAndWhere)
{
    GameFolder game;
    // Every account may use the temporary folder, as the system's own.
    std::filesystem::permissions(game.Temp(), std::filesystem::perms::all);
    const auto readOnlyFolder = [&] {
        std::filesystem::permissions(game.UserFolder(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                                            std::filesystem::perms::others_read |
                                                            std::filesystem::perms::others_exec);
    };
    const std::string noTemp = (game.Temp() / "no-such-folder").string();
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path& userFile)> prepare;
        bool unprivileged;
        long fileSizeLimit;  // 0: none
        std::string line;    // the log line that must name the file and the reason
        std::string reason;
        bool firstRunAgain;  // no per-user file is left
        int crypt = 0;
    } cases[] = {
        {"full data folder", [](const auto&) {}, false, 4096, "copy save db error: ", "File too large", true},
        {"read-only data folder", [&](const auto&) { readOnlyFolder(); }, true, 0, "copy save db error: ", "Permission denied", true},
        {"read-only save file",
         [&](const std::filesystem::path& userFile) {
             std::filesystem::copy_file(game.Program() / "savedata.qved", userFile);
             std::filesystem::permissions(userFile, std::filesystem::perms::owner_read | std::filesystem::perms::others_read);
         },
         true, 0, "save db is read only, nothing of this run will be kept: ", "Permission denied", false},
        {"a folder in the save file's place",
         [](const std::filesystem::path& userFile) { std::filesystem::create_directories(userFile); }, false, 0,
         "open save db error: ", "Is a directory", false},
        {"a damaged file in a read-only folder",
         [&](const std::filesystem::path& userFile) {
             std::ofstream(userFile, std::ios::binary) << std::string(8192, 'x');
             readOnlyFolder();
         },
         true, 0, "save db damaged: ", "it could not be kept aside: Permission denied", false},
        {"a scrambled first run without a temporary folder",
         [&](const auto&) { setenv("TMPDIR", noTemp.c_str(), 1); }, false, 0, "copy save db error: ",
         "no file could be made in the temporary folder " + noTemp + ": No such file or directory", true, 1},
    };
    for (const Case& c : cases) {
        const auto userFile = game.UserFolder() / (c.crypt ? "sd.dat" : "savedata.qved");
        game.StartManagers(c.crypt, 0);
        // The per-user folder exists and belongs to the player.
        std::filesystem::create_directories(game.UserFolder());
        std::filesystem::permissions(game.UserFolder(), std::filesystem::perms::all);
        std::filesystem::remove(userFile);
        c.prepare(userFile);
        const std::string expected = c.line + userFile.string() + ": ";
        const int status = InChild(
            [&] {
                if (c.fileSizeLimit > 0) {
                    ::signal(SIGXFSZ, SIG_IGN);
                    const rlimit limit{static_cast<rlim_t>(c.fileSizeLimit), static_cast<rlim_t>(c.fileSizeLimit)};
                    ::setrlimit(RLIMIT_FSIZE, &limit);
                }
                TestSupport::LogCapture log;
                StartUp();
                const std::string line = log.Find(expected);
                if (!line.empty() && line.find(c.reason) != std::string::npos) return 0;
                for (const std::string& l : log.Lines()) std::fprintf(stderr, "  logged: %s\n", l.c_str());
                return 1;
            },
            c.unprivileged);
        EXPECT_EQ(status, 0) << c.name << ": no line \"" << expected << "... " << c.reason << "\"";
        EXPECT_EQ(std::filesystem::exists(userFile), !c.firstRunAgain) << c.name;
        std::filesystem::permissions(game.UserFolder(), std::filesystem::perms::all);
        setenv("TMPDIR", game.Temp().c_str(), 1);
        std::filesystem::remove(userFile);
    }
}

// The scrambled file is written when the save database has changed since it was last written:
// a shutdown right after a save, or after a run that wrote nothing, writes it no more.
TEST(DataBaseManagerTest, CloseWritesTheScrambledFileOnlyWhenItIsBehind)
{
    GameFolder game;
    game.StartManagers(1, 0);
    OpenAll()->Close();
    int writes = 0;
    IO::DataBaseManager::writeBackFailsForTesting = [&] {
        ++writes;
        return false;
    };
    auto db = OpenAll();
    ASSERT_TRUE(db->CommitSaveDb());
    EXPECT_EQ(writes, 0) << "a commit of nothing changed";
    Variable::SystemVariableManager system;
    system.Add("flag", 5);
    ASSERT_TRUE(system.Serialize(db->GetSaveDb()));
    ASSERT_TRUE(db->CommitSaveDb());
    ASSERT_TRUE(db->CommitSaveDb());
    db->Close();
    EXPECT_EQ(writes, 1) << "nothing changed after the commit";
    OpenAll()->Close();
    EXPECT_EQ(writes, 1) << "a run that wrote nothing";

    db = OpenAll();
    system.Set("flag", 6);
    ASSERT_TRUE(system.Serialize(db->GetSaveDb()));
    db->Close();
    EXPECT_EQ(writes, 2) << "what changed since is written";
    IO::DataBaseManager::writeBackFailsForTesting = nullptr;
    db = OpenAll();
    system.Deserialize(db->GetSaveDb());
    EXPECT_EQ(system.GetValue("flag"), 6);
}

// A scrambled save file is read whole to make its working copy: one past any save's size is
// damage, kept aside as it is without being read (the file here is sparse: nothing to read, no
// room taken), and the saves start anew.
TEST(DataBaseManagerTest, AScrambledFileLargerThanAnySaveIsDamageAndIsNotRead)
{
    TestSupport::LogCapture log;
    GameFolder game;
    game.StartManagers(1, 0);
    OpenAll()->Close();
    const auto userFile = game.UserFolder() / "sd.dat";
    const std::uint64_t size = IO::DataBaseManager::MaxScrambledSaveBytes + 1;
    std::filesystem::resize_file(userFile, size);
    auto db = OpenAll();
    const std::string aside = db->DamagedSaveDbKeptAs();
    ASSERT_FALSE(aside.empty());
    EXPECT_TRUE(log.Contains("save db damaged: " + userFile.string() + ": the file is larger than any save (" +
                             std::to_string(size) + " bytes, at most " +
                             std::to_string(IO::DataBaseManager::MaxScrambledSaveBytes) + "); kept as " + aside +
                             ", a new save database is started"));
    EXPECT_EQ(std::filesystem::file_size(IO::ResolveDiskPath(aside)), size);
    EXPECT_EQ(CountRows(db->GetSaveDb(), "systemdata"), 1) << "a new save database";
    db->Close();
}

TEST(DataBaseManagerTest, FailedFirstRunCopyLeavesNoEmptySaveDatabase)
{
    TestSupport::LogCapture log;
    GameFolder game;
    for (int crypt : {0, 1}) {
        std::filesystem::remove(game.Program() / (crypt ? "sd.dat" : "savedata.qved"));
        game.StartManagers(crypt, 0);
        {
            IO::DataBaseManager db;
            EXPECT_FALSE(db.OpenSaveDb());
            EXPECT_FALSE(db.GetSaveDb().IsOpen());
            db.Close();
            EXPECT_FALSE(db.SaveDbExists()) << "the next run is a first run again";
        }
        EXPECT_TRUE(std::filesystem::is_empty(game.UserFolder()));
    }
    EXPECT_TRUE(log.Contains("copy save db error"));
    EXPECT_TRUE(log.Contains("open save db error"));
}

TEST(DataBaseManagerTest, CommitBringsTheScrambledFileUpToDateBeforeClose)
{
    GameFolder game;
    game.StartManagers(1, 0);
    auto db = OpenAll();
    Variable::SystemVariableManager system;
    system.Add("flag", 5);
    ASSERT_TRUE(system.Serialize(db->GetSaveDb()));
    ASSERT_TRUE(db->CommitSaveDb());

    // What a crash right now would leave: the per-user file alone, scrambled, with the rows.
    const auto userFile = game.UserFolder() / "sd.dat";
    const auto snapshot = game.Temp() / "snapshot.qved";
    std::ofstream(snapshot, std::ios::binary) << GameFolder::Inverted(GameFolder::ReadBytes(userFile));
    SQLite::Connection reopened;
    ASSERT_TRUE(reopened.Open(snapshot.string()));
    Variable::SystemVariableManager reread;
    reread.Deserialize(reopened);
    EXPECT_EQ(reread.GetValue("flag"), 5);
    reopened.Close();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(game.UserFolder()), {}), 1)
        << "no temporary file is left beside the save database";

    db->Close();
    const std::string afterClose = GameFolder::ReadBytes(userFile);
    db->Close();
    EXPECT_EQ(GameFolder::ReadBytes(userFile), afterClose) << "a second close changes nothing";
}

// The history database is made from the engine's own slot tables, not from the save file: a
// run without a save database still has its backlog's snapshots.
TEST(DataBaseManagerTest, TheHistoryDatabaseIsMadeWithoutTheSaveDatabase)
{
    GameFolder game;
    game.StartManagers(0, 0);
    IO::DataBaseManager db;
    ASSERT_TRUE(db.OpenHistoryDb());
    Variable::PlayData data;
    data.scriptline = 9;
    ASSERT_TRUE(data.Serialize(db.GetHistoryDb(), 500));
    Variable::PlayData back;
    ASSERT_TRUE(back.Deserialize(db.GetHistoryDb(), 500));
    EXPECT_EQ(back.scriptline, 9);
}

}  // namespace
