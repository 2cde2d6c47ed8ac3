#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "support/ChildProcess.h"
#include "support/GameFolder.h"
#include "support/ScopedVariable.h"
#include "audio/SoundManager.h"
#include "debug/DebugManager.h"
#include "gamedata/TipsManager.h"
#include "io/DataBaseManager.h"
#include "io/FileManager.h"
#include "scenario/AlreadyReadTextManager.h"
#include "scenes/SaveLoadScene.h"
#include "scenes/ScenarioScene.h"
#include "scenes/SceneManager.h"
#include "variable/PlayData.h"
#include "variable/Preference.h"
#include "variable/SystemVariableManager.h"
#include "variable/VariableManager.h"
#include "windows/Dialog.h"

namespace {

// Two runs of the engine's start-up and shutdown on one game folder: the first run copies the
// shipped save database and the system variables into it; what the player changed survives.
class StartUpStorageTest : public ::testing::TestWithParam<int> {
protected:
    void Run(const std::function<void()>& during)
    {
        game.StartManagers(GetParam(), GetParam());
        game.Settings().system.debugWindow = 1;
        Scenes::SceneManager scenes;
        scenes.Initialize();
        during();
        scenes.Shutdown();
    }

    TestSupport::GameFolder game;
};

TEST_P(StartUpStorageTest, VariablesAndPreferencesSurviveARestart)
{
    Run([] {
        auto* system = Variable::SystemVariableManager::GetInstance();
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->GetValue("用語_月詠町"), 1) << "copied from the game database on the first run";
        EXPECT_TRUE(system->Exists("memory02"));
        GameData::TipsManager::GetInstance()->Unlock("用語_神様");
        ASSERT_NE(Variable::VariableManager::GetInstance(), nullptr);
        EXPECT_EQ(Variable::VariableManager::GetInstance()->Size(), 4u);
        auto* preference = Variable::Preference::GetInstance();
        EXPECT_EQ(preference->CharacterVoiceCount(), 4);
        preference->messagespeed = 0;
        preference->lastquicksaveid = 150;
        preference->GetCharacterVoice(0)->play = 0;
        EXPECT_EQ(Scenes::SceneManager::GetInstance()->deviceReady, 0);
        // Options applied later reach the sound manager and the device the start-up connected.
        Scenes::SceneManager::GetInstance()->deviceReady = 1;
        preference->bgmvolume = 6;
        preference->ApplyVolumes();
        EXPECT_EQ(Scenes::SceneManager::GetInstance()->deviceReady, 0) << "a device reset applies the full screen";
        EXPECT_DOUBLE_EQ(Audio::SoundManager::GetInstance()->GetTypeVolume(0), 1.0);
        DebugDlg* window = Debug::DebugManager::GetInstance()->Window();
        ASSERT_NE(window, nullptr);
        window->SelectSystemWatch(0, "用語_月詠町");
        window->Refresh();
        EXPECT_EQ(window->SystemWatches()[0].value, "1");
    });
    EXPECT_EQ(IO::DataBaseManager::GetInstance(), nullptr);
    EXPECT_EQ(Variable::SystemVariableManager::GetInstance(), nullptr);
    EXPECT_EQ(Debug::DebugManager::GetInstance(), nullptr);

    Run([] {
        auto* system = Variable::SystemVariableManager::GetInstance();
        EXPECT_EQ(system->GetValue("用語_神様"), 1);
        auto* preference = Variable::Preference::GetInstance();
        EXPECT_EQ(preference->messagespeed, 0);
        EXPECT_EQ(preference->lastquicksaveid, 0) << "reset when the quick saves go at shutdown";
        EXPECT_EQ(preference->GetCharacterVoice(0)->play.load(), 0);
        // The run has no start scene, which start-up names; nothing else, no database error.
        EXPECT_EQ(Debug::DebugManager::GetInstance()->Lines(),
                  std::vector<std::string>{"no scene is registered under StartSceneName()"})
            << "no database error at start-up";
    });
}

