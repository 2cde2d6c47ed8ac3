/*
 * Checks the managers that read the game database's tables: achievement popups queued from flag
 * changes and played on the recording device, terms loaded from the tips table and unlocked into
 * system variables, and event pictures marked seen. Each fixture opens an in-memory database,
 * applies the gamedata schema and initialises the system variables from it. The managers built in
 * the tests are never handed that variable store, yet their effects show up in it, so it must be
 * initialised before any manager acts.
 */
#include <gtest/gtest.h>

#include "support/DrawingFixture.h"
#include "support/SchemaDatabase.h"
#include "io/FileManager.h"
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

    SQLite::Connection game;
    Variable::SystemVariableManager variables;
};

// Popups on the recording device, with their pictures in the texture folder's "Adv\".
class AchievementTest : public DrawingTesting::DrawingFixture {
protected:
    void SetUp() override
    {
        DrawingFixture::SetUp();
        ASSERT_TRUE(game.Open(":memory:"));
        TestSupport::ApplySchema(game, "gamedata", true);
        variables.Initialize(game);
        // Only the file manager is made here; its locations all lie under the drawing fixture's
        // folder, where the popup pictures are then written.
        files = std::make_unique<IO::FileManager>(
            IO::FileManager::Locations{(folder / "System" / "zandrel").string(), folder.string(), folder.string()});
        std::filesystem::create_directories(folder / "Resource" / "Texture" / "Adv");
        // Both popup pictures are 296 by 64, the width the first test reads back from the queued
        // board.
        for (const char* name : {"achievement01", "achievement02"})
            WritePng(std::string("Resource/Texture/Adv/") + name + ".png", 296, 64, 0xFFE0C060);
    }
    void TearDown() override
    {
        files.reset();
        DrawingFixture::TearDown();
    }

    SQLite::Connection game;
    Variable::SystemVariableManager variables;
    std::unique_ptr<IO::FileManager> files;
};

TEST_F(AchievementTest, AchievementIsQueuedOncePerFlag)
{
    GameData::AchievementManager achievements(&game);
    achievements.Notify("achieve_first_choice", 1);
    EXPECT_EQ(achievements.QueueLength(), 1u);
    // From here on, a repeated notification, a change to 0, rows that are not achievements and
    // unknown names all leave the queue at its one entry.
    variables.Set("achieve_first_choice", 1);
    achievements.Notify("achieve_first_choice", 1);
    achievements.Notify("achieve_first_choice", 0);
    achievements.Notify("memory01", 1) /* a memory, not an achievement */;
    achievements.Notify("ev01", 1);
    achievements.Notify("no such flag", 1);
    EXPECT_EQ(achievements.QueueLength(), 1u);
    EXPECT_EQ(variables.GetValue("achieve_first_choice"), 1) << "notifying changes no variable";
    achievements.Notify("ED到達", 0);
    EXPECT_EQ(achievements.QueueLength(), 1u) << "a change to 0 earns nothing";
    // Any nonzero value earns it, here 3; the front of the queue stays the first popup, as the
    // next checks show.
    achievements.Notify("ED到達", 3);
    ASSERT_EQ(achievements.QueueLength(), 2u);
    ASSERT_NE(achievements.GetFrontBoard(), nullptr);
    EXPECT_NE(achievements.GetFrontBoard()->texture->name.find("achievement01.png"), std::string::npos);
    EXPECT_EQ(achievements.GetFrontBoard()->vertex->width, 296);
}

TEST_F(AchievementTest, PopupsPlayOneAfterTheOtherFor106FramesEach)
{
    GameData::AchievementManager achievements(&game);
    achievements.Notify("achieve_first_choice", 1);
    achievements.Notify("ED到達", 1);
    EXPECT_EQ(boards->Boards().size(), 2u);
    std::vector<int> xs;
    std::vector<int> alphas;
    int frames = 0;
    // xs takes the front board's position before each update; alpha is read only while two popups
    // remain, because a finished popup releases its board and front would no longer point at a
    // live one.
    while (achievements.QueueLength() == 2) {
        const Drawing::TextureBoard* front = achievements.GetFrontBoard();
        ASSERT_NE(front, nullptr);
        xs.push_back(front->x);
        EXPECT_EQ(front->y, 64);
        achievements.Update();
        if (achievements.QueueLength() == 2) alphas.push_back(front->vertex->alpha);
        ++frames;
        ASSERT_LT(frames, 1000);
    }
    EXPECT_EQ(frames, 106);
    EXPECT_EQ(xs[0], 1024) << "placed just right of the screen";
    // By the 32nd frame the 296-wide popup has slid in to 728, which puts its right edge at the
    // screen's edge: 1024 - 296 = 728.
    EXPECT_EQ(xs[31], 728);
    EXPECT_EQ(xs.back(), 729) << "resting one step back";
    EXPECT_EQ(alphas.back(), 15);
    EXPECT_EQ(boards->Boards().size(), 1u) << "the finished popup released its board";
    EXPECT_NE(achievements.GetFrontBoard()->texture->name.find("achievement02.png"), std::string::npos);
    achievements.Clear();
    EXPECT_EQ(achievements.QueueLength(), 0u);
    EXPECT_TRUE(boards->Boards().empty());
}

TEST_F(AchievementTest, PopupWithoutPictureIsDroppedOnItsFirstUpdate)
{
    // The row's picture column now names a file that does not exist, so the popup is queued
    // without a board.
    ASSERT_TRUE(game.Execute("UPDATE special_subscenario_item SET achivement = 'missing' WHERE flag_name = 'ED到達'"));
    GameData::AchievementManager achievements(&game);
    achievements.Notify("ED到達", 1);
    ASSERT_EQ(achievements.QueueLength(), 1u);
    EXPECT_EQ(achievements.GetFrontBoard(), nullptr);
    achievements.Update();
    EXPECT_EQ(achievements.QueueLength(), 0u);
}

TEST_F(GameDataTest, TermsLoadAndUnlock)
{
    // A hand-made table may name a term twice; the game's own rows do not.
    ASSERT_TRUE(game.Execute("INSERT INTO tips (kanatype, kana, word, explain, variablename) VALUES "
                             "(7, 'つくよみちょう', '月詠町（重複）', 'この行は読まれない。', '用語_月詠町');"));
    GameData::TipsManager tips;
    // The table holds the schema's three terms plus the inserted duplicate; Size stays 3, and the
    // inserted row's kanatype 7 and word are never read.
    tips.Load(game);
    EXPECT_EQ(tips.Size(), 3u);
    const auto* tip = tips.Find("用語_月詠町");
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->word, "月詠町") << "the first row of a name is kept";
    EXPECT_EQ(tip->kanatype, 3) << "filed under た, as つくよみちょう reads";
    EXPECT_EQ(tip->kana, "つくよみちょう");
    EXPECT_EQ(tips.Find(""), nullptr);

    // Unlock sets an unset term's variable to 1 but leaves a higher value alone, ignores names
    // that are not terms and accepts an empty name.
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
    // MarkSeen counts only after List, and then only for the exact name plus ".png": a differently
    // cased extension, no extension or a bare extension mark nothing.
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
