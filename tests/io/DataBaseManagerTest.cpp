#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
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
        // Written without a column list where the table does not name its columns as the engine
        // does: one column more fails every save as surely as one less.
        {"a by-position table one column wider", stored("ALTER TABLE playdata RENAME COLUMN reserved2 TO r2;"
                                                        "ALTER TABLE playdata ADD COLUMN extra INTEGER;"),
         "the save table playdata has 15 columns, not the 14 its rows are written with, and not every column by its name"},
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

// A save database as a later version of the game may write it: every table with a column more,
// a table more, and playdata made anew with the engine's columns in another order around one of
// its own. Every column the engine uses is there: the file serves, its slots and options read
// back as written, and a first run from such a shipped file works.
TEST_P(DataBaseManagerRunTest, ASaveDatabaseWithColumnsAndTablesOfALaterVersionServes)
{
    const int crypt = GetParam();
    const auto userFile = game.UserFolder() / (crypt ? "sd.dat" : "savedata.qved");
    const auto shipped = game.Program() / (crypt ? "sd.dat" : "savedata.qved");
    game.StartManagers(crypt, crypt);
    {
        auto db = StartUp();
        Variable::PlayData data;
        data.scriptfile = "chapter2";
        data.scriptline = 77;
        data.givenname = "紗夜";
        data.eventgraphic = "ev01";
        data.ifflags = 3;
        ASSERT_TRUE(data.Serialize(db->GetSaveDb(), 4));
        Variable::Preference preference;
        preference.voicevolume = 6;
        preference.lastsaveid = 4;
        ASSERT_TRUE(preference.Serialize(db->GetSaveDb()));
        db->Close();
    }
    std::string later;
    for (const IO::SaveSchema::Table& t : IO::SaveSchema::Tables())
        later += "ALTER TABLE " + std::string(t.name) + " ADD COLUMN later_" + t.name + " TEXT DEFAULT 'x';";
    later += "CREATE TABLE laterdata (x);"
             "ALTER TABLE playdata RENAME TO p_old;"
             "CREATE TABLE playdata (id INTEGER PRIMARY KEY, ifflags INTEGER, later INTEGER NOT NULL DEFAULT 5, givenname TEXT,"
             " familyname TEXT, reserved2 INTEGER, scriptfile TEXT, scriptline INTEGER, savedate TEXT, reserved6 INTEGER,"
             " reserved7 INTEGER, reserved10 INTEGER, reserved11 INTEGER, eventgraphic TEXT, selectflag INTEGER);"
             "INSERT INTO playdata (id, ifflags, givenname, familyname, reserved2, scriptfile, scriptline, savedate, reserved6,"
             " reserved7, reserved10, reserved11, eventgraphic, selectflag) SELECT id, ifflags, givenname, familyname, reserved2,"
             " scriptfile, scriptline, savedate, reserved6, reserved7, reserved10, reserved11, eventgraphic, selectflag FROM p_old;"
             "DROP TABLE p_old;";
    const auto laterVersion = [&](const std::string& bytes) {
        const std::string plain = Crafted(crypt ? GameFolder::Inverted(bytes) : bytes, later, game.Temp() / "later.qved");
        return crypt ? GameFolder::Inverted(plain) : plain;
    };
    const std::string players = laterVersion(GameFolder::ReadBytes(userFile));
    const std::string shippedLater = laterVersion(GameFolder::ReadBytes(shipped));
    std::ofstream(userFile, std::ios::binary | std::ios::trunc) << players;
    std::ofstream(shipped, std::ios::binary | std::ios::trunc) << shippedLater;

    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "the player's file" : "a first run from the shipped file");
        TestSupport::LogCapture log;
        auto db = StartUp();
        ASSERT_TRUE(db->GetSaveDb().IsOpen());
        EXPECT_TRUE(db->DamagedSaveDbKeptAs().empty()) << log.Find("save db damaged");
        EXPECT_TRUE(db->ShippedSaveDbFault().empty()) << db->ShippedSaveDbFault();
        Variable::PlayData data;
        if (start == 0) {
            ASSERT_TRUE(data.Deserialize(db->GetSaveDb(), 4));
            EXPECT_EQ(data.scriptfile, "chapter2");
            EXPECT_EQ(data.scriptline, 77);
            EXPECT_EQ(data.givenname, "紗夜");
            EXPECT_EQ(data.eventgraphic, "ev01");
            EXPECT_EQ(data.ifflags, 3);
            Variable::Preference preference;
            ASSERT_TRUE(preference.Deserialize(db->GetSaveDb()));
            EXPECT_EQ(preference.voicevolume, 6);
            EXPECT_EQ(preference.lastsaveid, 4);
        }
        data.scriptfile = "chapter3";
        data.selectflag = 1;
        ASSERT_TRUE(data.Serialize(db->GetSaveDb(), 7)) << db->GetSaveDb().LastFailure();
        Variable::PlayData back;
        ASSERT_TRUE(back.Deserialize(db->GetSaveDb(), 7));
        EXPECT_EQ(back.scriptfile, "chapter3");
        EXPECT_EQ(back.selectflag, 1);
        EXPECT_EQ(back.ifflags, data.ifflags);
        EXPECT_EQ(CountRows(db->GetSaveDb(), "playdata WHERE id = 7 AND later = 5"), 1) << "the later version's value";
        db->Close();
        std::filesystem::remove(userFile);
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