TEST_P(StartUpStorageTest, WithoutASaveDatabaseTheRunStartsFromTheGameData)
{
    std::filesystem::remove(game.Program() / "savedata.qved");
    std::filesystem::remove(game.Program() / "sd.dat");
    for (int run = 0; run < 2; ++run) {
        Run([] {
            auto* system = Variable::SystemVariableManager::GetInstance();
            EXPECT_EQ(system->GetValue("用語_月詠町"), 1);
            EXPECT_TRUE(system->Exists("ev01"));
            EXPECT_EQ(Variable::Preference::GetInstance()->messagespeed, 2) << "defaults";
            EXPECT_FALSE(IO::DataBaseManager::GetInstance()->SaveDbExists());
        });
    }
    EXPECT_TRUE(std::filesystem::is_empty(game.UserFolder()));
}

TEST_P(StartUpStorageTest, AFirstRunWithoutAReadableGameDatabaseLeavesNoSaveDatabase)
{
    const auto plain = game.Program() / "gamedata.qved", scrambled = game.Program() / "gd.dat";
    std::filesystem::rename(plain, game.Program() / "aside.qved");
    std::filesystem::rename(scrambled, game.Program() / "aside.dat");
    Run([] { EXPECT_EQ(Variable::SystemVariableManager::GetInstance()->Size(), 0u); });
    EXPECT_TRUE(std::filesystem::is_empty(game.UserFolder())) << "no save database without the start set";

    std::filesystem::rename(game.Program() / "aside.qved", plain);
    std::filesystem::rename(game.Program() / "aside.dat", scrambled);
    Run([] {
        EXPECT_EQ(Variable::SystemVariableManager::GetInstance()->GetValue("用語_月詠町"), 1)
            << "the next start is a first run again";
    });
    EXPECT_FALSE(std::filesystem::is_empty(game.UserFolder()));
}

INSTANTIATE_TEST_SUITE_P(PlainAndScrambled, StartUpStorageTest, ::testing::Values(0, 1));

// A start-up that cannot read the player's options, unlocks and read marks (another program
// holds the save database locked meanwhile) says so once and must not write its defaults over
// them at shutdown.
TEST(StartUpStorageFailureTest, WhatCouldNotBeReadAtStartUpIsNotWrittenBack)
{
    TestSupport::GameFolder game;
    std::filesystem::create_directories(game.Program().parent_path() / "Resource" / "Scenario");
    std::ofstream(game.Program().parent_path() / "Resource" / "Scenario" / "marks.qv") << "<name>a\ntext\n<name>b\n";
    const auto run = [&game](const std::function<void()>& during, const std::function<void()>& afterStart) {
        game.StartManagers(0, 0);
        game.Settings().system.debugWindow = 1;
        game.Settings().system.alreadyReadTextDelimiter = "name";
        Scenes::SceneManager scenes;
        scenes.Initialize();
        afterStart();
        during();
        scenes.Shutdown();
    };
    run(
        [] {
            GameData::TipsManager::GetInstance()->Unlock("用語_神様");
            Variable::Preference::GetInstance()->messagespeed = 0;
            auto* marks = Scenario::AlreadyReadTextManager::GetInstance();
            marks->LoadScript("marks");
            marks->MarkRead("marks", 0);
            marks->MarkRead("marks", 2);
        },
        [] {});

    const std::string saveFile = (game.UserFolder() / "savedata.qved").string();
    SQLite::Connection other;
    ASSERT_TRUE(other.Open(saveFile));
    ASSERT_TRUE(other.Execute("BEGIN EXCLUSIVE;"));
    run(
        [&saveFile] {
            EXPECT_FALSE(Variable::SystemVariableManager::GetInstance()->IsComplete());
            EXPECT_FALSE(Scenario::AlreadyReadTextManager::GetInstance()->IsRead("marks", 0));
            int told = 0;
            for (const std::string& line : Debug::DebugManager::GetInstance()->Lines()) {
                if (line.rfind("save db could not be read: " + saveFile + ": database is locked", 0) == 0) ++told;
            }
            EXPECT_EQ(told, 1) << "one line names the file and the lock";
        },
        [&other] { ASSERT_TRUE(other.Execute("COMMIT;")); });
    other.Close();

    run(
        [] {
            EXPECT_EQ(Variable::SystemVariableManager::GetInstance()->GetValue("用語_神様"), 1);
            EXPECT_EQ(Variable::SystemVariableManager::GetInstance()->GetValue("用語_月詠町"), 1);
            EXPECT_EQ(Variable::Preference::GetInstance()->messagespeed, 0);
            auto* marks = Scenario::AlreadyReadTextManager::GetInstance();
            EXPECT_TRUE(marks->IsRead("marks", 0) && marks->IsRead("marks", 2)) << "the read marks are kept";
        },
        [] {});
}

