// The story's touch game: areas from the game database, the hit test, the value written to the
// play variable, the second of glitter after the last touch, and a set without areas.

#include <gtest/gtest.h>

#include "StageFixture.h"
#include "scenario/SkinshipState.h"
#include "support/SchemaDatabase.h"
#include "variable/VariableManager.h"

namespace {

class SkinshipStateTest : public StageTesting::StageFixture {
protected:
    void SetUp() override
    {
        StageFixture::SetUp();
        if (HasFatalFailure()) return;
        settings->system.gameFps = 60;
        ASSERT_TRUE(db.Open(":memory:"));
        TestSupport::ApplySchema(db, "gamedata", false);
        // Two overlapping areas of "cat"; "dog" has none.
        ASSERT_TRUE(db.Execute("INSERT INTO skinship VALUES ('cat', 100, 50, 200, 100, 1);"
                               "INSERT INTO skinship VALUES ('cat', 250, 100, 100, 100, 2);"
                               "INSERT INTO skinship VALUES ('bird', 0, 0, 10, 10, 3);"));
        variables.Add("cat", -1);
        state.gameDb = &db;
    }

    void TearDown() override
    {
        state.Leave(*scene);
        StageFixture::TearDown();
    }

    void Enter(const std::string& set)
    {
        state.areaSetName = set;
        state.Enter(*scene);
    }
    void Click(int x, int y)
    {
        Input::Point point{x, y};
        state.OnLeftButtonDown(*scene, point);
    }

    SQLite::Connection db;
    Variable::VariableManager variables;
    TestSupport::TestClock clock;
    Scenario::SkinshipState state;
};

TEST_F(SkinshipStateTest, TheFirstAreaUnderTheClickGivesItsValueAndNothingElseIsHit)
{
    Enter("cat");
    ASSERT_EQ(state.Areas().size(), 2u);
    ASSERT_EQ(state.Markers().size(), 2u);
    EXPECT_EQ(state.Markers()[0]->pointX, 200);  // centre of the first area
    EXPECT_EQ(state.Markers()[0]->pointY, 100);
    EXPECT_EQ(scene->window.open, 2) << "the message window closes";

    const struct {
        int x, y;
        int value;  // -1: no hit
    } clicks[] = {
        {150, 150, -1}, {300, 49, -1}, {100, 50, 1}, {299, 149, 1}, {260, 120, 1}, {300, 100, 2}, {349, 199, 2}, {350, 199, -1},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        variables.Set("cat", -1);
        const bool touchedBefore = state.Touched();
        Click(c.x, c.y);
        EXPECT_EQ(variables.GetValue("cat"), c.value);
        if (c.value < 0) {
            EXPECT_EQ(state.Touched(), touchedBefore);
            continue;
        }
        EXPECT_TRUE(state.Touched());
        EXPECT_EQ(state.Glitter().visible, 1);
        EXPECT_EQ(state.Glitter().spawnState, Effects::GlitterFlower::Spawning);
        EXPECT_EQ(state.Glitter().sourceX, static_cast<float>(c.x - 32));
        for (const auto& marker : state.Markers()) EXPECT_EQ(marker->phase, Effects::SkinshipStartEffect::Closing);
    }
    // A set without a play variable of its name: the hit still ends the game, no variable is made.
    state.Leave(*scene);
    Enter("bird");
    Click(5, 5);
    EXPECT_TRUE(state.Touched());
    EXPECT_FALSE(variables.Exists("bird"));
}

TEST_F(SkinshipStateTest, TheStoryGoesOnASecondAfterTheLastTouchOnceTheGlitterHasDiedAway)
{
    Enter("cat");
    // No reading mode plays the game for the player.
    for (int frame = 0; frame < 100; ++frame) {
        EXPECT_EQ(state.Update(*scene), Scenario::StateSkinship);
        EXPECT_EQ(state.UpdateAuto(*scene), Scenario::StateSkinship);
        EXPECT_EQ(state.UpdateSkip(*scene), Scenario::StateSkinship);
        clock.Advance(100);
    }
    Click(200, 100);
    clock.Advance(600);
    // A second touch starts the second again.
    Click(300, 150);
    EXPECT_EQ(variables.GetValue("cat"), 2);
    clock.Advance(999);
    EXPECT_EQ(state.Update(*scene), Scenario::StateSkinship);
    EXPECT_EQ(state.Glitter().spawnState, Effects::GlitterFlower::Spawning);
    clock.Advance(1);
    int frames = 0;
    while (state.Update(*scene) == Scenario::StateSkinship && frames < 1000) ++frames;
    EXPECT_TRUE(state.Glitter().sparkles.empty());
    EXPECT_EQ(state.Glitter().spawnState, Effects::GlitterFlower::SpawnIdle);
    // Every sparkle fades by 5 a frame: the last is gone within 52 updates.
    EXPECT_LE(frames, 52);

    state.Leave(*scene);
    EXPECT_TRUE(state.Areas().empty());
    EXPECT_TRUE(state.Markers().empty());
}

TEST_F(SkinshipStateTest, ASetWithoutAreasLogsAndLetsTheStoryGoOn)
{
    ClearLog();
    Enter("dog");
    EXPECT_TRUE(state.Areas().empty());
    EXPECT_TRUE(state.Markers().empty());
    EXPECT_EQ(NewLines(), std::vector<std::string>{"<skinship>：タッチ範囲がありません。(dog)"});
    EXPECT_EQ(state.Update(*scene), Scenario::StatePlaying);
    // A game database without the table gives no areas either.
    SQLite::Connection empty;
    ASSERT_TRUE(empty.Open(":memory:"));
    EXPECT_TRUE(Scenario::SkinshipState::LoadAreas(empty, "cat").empty());
}

}  // namespace
