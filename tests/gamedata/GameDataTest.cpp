#include <gtest/gtest.h>

#include "../support/SchemaDatabase.h"
#include "gamedata/AchievementManager.h"
#include "gamedata/EventGraphicManager.h"
#include "gamedata/TipsManager.h"
#include "variable/SystemVariableManager.h"

namespace {

class GameDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(game.Open(":memory:"));
        TestSupport::ApplySchema(game, "gamedata", true);
        variables.Initialize(game);
    }
    void TearDown() override { GameData::AchievementManager::SetPictureLoader(nullptr); }

    SQLite::Connection game;
    Variable::SystemVariableManager variables;
};

TEST_F(GameDataTest, AchievementIsQueuedOncePerFlag)
{
    GameData::AchievementManager achievements(&game);
    achievements.Notify("achieve_first_choice", 1);
    EXPECT_EQ(achievements.QueueLength(), 1u);
    variables.Set("achieve_first_choice", 1);
    achievements.Notify("achieve_first_choice", 1);
    achievements.Notify("achieve_first_choice", 0);
    achievements.Notify("memory01", 1) /* a memory, not an achievement */;
    achievements.Notify("ev01", 1);
    achievements.Notify("no such flag", 1);
    EXPECT_EQ(achievements.QueueLength(), 1u);
    EXPECT_EQ(variables.GetValue("achieve_first_choice"), 1) << "notifying changes no variable";
    variables.Set("ED到達", 0);
    achievements.Notify("ED到達", 0);
    EXPECT_EQ(achievements.QueueLength(), 1u) << "a change to 0 earns nothing";
    achievements.Notify("ED到達", 3);
    ASSERT_EQ(achievements.QueueLength(), 2u);
    EXPECT_EQ(achievements.GetFront()->picturePath, "Adv\\achievement01.png");
}

TEST_F(GameDataTest, PopupsPlayOneAfterTheOtherFor106FramesEach)
{
    GameData::AchievementManager achievements(&game);
    achievements.Notify("achieve_first_choice", 1);
    achievements.Notify("ED到達", 1);
    std::vector<float> xs;
    int frames = 0;
    while (achievements.QueueLength() == 2) {
        const auto* front = achievements.GetFront();
        ASSERT_NE(front, nullptr);
        achievements.Update();
        if (achievements.QueueLength() == 2) xs.push_back(front->x);
        ++frames;
        ASSERT_LT(frames, 1000);
    }
    EXPECT_EQ(frames, 106);
    EXPECT_EQ(xs.front(), 1024.0f);
    EXPECT_EQ(xs[30], 728.0f);
    EXPECT_EQ(xs.back(), 729.0f);
    EXPECT_EQ(achievements.GetFront()->picturePath, "Adv\\achievement02.png");
    EXPECT_EQ(achievements.GetFront()->y, 64.0f);
    achievements.Clear();
    EXPECT_EQ(achievements.QueueLength(), 0u);
}

TEST_F(GameDataTest, PopupWithoutPictureIsDroppedOnItsFirstUpdate)
{
    GameData::AchievementManager::SetPictureLoader([](const std::string&) { return false; });
    GameData::AchievementManager achievements(&game);
    achievements.Notify("achieve_first_choice", 1);
    ASSERT_EQ(achievements.QueueLength(), 1u);
    EXPECT_EQ(achievements.GetFront(), nullptr);
    achievements.Update();
    EXPECT_EQ(achievements.QueueLength(), 0u);
}

TEST_F(GameDataTest, TermsLoadAndUnlock)
{
    GameData::TipsManager tips;
    tips.Load(game);
    EXPECT_EQ(tips.Size(), 3u);
    const auto* tip = tips.Find("用語_月詠町");
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->word, "月詠町") << "the first row of a name is kept";
    EXPECT_EQ(tip->kanatype, 7);
    EXPECT_EQ(tip->kana, "つくよみちょう");
    EXPECT_EQ(tips.Find(""), nullptr);

    tips.Unlock("用語_天の川");
    EXPECT_EQ(variables.GetValue("用語_天の川"), 1);
    variables.Set("用語_神様", 2);
    tips.Unlock("用語_神様");
    EXPECT_EQ(variables.GetValue("用語_神様"), 2);
    tips.Unlock("ev01");  // a system variable, but no term
    EXPECT_EQ(variables.GetValue("ev01"), 0);
    tips.Unlock("");
}

TEST_F(GameDataTest, EventPicturesAreMarkedOnlyWhenListed)
{
    GameData::EventGraphicManager pictures;
    pictures.MarkSeen("ev01.png");
    EXPECT_EQ(variables.GetValue("ev01"), 0) << "nothing listed";
    pictures.List("ev01");
    pictures.MarkSeen("ev01.PNG");
    pictures.MarkSeen("ev01");
    pictures.MarkSeen(".png");
    EXPECT_EQ(variables.GetValue("ev01"), 0);
    pictures.MarkSeen("ev01.png");
    EXPECT_EQ(variables.GetValue("ev01"), 1);
    variables.Set("ev01", 2);
    pictures.MarkSeen("ev01.png");
    EXPECT_EQ(variables.GetValue("ev01"), 2);
}

}  // namespace