// Sets or clears the file's immutable flag (no rename, no write, not even by its owner); false
// where the file system or the account cannot.
bool SetImmutable(const std::filesystem::path& file, bool on)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

bool CanSetImmutable(const std::filesystem::path& folder)
{
    const auto probe = folder / "immutable-probe";
    std::ofstream(probe) << "x";
    const bool can = SetImmutable(probe, true);
    SetImmutable(probe, false);
    std::filesystem::remove(probe);
    return can;
}

// What a writer killed in the middle of `sql` on a database of `bytes` leaves: the file, with
// what of the write reached it, and its hot journal. The write fills more pages than the cache
// holds, so that some reach the file before the end.
std::pair<std::string, std::string> KilledMidWrite(const std::filesystem::path& scratch, const std::string& bytes, const std::string& sql)
{
    std::ofstream(scratch, std::ios::binary | std::ios::trunc) << bytes;
    const std::string journal = scratch.string() + "-journal";
    const int status = InChild([&] {
        SQLite::Connection db;
        const std::string write = "PRAGMA cache_size = 8; BEGIN; " + sql +
                                  "CREATE TABLE filler (x); INSERT INTO filler WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                                  "SELECT i + 1 FROM n WHERE i < 100) SELECT randomblob(4000) FROM n;";
        const bool ok = db.Open(scratch.string()) && db.Execute(write.c_str());
        // Gone at once, as a kill ends it: the connection's close would roll the write back.
        std::fflush(nullptr);
        ::_exit(ok ? 0 : 1);
        return 1;
    });
    EXPECT_EQ(status, 0);
    std::pair<std::string, std::string> left(GameFolder::ReadBytes(scratch), GameFolder::ReadBytes(journal));
    EXPECT_TRUE(left.first != bytes) << "some of the write reached the file";
    EXPECT_GT(left.second.size(), 512u);
    std::filesystem::remove(scratch);
    std::filesystem::remove(journal);
    return left;
}

