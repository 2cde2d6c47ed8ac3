#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/GameFolder.h"
#include "audio/SoundManager.h"
#include "debug/DebugManager.h"
#include "gamedata/TipsManager.h"
#include "io/DataBaseManager.h"
#include "scenes/SceneManager.h"
#include "variable/PlayData.h"
#include "variable/Preference.h"
#include "variable/SystemVariableManager.h"
#include "variable/VariableManager.h"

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

// A start-up that cannot read the player's options and unlocks (another program holds the save
// database locked meanwhile) must not write its defaults over them at shutdown.
TEST(StartUpStorageFailureTest, WhatCouldNotBeReadAtStartUpIsNotWrittenBack)
{
    TestSupport::GameFolder game;
    const auto run = [&game](const std::function<void()>& during, const std::function<void()>& afterStart) {
        game.StartManagers(0, 0);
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
        },
        [] {});

    SQLite::Connection other;
    ASSERT_TRUE(other.Open((game.UserFolder() / "savedata.qved").string()));
    ASSERT_TRUE(other.Execute("BEGIN EXCLUSIVE;"));
    run([] { EXPECT_FALSE(Variable::SystemVariableManager::GetInstance()->IsComplete()); },
        [&other] { ASSERT_TRUE(other.Execute("COMMIT;")); });
    other.Close();

    run(
        [] {
            EXPECT_EQ(Variable::SystemVariableManager::GetInstance()->GetValue("用語_神様"), 1);
            EXPECT_EQ(Variable::SystemVariableManager::GetInstance()->GetValue("用語_月詠町"), 1);
            EXPECT_EQ(Variable::Preference::GetInstance()->messagespeed, 0);
        },
        [] {});
}

}  // namespace