// A run that changes nothing (it reaches the title, whose opening writes the system variables and
// the save file, and ends) leaves the scrambled save file as it was: every writer writes only what
// the database does not hold already, and the file is written only when the database is ahead
// of it.
TEST(StartUpStorageWriteTest, ARunThatChangesNothingWritesNoSaveFile)
{
    TestSupport::GameFolder game;
    std::filesystem::create_directories(game.Program().parent_path() / "Resource" / "Scenario");
    std::ofstream(game.Program().parent_path() / "Resource" / "Scenario" / "marks.qv") << "<name>a\ntext\n<name>b\n";
    const auto run = [&game](const std::function<void()>& during) {
        game.StartManagers(1, 0);
        game.Settings().system.alreadyReadTextDelimiter = "name";
        Scenes::SceneManager scenes;
        scenes.Initialize();
        during();
        scenes.Shutdown();
    };
    // What the title screen does when it opens.
    const auto title = [] {
        auto* databases = IO::DataBaseManager::GetInstance();
        EXPECT_TRUE(Variable::SystemVariableManager::GetInstance()->Serialize(databases->GetSaveDb()));
        EXPECT_TRUE(databases->CommitSaveDb());
    };
    // The first run leaves something of every kind in the file: an unlock, an option, a voice
    // switch, read marks.
    run([&] {
        title();
        GameData::TipsManager::GetInstance()->Unlock("用語_神様");
        Variable::Preference::GetInstance()->messagespeed = 0;
        Variable::Preference::GetInstance()->GetCharacterVoice(1)->play = 0;
        auto* marks = Scenario::AlreadyReadTextManager::GetInstance();
        marks->LoadScript("marks");
        marks->MarkRead("marks", 0);
    });
    int writes = 0;
    IO::DataBaseManager::writeBackFailsForTesting = [&writes] {
        ++writes;
        return false;
    };
    run(title);
    EXPECT_EQ(writes, 0) << "nothing changed";
    run([&] {
        title();
        Scenario::AlreadyReadTextManager::GetInstance()->MarkRead("marks", 2);
    });
    EXPECT_EQ(writes, 1) << "a page read is written at the end";
    IO::DataBaseManager::writeBackFailsForTesting = nullptr;
    run([] { EXPECT_TRUE(Scenario::AlreadyReadTextManager::GetInstance()->IsRead("marks", 2)); });
}

// Starts and shutdowns over the player's save file, plain or scrambled, with what the start-up
// told the player and what the file holds on the disk.
class SaveStartTest : public ::testing::TestWithParam<int> {
protected:
    std::filesystem::path UserFile() const { return game.UserFolder() / (GetParam() != 0 ? "sd.dat" : "savedata.qved"); }
    // The player's file as it is on the disk now, plain, opened for a look.
    int RowsOnDisk(const std::string& sql)
    {
        const std::string bytes = TestSupport::GameFolder::ReadBytes(UserFile());
        const auto look = game.Temp() / "look.qved";
        std::ofstream(look, std::ios::binary | std::ios::trunc) << (GetParam() != 0 ? TestSupport::GameFolder::Inverted(bytes) : bytes);
        SQLite::Connection db;
        if (!db.OpenReadOnly(look.string())) return -1;
        auto statement = db.Prepare(sql);
        const int rows = statement && statement->StepRow() ? statement->ColumnInt(0) : -1;
        statement.reset();
        db.Close();
        std::filesystem::remove(look);
        return rows;
    }
    // A start and a shutdown with `during` between; SQL on the save database that runs away
    // (a million steps of SQLite's machine, far beyond any of the engine's statements) is ended
    // and counted instead of hanging the test. With `userDataReadOnly` the run may write nothing
    // in the per-user folder, for that reason.
    void Run(const std::function<void()>& during, const std::string& userDataReadOnly = {})
    {
        game.StartManagers(GetParam(), GetParam());
        game.Settings().system.debugWindow = 1;
        if (!userDataReadOnly.empty()) IO::FileManager::GetInstance()->MakeUserDataReadOnly(userDataReadOnly);
        Scenes::SceneManager scenes;
        testing::internal::CaptureStderr();
        scenes.Initialize();
        told = testing::internal::GetCapturedStderr();
        if (sqlite3* saveDb = IO::DataBaseManager::GetInstance()->GetSaveDb().Handle())
            sqlite3_progress_handler(saveDb, 1000, [](void* steps) { return ++*static_cast<int*>(steps) > 1000 ? 1 : 0; },
                                     &thousandSteps);
        during();
        scenes.Shutdown();
    }