// SQLite rolls a hot journal it finds beside the plain save file back into it, whatever database
// it came from. The journal of the file's own writer, killed mid-save, is played: the file is as
// before that save. Another database's journal, or one of an older copy of the file, is kept
// aside unplayed and the file opened as it is; a damaged file goes aside with it as found.
TEST(DataBaseManagerTest, OnlyTheSaveFilesOwnJournalIsPlayedIntoIt)
{
    GameFolder game;
    game.StartManagers(0, 0);
    const auto userFile = game.UserFolder() / "savedata.qved";
    const auto saveSlot = [&](int slot) {
        auto db = StartUp();
        Variable::PlayData data;
        ASSERT_TRUE(data.Serialize(db->GetSaveDb(), slot));
        db->Close();
    };
    saveSlot(4);
    const std::string whole = GameFolder::ReadBytes(userFile);
    saveSlot(5);
    saveSlot(6);
    const std::string later = GameFolder::ReadBytes(userFile);
    const auto scratch = game.Temp() / "killed.qved";
    const auto [cutOff, ownJournal] = KilledMidWrite(scratch, whole, "DELETE FROM playdata WHERE id = 4;");
    const std::string otherDb = Crafted(whole, "DROP TABLE playdata;", scratch);
    const std::string foreignJournal = KilledMidWrite(scratch, otherDb, "DELETE FROM systemvariable;").second;
    // Another database's log, as a writer in WAL mode killed after its write leaves it.
    std::string foreignLog;
    {
        SQLite::Connection db;
        ASSERT_TRUE(db.Open(scratch.string()));
        ASSERT_TRUE(db.Execute("PRAGMA journal_mode = WAL; CREATE TABLE t (x); INSERT INTO t VALUES (1);"));
        foreignLog = GameFolder::ReadBytes(scratch.string() + "-wal");
        db.Close();
        std::filesystem::remove(scratch);
    }
    ASSERT_FALSE(foreignLog.empty());
    const std::string garbage(8192, 'x');
    const struct {
        const char* name;
        std::string file, journal, log;
        std::string after;             // the save file after the start
        int slots;                     // rows of playdata 4 to 6 then
        std::vector<const char*> stray;  // the side files kept aside unplayed
        bool damaged;
    } cases[] = {
        {"the file's own journal", cutOff, ownJournal, "", whole, 1, {}, false},
        {"another database's journal", whole, foreignJournal, "", whole, 1, {"-journal"}, false},
        {"the journal of an older copy of the file", later, ownJournal, "", later, 3, {"-journal"}, false},
        {"the file's own journal and another database's log", cutOff, ownJournal, foreignLog, whole, 1, {"-wal"}, false},
        {"another database's journal and log", whole, foreignJournal, foreignLog, whole, 1, {"-journal", "-wal"}, false},
        {"a damaged file with another database's journal", garbage, foreignJournal, "", garbage, 0, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(game.UserFolder());
        std::filesystem::create_directories(game.UserFolder());
        std::ofstream(userFile, std::ios::binary) << c.file;
        std::ofstream(userFile.string() + "-journal", std::ios::binary) << c.journal;
        if (!c.log.empty()) std::ofstream(userFile.string() + "-wal", std::ios::binary) << c.log;

        TestSupport::LogCapture log;
        auto db = StartUp();
        ASSERT_TRUE(db->GetSaveDb().IsOpen());
        EXPECT_TRUE(db->UnusableSaveDb().empty()) << db->UnusableSaveDb();
        EXPECT_EQ(CountRows(db->GetSaveDb(), "playdata WHERE id BETWEEN 4 AND 6"), c.slots);
        const std::string aside = db->DamagedSaveDbKeptAs();
        EXPECT_EQ(aside.empty(), !c.damaged);
        db->Close();
        std::vector<std::string> expected = {userFile.filename().string()};
        if (c.damaged) {
            EXPECT_EQ(GameFolder::ReadBytes(aside), c.file);
            EXPECT_EQ(GameFolder::ReadBytes(aside + "-journal"), c.journal);
            expected.push_back(std::filesystem::path(aside).filename().string());
            expected.push_back(std::filesystem::path(aside).filename().string() + "-journal");
        } else {
            EXPECT_EQ(GameFolder::ReadBytes(userFile), c.after) << "the file as it was before the write that was cut off";
        }
        // Kept under a dated name, as it was (a log with the index SQLite made for it).
        for (const char* ending : c.stray) {
            const std::string line = log.Find("save db " + std::string(ending == std::string("-wal") ? "log" : "journal") +
                                              " set aside: " + userFile.string() + ending + ": ");
            const std::size_t kept = line.find("kept as ");
            ASSERT_NE(kept, std::string::npos) << line;
            const std::filesystem::path name = line.substr(kept + 8, line.find(',', kept) - kept - 8);
            EXPECT_EQ(name.parent_path(), game.UserFolder());
            EXPECT_EQ(name.filename().string().rfind("savedata.qved.stray-", 0), 0u) << name;
            EXPECT_EQ(GameFolder::ReadBytes(name), ending == std::string("-wal") ? c.log : c.journal);
        }
        for (const std::string& n : FilesIn(game.UserFolder())) {
            if (n.rfind("savedata.qved.stray-", 0) != 0) continue;
            expected.push_back(n);
            const std::string ending = n.substr(n.rfind('-'));
            EXPECT_TRUE(ending == "-shm" || std::count(c.stray.begin(), c.stray.end(), ending) == 1) << n;
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(FilesIn(game.UserFolder()), expected) << "nothing else beside the save file";
        EXPECT_TRUE(std::filesystem::is_empty(game.Temp())) << "no copy is left behind";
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
    const std::string foreignJournal =
        KilledMidWrite(game.Temp() / "other.qved", Crafted(GameFolder::ReadBytes(game.Program() / "savedata.qved"), "DROP TABLE playdata;",
                                                           game.Temp() / "other.qved"),
                       "DELETE FROM systemvariable;")
            .second;
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path& userFile)> prepare;
        bool unprivileged;
        long fileSizeLimit;  // 0: none
        std::string line;    // the log line that must name the file and the reason
        std::string reason;
        bool firstRunAgain;  // no per-user file is left
        int crypt = 0;
        bool toldUnusable = false;  // the player is told that nothing of the run is kept, and why
    } cases[] = {
        {"full data folder", [](const auto&) {}, false, 4096, "copy save db error: ", "File too large", true},
        {"read-only data folder", [&](const auto&) { readOnlyFolder(); }, true, 0, "copy save db error: ", "Permission denied", true},
        {"read-only save file",
         [&](const std::filesystem::path& userFile) {
             std::filesystem::copy_file(game.Program() / "savedata.qved", userFile);
             std::filesystem::permissions(userFile, std::filesystem::perms::owner_read | std::filesystem::perms::others_read);
         },
         true, 0, "save db cannot be written, nothing of this run will be kept: ", "the file cannot be written: Permission denied", false,
         0, true},
        {"a folder in the save file's place",
         [](const std::filesystem::path& userFile) { std::filesystem::create_directories(userFile); }, false, 0,
         "open save db error: ", "Is a directory", false},
        {"a damaged file in a read-only folder",
         [&](const std::filesystem::path& userFile) {
             std::ofstream(userFile, std::ios::binary) << std::string(8192, 'x');
             readOnlyFolder();
         },
         true, 0, "save db damaged: ", "it could not be kept aside: Permission denied", false, 0, true},
        {"a damaged file that cannot be moved",
         [&](const std::filesystem::path& userFile) {
             std::ofstream(userFile, std::ios::binary) << std::string(8192, 'x');
             SetImmutable(userFile, true);
         },
         false, 0, "save db damaged: ", "it could not be kept aside: Operation not permitted", false, 0, true},
        {"another database's journal in a read-only folder",
         [&](const std::filesystem::path& userFile) {
             std::filesystem::copy_file(game.Program() / "savedata.qved", userFile);
             std::ofstream(userFile.string() + "-journal", std::ios::binary) << foreignJournal;
             readOnlyFolder();
         },
         true, 0, "open save db error: ", "the journal beside it is not its own", false, 0, true},
        {"a scrambled first run without a temporary folder",
         [&](const auto&) { setenv("TMPDIR", noTemp.c_str(), 1); }, false, 0, "copy save db error: ",
         "no file could be made in the temporary folder " + noTemp + ": No such file or directory", true, 1},
    };
    for (const Case& c : cases) {
        if (std::string(c.name) == "a damaged file that cannot be moved" && !CanSetImmutable(game.Temp())) {
            std::fprintf(stderr, "skipped (no immutable files here): %s\n", c.name);
            continue;
        }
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
                const auto db = StartUp();
                const std::string line = log.Find(expected);
                const std::string& told = db->UnusableSaveDb();
                if (c.toldUnusable && (told.rfind(userFile.string() + ": ", 0) != 0 || told.find(c.reason) == std::string::npos)) {
                    std::fprintf(stderr, "  told: \"%s\"\n", told.c_str());
                    return 2;
                }
                if (!line.empty() && line.find(c.reason) != std::string::npos) return 0;
                for (const std::string& l : log.Lines()) std::fprintf(stderr, "  logged: %s\n", l.c_str());
                return 1;
            },
            c.unprivileged);
        EXPECT_EQ(status, 0) << c.name << ": no line \"" << expected << "... " << c.reason << "\"";
        EXPECT_EQ(std::filesystem::exists(userFile), !c.firstRunAgain) << c.name;
        std::filesystem::permissions(game.UserFolder(), std::filesystem::perms::all);
        SetImmutable(userFile, false);
        setenv("TMPDIR", game.Temp().c_str(), 1);
        std::filesystem::remove_all(game.UserFolder());
    }
}

