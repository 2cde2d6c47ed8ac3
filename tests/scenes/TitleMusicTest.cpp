#include <gtest/gtest.h>

#include <filesystem>

#include "audio/SoundManager.h"
#include "io/FileManager.h"
#include "platform/audio/AudioDevice.h"
#include "platform/timer/PeriodicTimer.h"
#include "scenes/TitleMusic.h"
#include "setting/SettingManager.h"
#include "variable/SystemVariableManager.h"

namespace {

// One run of the program: the first title music resets the ending flag read from the save data;
// a flag set by a script later in the run brings the second title music.
TEST(TitleMusic, EndingFlagCountsOnlyForTheRunThatSetIt)
{
    const std::filesystem::path game = std::filesystem::path(ZANDREL_BINARY_DIR) / "game";
    IO::FileManager files(IO::FileManager::Locations{(game / "System" / "zandrel").string(), "/tmp", "/tmp"});
    Setting::SettingManager settings;
    Audio::SoundManager sound;
    sound.Initialize(std::make_unique<Platform::ManualAudioDevice>(44100), std::make_unique<Platform::ManualTimer>());
    Variable::SystemVariableManager variables;
    variables.Add("HXRED判定", 1);  // stored by an ending in an earlier run

    Utility::PlayTitleBgm();
    EXPECT_EQ(variables.GetValue("HXRED判定"), 0);
    EXPECT_TRUE(sound.IsLoaded("BGM06"));
    EXPECT_FALSE(sound.IsLoaded("BGM16"));

    variables.Set("HXRED判定", 1);  // a script reached the ending
    Utility::PlayTitleBgm();
    EXPECT_TRUE(sound.IsLoaded("BGM16"));
    EXPECT_EQ(Utility::ChooseTitleBgm(), "BGM16");
}

TEST(TitleMusic, MissingFlagIsNotCreated)
{
    Variable::SystemVariableManager variables;
    EXPECT_EQ(Utility::ChooseTitleBgm(), "BGM06");
    EXPECT_FALSE(variables.Exists("HXRED判定"));
}

}  // namespace