    // A run that saves slot 3 (going on from line 7) as the last save.
    void RunSavingSlot3()
    {
        Run([] {
            auto* databases = IO::DataBaseManager::GetInstance();
            Variable::PlayData& play = *Variable::PlayData::GetInstance();
            play.scriptline = 7;
            EXPECT_TRUE(play.Serialize(databases->GetSaveDb(), 3));
            Variable::Preference::GetInstance()->lastsaveid = 3;
            EXPECT_TRUE(databases->CommitSaveDb());
        });
    }

    TestSupport::GameFolder game;
    std::string told;  // what the start-up told the player (no display here: on stderr)
    int thousandSteps = 0;
};

// Crafted save files (tests/fuzz/crafted-saves/, SQL run on a copy of the shipped save database)
// in place of the player's: each start either keeps a damaged file aside and tells the player,
// or opens the file as data, so that none of its triggers and views runs; every start, save and
// shutdown ends, and what is saved reaches the player's file.
class CraftedSaveStartTest : public SaveStartTest {
protected:
    // The shipped save database changed by the crafted file's SQL, stored as the player's.
    void PlaceCrafted(const std::string& name)
    {
        const auto scratch = game.Temp() / "crafted.qved";
        std::filesystem::copy_file(game.Program() / "savedata.qved", scratch, std::filesystem::copy_options::overwrite_existing);
        {
            SQLite::Connection db;
            ASSERT_TRUE(db.Open(scratch.string()));
            const std::string sql =
                TestSupport::ReadSource("tests/fuzz/crafted-saves/" + name + ".sql");
            ASSERT_TRUE(db.Execute(sql.c_str())) << db.ErrorMessage();
        }
        const std::string bytes = TestSupport::GameFolder::ReadBytes(scratch);
        std::filesystem::remove(scratch);
        std::filesystem::create_directories(game.UserFolder());
        std::ofstream(UserFile(), std::ios::binary | std::ios::trunc)
            << (GetParam() != 0 ? TestSupport::GameFolder::Inverted(bytes) : bytes);
    }
};

TEST_P(CraftedSaveStartTest, DamagedFilesAreKeptAsideAndTheSavesStartAnew)
{
    for (const std::string name : {"without-a-slot-table", "endless-view-for-read-marks"}) {
        SCOPED_TRACE(name);
        PlaceCrafted(name);
        std::string keptAs;
        Run([&] {
            keptAs = IO::DataBaseManager::GetInstance()->DamagedSaveDbKeptAs();
            // The start-up's own play data: a second one would take the singleton from it.
            Variable::PlayData& play = *Variable::PlayData::GetInstance();
            EXPECT_TRUE(play.Serialize(IO::DataBaseManager::GetInstance()->GetSaveDb(), 3)) << "saving works";
            EXPECT_TRUE(IO::DataBaseManager::GetInstance()->CommitSaveDb());
        });
        ASSERT_FALSE(keptAs.empty());
        EXPECT_NE(told.find("セーブデータが壊れていたため"), std::string::npos) << told;
        EXPECT_NE(told.find(keptAs), std::string::npos) << told;
        EXPECT_TRUE(std::filesystem::exists(keptAs));
        EXPECT_EQ(thousandSteps, 0);
        EXPECT_EQ(RowsOnDisk("SELECT count(*) FROM playdata WHERE id = 3"), 1);
        std::filesystem::remove(keptAs);
    }
}

TEST_P(CraftedSaveStartTest, TriggersOfTheFileNeverRun)
{
    // An endless trigger on saving: the first save of a slot.
    PlaceCrafted("endless-trigger-on-saving");
    Run([] {
        auto* databases = IO::DataBaseManager::GetInstance();
        EXPECT_TRUE(databases->DamagedSaveDbKeptAs().empty()) << "a file with triggers is data like any other";
        Variable::PlayData& play = *Variable::PlayData::GetInstance();
        play.scriptline = 5;
        EXPECT_TRUE(play.Serialize(databases->GetSaveDb(), 1));
        EXPECT_TRUE(databases->CommitSaveDb());
    });
    EXPECT_EQ(thousandSteps, 0);
    EXPECT_EQ(RowsOnDisk("SELECT count(*) FROM playdata WHERE id = 1"), 1);

    // An endless trigger on deleting: the quick saves go at shutdown.
    PlaceCrafted("endless-trigger-on-deleting");
    thousandSteps = 0;
    Run([] {});
    EXPECT_EQ(thousandSteps, 0);
    EXPECT_EQ(RowsOnDisk("SELECT count(*) FROM playdata WHERE id = 100"), 0) << "the quick save went";
}

