#include <gtest/gtest.h>

#include "support/GameFolder.h"
#include "io/DataBaseManager.h"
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

    // The history database starts as a copy of the save database, then goes its own way.
    EXPECT_EQ(CountRows(db->GetHistoryDb(), "playdata"), 1);
    ASSERT_TRUE(data.Serialize(db->GetHistoryDb(), 500));
    EXPECT_EQ(CountRows(db->GetHistoryDb(), "playdata"), 2);
    EXPECT_EQ(CountRows(db->GetSaveDb(), "playdata"), 1);
    ASSERT_TRUE(play.Delete(db->GetSaveDb(), 4));
    EXPECT_EQ(CountRows(db->GetHistoryDb(), "playvariable"), 4);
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
    EXPECT_EQ(CountRows(db->GetGameDb(), "tips"), 4);
    EXPECT_FALSE(db->GetGameDb().Execute("DELETE FROM tips")) << "the game database is read only";
    db->Close();
    EXPECT_TRUE(std::filesystem::is_empty(game.Temp()));
}

TEST(DataBaseManagerTest, MissingGameDatabaseIsAFailureNotANewFile)
{
    TestSupport::LogCapture log;
    GameFolder game;
    std::filesystem::remove(game.Program() / "gamedata.qved");
    game.StartManagers(0, 0);
    IO::DataBaseManager db;
    EXPECT_FALSE(db.OpenGameDb());
    EXPECT_FALSE(db.GetGameDb().IsOpen());
    EXPECT_FALSE(std::filesystem::exists(game.Program() / "gamedata.qved"));
    EXPECT_TRUE(log.Contains("open game db error"));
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

TEST(DataBaseManagerTest, HistoryDatabaseWithoutSaveDatabaseReportsTheBackup)
{
    TestSupport::LogCapture log;
    GameFolder game;
    game.StartManagers(0, 0);
    IO::DataBaseManager db;
    EXPECT_FALSE(db.OpenHistoryDb());
    EXPECT_TRUE(log.Contains("backup error."));
}

}  // namespace