// A save folder the player may not write, around a save file the player may: a save fails, and
// its line gives the true reason, not a missing file.
TEST(DataBaseManagerTest, AWriteInAReadOnlyFolderSaysWhy)
{
    GameFolder game;
    std::filesystem::permissions(game.Temp(), std::filesystem::perms::all);
    game.StartManagers(0, 0);
    const auto userFile = game.UserFolder() / "savedata.qved";
    StartUp()->Close();
    using std::filesystem::perms;
    std::filesystem::permissions(userFile, perms::owner_read | perms::owner_write | perms::others_read | perms::others_write);
    std::filesystem::permissions(game.UserFolder(), perms::owner_read | perms::owner_exec | perms::others_read | perms::others_exec);
    const int status = InChild(
        [&] {
            auto db = StartUp();
            Variable::PlayData data;
            if (!db->GetSaveDb().IsOpen() || data.Serialize(db->GetSaveDb(), 1)) return 3;
            const std::string failure = db->SaveDbFailure();
            if (failure.rfind(userFile.string() + ": ", 0) == 0 && failure.find("Permission denied") != std::string::npos &&
                failure.find("No such file") == std::string::npos)
                return 0;
            std::fprintf(stderr, "  failure: %s\n", failure.c_str());
            return 1;
        },
        true);
    std::filesystem::permissions(game.UserFolder(), perms::all);
    if (status == 90) GTEST_SKIP() << "no account without rights to run as";
    EXPECT_EQ(status, 0);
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