TEST_P(CraftedSaveStartTest, AFileLeftInWalModeIsWrittenWhole)
{
    PlaceCrafted("left-in-wal-mode");
    Run([this] {
        auto* databases = IO::DataBaseManager::GetInstance();
        Variable::PlayData& play = *Variable::PlayData::GetInstance();
        play.scriptline = 5;
        EXPECT_TRUE(play.Serialize(databases->GetSaveDb(), 1));
        EXPECT_TRUE(databases->CommitSaveDb());
        EXPECT_EQ(RowsOnDisk("SELECT count(*) FROM playdata WHERE id IN (0, 1)"), 2) << "what a kill now leaves";
    });
    EXPECT_EQ(thousandSteps, 0);
    const std::string bytes = TestSupport::GameFolder::ReadBytes(UserFile());
    EXPECT_EQ((GetParam() != 0 ? TestSupport::GameFolder::Inverted(bytes) : bytes)[18], 1) << "a rollback journal file now";
}

// What stands in the save file's place may be no file at all. The start opens none of these (a
// named pipe would hold it for good), replaces none, and tells the player why nothing of the run
// is kept.
TEST_P(CraftedSaveStartTest, NoFileInTheSaveFilesPlaceIsToldWithTheTrueReason)
{
    const std::filesystem::path file = UserFile();
    const std::filesystem::path gone = game.Temp() / "gone.qved";
    const struct {
        const char* name;
        std::function<void()> place;
        std::string reason;
    } cases[] = {
        {"a folder", [&] { std::filesystem::create_directories(file); }, "Is a directory"},
        {"a named pipe", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, "a named pipe, not a file"},
        {"a loop of links", [&] { std::filesystem::create_symlink(file.filename(), file); }, "Too many levels of symbolic links"},
        {"a link to a missing file", [&] { std::filesystem::create_symlink(gone, file); }, "a link to a missing file: " + gone.string()},
    };
    std::filesystem::create_directories(game.UserFolder());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.place();
        const auto kind = std::filesystem::symlink_status(file).type();
        // A start held by the pipe would never end: a generous bound ends the test instead (it
        // measures nothing).
        ::alarm(60);
        Run([] { EXPECT_FALSE(IO::DataBaseManager::GetInstance()->GetSaveDb().IsOpen()); });
        ::alarm(0);
        EXPECT_NE(told.find("セーブデータのファイルを開けないため"), std::string::npos) << told;
        EXPECT_NE(told.find(file.string() + ": " + c.reason), std::string::npos) << told;
        EXPECT_EQ(std::filesystem::symlink_status(file).type(), kind) << "left as it was";
        std::filesystem::remove_all(file);
    }
}

INSTANTIATE_TEST_SUITE_P(PlainAndScrambled, CraftedSaveStartTest, ::testing::Values(0, 1));

std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// Each file of a folder with its size and the time it was last written.
std::vector<std::tuple<std::string, std::uintmax_t, std::filesystem::file_time_type>> Listing(const std::filesystem::path& folder)
{
    std::vector<std::tuple<std::string, std::uintmax_t, std::filesystem::file_time_type>> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files.emplace_back(entry.path().filename().string(), entry.file_size(), entry.last_write_time());
    std::sort(files.begin(), files.end());
    return files;
}

