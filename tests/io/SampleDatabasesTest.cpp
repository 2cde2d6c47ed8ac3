#include <gtest/gtest.h>

#include <cstdlib>

#include "support/TempFolder.h"
#include "gamedata/TipsManager.h"
#include "io/DataBaseManager.h"
#include "io/FileManager.h"
#include "setting/SettingManager.h"
#include "variable/Preference.h"
#include "variable/SystemVariableManager.h"
#include "variable/VariableManager.h"

namespace {

// The engine opens the sample game's databases from the program's folder the build made, plain
// and scrambled, and copies the shipped save database into a per-user folder of the test's own.
class SampleDatabasesTest : public ::testing::TestWithParam<int> {};

TEST_P(SampleDatabasesTest, ShippedDatabasesOpenAndHoldTheirRows)
{
    TestSupport::TempFolder user;
    setenv("TMPDIR", user.Path().c_str(), 1);
    IO::FileManager files(IO::FileManager::Locations{std::string(ZANDREL_BINARY_DIR) + "/game/System/zandrel",
                                                     user.Path().string(), user.Path().string()});
    Setting::SettingManager settings;
    settings.system.companyName = "Zandrel";
    settings.system.productName = "SampleGame";
    settings.system.version = 100;
    settings.system.saveDataCrypt = GetParam();
    settings.system.gameDataCrypt = GetParam();

    IO::DataBaseManager db;
    EXPECT_FALSE(db.SaveDbExists());
    ASSERT_TRUE(db.OpenGameDb());
    ASSERT_TRUE(db.OpenSaveDb());
    ASSERT_TRUE(db.OpenHistoryDb());

    Variable::SystemVariableManager system;
    system.Initialize(db.GetGameDb());
    // The story's rows and the extras' (ending flags, terms, pictures, memories, voice unlocks,
    // the two grooming sets' unlocks).
    EXPECT_EQ(system.Size(), 82u);
    Variable::VariableManager play;
    play.Initialize(db.GetGameDb());
    EXPECT_EQ(play.Size(), 10u) << "two of the story, eight affection values (the story raises two of them)";
    GameData::TipsManager tips;
    tips.Load(db.GetGameDb());
    EXPECT_EQ(tips.Size(), 27u);
    Variable::Preference preference;
    preference.messagespeed = 0;
    EXPECT_TRUE(preference.Deserialize(db.GetSaveDb()));
    EXPECT_EQ(preference.messagespeed, 2);
    EXPECT_TRUE(preference.DeserializeCharacterVoices(db.GetSaveDb()));
    EXPECT_EQ(preference.CharacterVoiceCount(), 4);
    db.Close();
    EXPECT_TRUE(db.SaveDbExists());
    unsetenv("TMPDIR");
}

INSTANTIATE_TEST_SUITE_P(PlainAndScrambled, SampleDatabasesTest, ::testing::Values(0, 1));

}  // namespace