// A run that may write nothing in the per-user folder (no lock keeps another copy of the game out
// of it) reads the saves there and plays on, but changes nothing of the folder: neither the save
// file (however the run saves, sets options or ends), nor what looks left over by a killed write
// (it may be the other copy's write under way), nor the quick saves (the other copy's). The
// player is told once, with the reason; a later run that may write finds nothing of it.
TEST_P(SaveStartTest, ARunThatMayWriteNothingReadsTheSavesAndLeavesTheFolderAsItIs)
{
    RunSavingSlot3();
    // Another copy's quick save, and its writes under way, stand beside the file.
    {
        const std::string bytes = TestSupport::GameFolder::ReadBytes(UserFile());
        const auto plain = game.Temp() / "other.qved";
        std::ofstream(plain, std::ios::binary | std::ios::trunc) << (GetParam() != 0 ? TestSupport::GameFolder::Inverted(bytes) : bytes);
        SQLite::Connection db;
        ASSERT_TRUE(db.Open(plain.string()));
        ASSERT_TRUE(db.Execute("CREATE TEMP TABLE quick AS SELECT * FROM playdata WHERE id = 3; UPDATE quick SET id = 100; "
                               "INSERT INTO playdata SELECT * FROM quick;"));
        db.Close();
        const std::string changed = TestSupport::GameFolder::ReadBytes(plain);
        std::ofstream(UserFile(), std::ios::binary | std::ios::trunc)
            << (GetParam() != 0 ? TestSupport::GameFolder::Inverted(changed) : changed);
        std::filesystem::remove(plain);
    }
    for (const std::string name : {UserFile().filename().string() + ".QVe4xY9zQ", std::string("64.qvei"), std::string("thumbnail.qve")})
        std::ofstream(game.UserFolder() / name) << "another copy's";
    const auto before = Listing(game.UserFolder());
    const std::string bytes = TestSupport::GameFolder::ReadBytes(UserFile());

    const std::string why = game.UserFolder().string() + ": the file system keeps no locks on it";
    Run(
        [] {
            auto* databases = IO::DataBaseManager::GetInstance();
            SQLite::Connection& saveDb = databases->GetSaveDb();
            ASSERT_TRUE(saveDb.IsOpen());
            auto slots = saveDb.Prepare("SELECT count(*) FROM playdata WHERE id IN (3, 100)");
            ASSERT_TRUE(slots && slots->StepRow());
            EXPECT_EQ(slots->ColumnInt(0), 2) << "the saves are read";
            slots.reset();
            Variable::PlayData& play = *Variable::PlayData::GetInstance();
            play.scriptline = 9;
            EXPECT_TRUE(play.Serialize(saveDb, 5)) << "a save goes into memory";
            EXPECT_FALSE(databases->CommitSaveDb()) << "and no further";
            Variable::Preference::GetInstance()->messagespeed = 0;
        },
        why);
    EXPECT_EQ(Occurrences(told, std::string(Scenes::SceneManager::SaveFolderUnlockedMessage) + "\n" + why), 1u) << told;
    EXPECT_EQ(told.find("セーブデータのファイルを開けないため"), std::string::npos) << told;
    EXPECT_EQ(Listing(game.UserFolder()), before) << "nothing of the folder changed";
    EXPECT_EQ(TestSupport::GameFolder::ReadBytes(UserFile()), bytes);

    Run([] { EXPECT_EQ(Variable::Preference::GetInstance()->messagespeed, 2) << "the option was not kept"; });
    EXPECT_EQ(RowsOnDisk("SELECT count(*) FROM playdata WHERE id = 5"), 0);
    EXPECT_EQ(RowsOnDisk("SELECT count(*) FROM playdata WHERE id = 3"), 1);
}

// The saves the run's lists show (each slot with the line it goes on from), and the ids of the
// last save and the next quick save.
std::string SlotLists()
{
    std::string lists;
    auto slots = IO::DataBaseManager::GetInstance()->GetSaveDb().Prepare("SELECT id, scriptline FROM playdata ORDER BY id");
    while (slots && slots->StepRow()) lists += std::to_string(slots->ColumnInt(0)) + "@" + std::to_string(slots->ColumnInt(1)) + " ";
    const Variable::Preference& preference = *Variable::Preference::GetInstance();
    return lists + "last " + std::to_string(preference.lastsaveid) + ", quick " + std::to_string(preference.lastquicksaveid);
}

// Every save asked for in a run that may write nothing (the quick save, the save screen, which the
// script's save point opens too) is refused before anything is stored: the player is told that
// nothing of this run is kept, never that a slot may be lost; the lists show what the file holds,
// and the file is not touched.
TEST_P(SaveStartTest, ARunThatMayWriteNothingRefusesEverySaveAndSaysSo)
{
    RunSavingSlot3();
    const auto before = Listing(game.UserFolder());
    const std::string bytes = TestSupport::GameFolder::ReadBytes(UserFile());

    Run(
        [&] {
            Scenes::SceneManager& scenes = *Scenes::SceneManager::GetInstance();
            auto* story = dynamic_cast<Scenes::ScenarioScene*>(scenes.CreateScene("ScenarioScene"));
            auto* screen = dynamic_cast<Scenes::SaveLoadScene*>(scenes.CreateScene("SaveLoadScene"));
            ASSERT_TRUE(story != nullptr && screen != nullptr);
            scenes.current = story;
            screen->caller = story;
            const std::string lists = SlotLists();
            EXPECT_EQ(lists, "3@7 last 3, quick 0");
            const struct {
                const char* name;
                int slot;
                std::function<void()> save;
            } saves[] = {
                {"a quick save", 100, [&] { story->DispatchTextBoxButton("tbU_QSAVE"); }},
                {"a save in an empty slot", 5, [&] { EXPECT_FALSE(screen->SaveToSlot(5)); }},
                {"a save over the slot the file holds", 3, [&] { EXPECT_FALSE(screen->SaveToSlot(3)); }},
            };
            for (const auto& s : saves) {
                SCOPED_TRACE(s.name);
                scenes.OpenNotice("Earlier", "");
                s.save();
                const std::vector<std::string> lines = Debug::DebugManager::GetInstance()->Lines();
                EXPECT_EQ(std::count(lines.begin(), lines.end(),
                                     "save refused(" + std::to_string(s.slot) + "): nothing of this run is kept: the folder: no lock"),
                          1);
                ASSERT_NE(scenes.dialog, nullptr) << "the player is told";
                EXPECT_EQ(scenes.dialog->dialogName, Scenes::SceneManager::SaveFailedDialog);
                EXPECT_EQ(scenes.dialog->messageText.text, "セーブできませんでした。<br>このプレイの内容は保存されません。");
                EXPECT_EQ(SlotLists(), lists) << "as the file has them";
                EXPECT_TRUE(TestSupport::GameFolder::ReadBytes(UserFile()) == bytes) << "the file as it was";
            }
            EXPECT_EQ(Occurrences(told, "このプレイの内容は保存されません"), 1u) << "the start said so once";
        },
        "the folder: no lock");
    EXPECT_EQ(Listing(game.UserFolder()), before) << "nothing of the folder changed";
    EXPECT_EQ(TestSupport::GameFolder::ReadBytes(UserFile()), bytes);
}

// A save file that cannot be written where it lies (a read-only file system; here a file or a
// folder the player may only read, the lock of the folder held): the run reads the saves, writes
// nothing, and the player is told once, at start, with the file and the reason. A first run in
// such a folder makes no file, and is told once too.
TEST_P(SaveStartTest, ASaveFileThatCannotBeWrittenIsToldOnceAtStartAndLeftAsItIs)
{
    using std::filesystem::perms;
    const perms readable = perms::owner_read | perms::group_read | perms::others_read;
    const perms writable = readable | perms::owner_write | perms::group_write | perms::others_write;
    const perms enterable = readable | perms::owner_exec | perms::group_exec | perms::others_exec;
    const struct {
        const char* name;
        bool firstRun;
        perms file;
        perms folder;
        std::string reason;
    } cases[] = {
        {"the file read-only", false, readable, perms::all, "the file cannot be written: Permission denied"},
        {"the folder read-only", false, writable, enterable,
         "the folder " + game.UserFolder().string() + " cannot be written: Permission denied"},
        {"a first run in a read-only folder", true, perms::none, enterable, "no save database could be made: Permission denied"},
    };
    // Every account may use the temporary folder, as the system's own.
    std::filesystem::permissions(game.Temp(), perms::all);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::create_directories(game.UserFolder());
        if (!c.firstRun) {
            RunSavingSlot3();
            std::filesystem::permissions(UserFile(), c.file);
        }
        std::filesystem::permissions(game.UserFolder(), c.folder);
        const auto before = Listing(game.UserFolder());
        const std::string bytes = TestSupport::GameFolder::ReadBytes(UserFile());
        const int status = TestSupport::InChild(
            [&] {
                int read = -1;
                Run([&] {
                    SQLite::Connection& saveDb = IO::DataBaseManager::GetInstance()->GetSaveDb();
                    auto slot = saveDb.Prepare("SELECT count(*) FROM playdata WHERE id = 3");
                    read = slot && slot->StepRow() ? slot->ColumnInt(0) : -1;
                    slot.reset();
                    Variable::PlayData::GetInstance()->Serialize(saveDb, 5);
                    IO::DataBaseManager::GetInstance()->CommitSaveDb();
                });
                int fault = 0;
                if (Occurrences(told, "このプレイの内容は保存されません") != 1) fault = 1;
                else if (Occurrences(told, "セーブデータのファイルを開けないため") != 1) fault = 2;
                else if (told.find(UserFile().string() + ": " + c.reason) == std::string::npos) fault = 3;
                else if (read != (c.firstRun ? -1 : 1)) fault = 4;
                if (fault != 0) std::fprintf(stderr, "  told: %s\n", told.c_str());
                return fault;
            },
            true);
        if (status == 90) GTEST_SKIP() << "no account without rights to run as";
        EXPECT_EQ(status, 0) << "1, 2: not told once; 3: not with the file and the reason; 4: the saves not read";
        EXPECT_EQ(Listing(game.UserFolder()), before) << "nothing of the folder changed";
        EXPECT_TRUE(TestSupport::GameFolder::ReadBytes(UserFile()) == bytes) << "the file as it was";
        std::filesystem::permissions(game.UserFolder(), perms::all);
        std::filesystem::remove_all(game.UserFolder());
    }
}

// On a first run that may write nothing there no save file is made: the run plays from the game's
// start values, and is told.
TEST_P(SaveStartTest, AFirstRunThatMayWriteNothingMakesNoSaveFile)
{
    std::filesystem::create_directories(game.UserFolder());
    Run([] { EXPECT_FALSE(IO::DataBaseManager::GetInstance()->GetSaveDb().IsOpen()); }, "the folder: no lock");
    EXPECT_EQ(Occurrences(told, Scenes::SceneManager::SaveFolderUnlockedMessage), 1u) << told;
    EXPECT_TRUE(std::filesystem::is_empty(game.UserFolder()));
}

// The scrambled save file is worked on through a copy in the temporary folder: without a usable
// one (missing, or something else in its place) nothing of the run can be kept, whether the file
// is there or still to be made, and the player is told, with the file and the reason. It stays as
// it was. The plain file needs none: its saves are kept.
TEST_P(SaveStartTest, WithoutAUsableTemporaryFolderThePlayerIsToldWhenNothingIsKept)
{
    const struct {
        const char* name;
        std::function<std::string()> place;  // the folder TMPDIR names
        std::string reason;
    } cases[] = {
        {"missing", [&] { return (game.Temp() / "gone").string(); }, "No such file or directory"},
        {"a file in its place",
         [&] {
             std::ofstream(game.Temp() / "file") << "not a folder";
             return (game.Temp() / "file").string();
         },
         "Not a directory"},
    };
    for (const auto& c : cases) {
        for (const bool firstRun : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (firstRun ? ", first run" : ", later run"));
            std::filesystem::remove_all(game.UserFolder());
            if (!firstRun) Run([] {});
            const std::string bytes = firstRun ? std::string() : TestSupport::GameFolder::ReadBytes(UserFile());
            {
                const TestSupport::ScopedVariable tmp("TMPDIR", c.place());
                Run([] {
                    Variable::PlayData& play = *Variable::PlayData::GetInstance();
                    play.scriptline = 4;
                    play.Serialize(IO::DataBaseManager::GetInstance()->GetSaveDb(), 6);
                    IO::DataBaseManager::GetInstance()->CommitSaveDb();
                });
            }
            if (GetParam() != 0) {
                EXPECT_NE(told.find("セーブデータのファイルを開けないため"), std::string::npos) << told;
                EXPECT_NE(told.find(UserFile().string() + ": "), std::string::npos) << told;
                EXPECT_NE(told.find(c.reason), std::string::npos) << told;
                EXPECT_EQ(std::filesystem::exists(UserFile()), !firstRun);
                if (!firstRun) EXPECT_EQ(TestSupport::GameFolder::ReadBytes(UserFile()), bytes) << "left as it was";
            } else {
                EXPECT_EQ(told.find("セーブデータのファイルを開けないため"), std::string::npos) << told;
                EXPECT_EQ(RowsOnDisk("SELECT count(*) FROM playdata WHERE id = 6"), 1);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PlainAndScrambled, SaveStartTest, ::testing::Values(0, 1));

}  // namespace
