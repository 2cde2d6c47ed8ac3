// The stage in a save slot: rows written for every kind of object (inside a save's own
// transaction or alone), read back in order, and the stage rebuilt from them.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "StageFixture.h"
#include "controls/Accessory.h"
#include "objects/BoardObject.h"
#include "objects/Character.h"
#include "objects/EventImage.h"
#include "scenario/StageArchive.h"
#include "support/SchemaDatabase.h"

namespace {

using Objects::Character;

class StageArchiveTest : public StageTesting::StageFixture {
protected:
    void SetUp() override
    {
        StageFixture::SetUp();
        ASSERT_TRUE(db.Open(":memory:"));
        TestSupport::ApplySchema(db, "savedata", false);
    }

    int Rows(const std::string& sql)
    {
        auto s = db.Prepare(sql);
        return s && s->StepRow() ? s->ColumnInt(0) : -1;
    }

    // Background in a side cell and one mid-move, two characters (one fading in, one on its way
    // to x = 0 with a changed face, cheek and animation), one leaving, a face, an accessory with
    // its animation running, an event picture and a plain coloured board on a background layer.
    void BuildStage()
    {
        Set({{"position", "背景下"}, {"object", "room.png"}, {"section", "right,middle"}});
        Set({{"position", "背景上"}, {"object", "sky.png"}});
        Scenario::MoveCommand move;
        Run(move, {{"source", "背景上"}, {"destination", "-30,12"}});
        Set({{"position", "立ち絵右"}, {"object", "alice"}});
        Frames(10);
        Set({{"position", "立ち絵左"}, {"object", "alice"}, {"type", "表情３"}});
        Scenario::CheekChangeCommand cheek;
        Run(cheek, {{"object", "alice"}, {"type", "赤面"}, {"visible", "on"}});
        Scenario::AnimationCommand animation;
        Run(animation, {{"object", "alice"}, {"type", "tears"}, {"loop", "on"}});
        Run(move, {{"source", "立ち絵右"}, {"destination", "立ち絵中"}, {"speed", "10"}});
        Set({{"position", "立ち絵４"}, {"object", "alice"}});
        OnLayer<Character>(13)[0]->Hide(1, 5);
        Set({{"position", "フェイス上"}, {"object", "alice_face"}, {"type", "表情２"}});
        Scenario::AccessoryCommand accessory;
        Run(accessory, {{"object", "leaf"}, {"position", "エフェクト上"}, {"x", "40"}, {"y", "50"}, {"movex", "2.5"},
                        {"movey", "-1"}, {"jumpfile", "story"}, {"jumpblock", "leaf"}});
        Run(animation, {{"object", "leaf"}, {"type", "spin"}, {"loop", "on"}});
        Scenario::ObjectColorCommand color;
        Run(color, {{"object", "leaf"}, {"color", "ff0000"}});
        Set({{"position", "イベント下"}, {"object", "ev01.png"}});
        scene->objects.AddObject(new Objects::ColorBoard, 1);
        Frames(3);
    }

    SQLite::Connection db;
};

TEST_F(StageArchiveTest, EveryKindOfObjectIsWrittenRowByRow)
{
    BuildStage();
    Character* moving = OnLayer<Character>(9)[0];
    ASSERT_NE(moving->x, 0.0f) << "still on its way to the anchor at x = 0";
    EXPECT_TRUE(Scenario::SaveStageObjects(db, 7, scene->objects));

    std::vector<Scenario::ObjectRow> rows;
    ASSERT_TRUE(Scenario::LoadObjectRows(db, 7, rows));
    const struct {
        int layer;
        const char* type;
        const char* name;
        int alpha, x, y, face, cheek, cheekVisible, offsetX, offsetY;
    } expected[] = {
        {0, "background", "room.png", 255, 0, 0, 0, 0, 0, 1024, 0},
        {1, "background", "sky.png", 255, -30, 12, 0, 0, 0, 0, 0},
        {1, "background", "", 0, 0, 0, 0, 0, 0, 0, 0},
        {5, "character", "alice", 255, 100, 20, 2, 1, 1, 0, 0},
        {9, "character", "alice", 255, 0, 20, 0, 0, 0, 0, 0},
        {14, "eventimage", "ev01.png", 48, 0, 0, 0, 0, 0, 0, 0},
        {16, "accessory", "leaf", 48, 47, 47, 0, 0, 0, 0, 0},
        {18, "character", "alice_face", 255, 10, 400, 1, 0, 0, 0, 0},
    };
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& r = rows[i];
        const auto& e = expected[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(r.layer, e.layer);
        EXPECT_EQ(r.type, e.type);
        EXPECT_EQ(r.name, e.name);
        EXPECT_EQ(r.alpha, e.alpha);
        EXPECT_EQ(r.x, e.x);
        EXPECT_EQ(r.y, e.y);
        EXPECT_EQ(r.faceIndex, e.face);
        EXPECT_EQ(r.cheekIndex, e.cheek);
        EXPECT_EQ(r.cheekVisible, e.cheekVisible);
        EXPECT_EQ(r.offsetX, e.offsetX);
        EXPECT_EQ(r.offsetY, e.offsetY);
        if (i > 0) { EXPECT_GT(r.id, rows[i - 1].id); }
    }
    EXPECT_EQ(rows[6].colors[0], 0xFF0000u);
    EXPECT_EQ(rows[6].colors[3], 0xFF0000u);
    EXPECT_EQ(rows[3].colors[0], 0xFFFFFFFFu) << "colours come back as unsigned 32 bits";

    std::vector<Scenario::AnimationRow> animations;
    ASSERT_TRUE(Scenario::LoadAnimationRows(db, 7, rows[3].id, animations));
    ASSERT_EQ(animations.size(), 5u) << "second list first, then the first";
    EXPECT_EQ(animations[1].name, "tears");
    EXPECT_EQ(animations[1].upper, 1);
    EXPECT_EQ(animations[1].animIndex, 1);
    EXPECT_EQ(animations[1].play, Objects::Animation::Looping);
    EXPECT_EQ(animations[2].upper, 0);
    EXPECT_EQ(animations[2].animIndex, 0);
    EXPECT_EQ(Rows("SELECT movex * 10 FROM accessorydata WHERE playdata_id = 7"), 25);
    EXPECT_EQ(Rows("SELECT startx + starty FROM accessorydata WHERE objectdata_id = " + std::to_string(rows[6].id)), 90);
    EXPECT_EQ(Rows("SELECT jumpblock = 'leaf' FROM accessorydata"), 1);
}

TEST_F(StageArchiveTest, TheStageComesBackFromItsRows)
{
    BuildStage();
    Scenario::SaveStageObjects(db, 3, scene->objects);
    scene->objects.DeleteAllObjects();
    conductor->readingMode = Scenario::ReadSkipAll;  // a load restores whatever mode was running
    EXPECT_EQ(Scenario::RestoreStageObjects(db, 3, scene.get()), 7);
    EXPECT_FALSE(NewLines().empty());

    auto room = OnLayer<Objects::Background>(0);
    ASSERT_EQ(room.size(), 1u);
    EXPECT_EQ(room[0]->offsetX, 1024.0f);
    auto sky = OnLayer<Objects::Background>(1);
    ASSERT_EQ(sky.size(), 1u);
    EXPECT_EQ(sky[0]->x, -30.0f);
    auto left = OnLayer<Character>(5);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]->faceIndex, 2);
    EXPECT_EQ(left[0]->cheeks.selectedPart, 1);
    EXPECT_EQ(left[0]->cheeks.shown, 1);
    EXPECT_EQ(left[0]->frontAnimations[1]->playMode, Objects::Animation::Looping);
    EXPECT_EQ(left[0]->frontAnimations[1]->visible, 1);
    auto centre = OnLayer<Character>(9);
    ASSERT_EQ(centre.size(), 1u);
    EXPECT_EQ(centre[0]->x, 0.0f) << "where it was going";
    EXPECT_EQ(centre[0]->moveTargetX, 0);
    EXPECT_EQ(centre[0]->state, Objects::CharacterShown);
    EXPECT_EQ(Count(13), 0) << "a leaving character is not kept";
    auto face = OnLayer<Character>(18);
    ASSERT_EQ(face.size(), 1u);
    EXPECT_EQ(face[0]->faceIndex, 1);
    auto leaf = OnLayer<Controls::Accessory>(16);
    ASSERT_EQ(leaf.size(), 1u);
    EXPECT_EQ(leaf[0]->x, 40.0f) << "an accessory starts its flight again";
    EXPECT_EQ(leaf[0]->moveX, 2.5f);
    EXPECT_EQ(leaf[0]->jumpBlock, "leaf");
    EXPECT_EQ(leaf[0]->cornerColors[1], 0xFF0000u);
    EXPECT_EQ(leaf[0]->animations[0]->playMode, Objects::Animation::Looping);
    ASSERT_EQ(OnLayer<Objects::EventImage>(14).size(), 1u);

    // Two characters that a move brought onto one layer both come back.
    scene->objects.DeleteAllObjects();
    conductor->readingMode = Scenario::ReadSkipAll;
    Set({{"position", "立ち絵左"}, {"object", "alice"}});
    Set({{"position", "立ち絵右"}, {"object", "alice"}});
    Scenario::MoveCommand move;
    Run(move, {{"source", "立ち絵右"}, {"destination", "立ち絵左"}});
    ASSERT_EQ(OnLayer<Character>(5).size(), 2u);
    Scenario::SaveStageObjects(db, 5, scene->objects);
    scene->objects.DeleteAllObjects();
    EXPECT_EQ(Scenario::RestoreStageObjects(db, 5, scene.get()), 2);
    EXPECT_EQ(OnLayer<Character>(5).size(), 2u);

    // An empty slot restores nothing.
    scene->objects.DeleteAllObjects();
    EXPECT_EQ(Scenario::RestoreStageObjects(db, 4, scene.get()), 0);
}

TEST_F(StageArchiveTest, AFailedRowWritesNothingThatHangsOnItAndTheRestStays)
{
    BuildStage();
    TestSupport::RefuseInsert(db, "objectdata", "NEW.name = 'alice' AND NEW.layer = 5");
    // Inside the transaction of a whole save, each row is a savepoint of its own.
    ASSERT_TRUE(db.Begin());
    EXPECT_FALSE(Scenario::SaveStageObjects(db, 2, scene->objects));
    ASSERT_TRUE(db.Commit());
    EXPECT_EQ(Rows("SELECT count(*) FROM objectdata WHERE playdata_id = 2"), 7);
    EXPECT_EQ(Rows("SELECT count(*) FROM animationdata WHERE objectdata_id = 0 OR objectdata_id NOT IN "
                   "(SELECT id FROM objectdata)"),
              0);
    EXPECT_EQ(Rows("SELECT count(*) FROM animationdata WHERE playdata_id = 2"), 5 + 5 + 1);

    // Rows that cannot be rebuilt are logged and skipped; the others come back.
    ASSERT_TRUE(db.Execute("UPDATE objectdata SET type = 'ghost' WHERE name = 'ev01.png'"));
    ASSERT_TRUE(db.Execute("UPDATE objectdata SET name = 'gone' WHERE name = 'alice_face'"));
    ASSERT_TRUE(db.Execute("UPDATE objectdata SET layer = 99 WHERE name IN ('sky.png', 'leaf')"));
    scene->objects.DeleteAllObjects();
    ClearLog();
    EXPECT_EQ(Scenario::RestoreStageObjects(db, 2, scene.get()), 2);
    EXPECT_TRUE(Logged("<set>：読み込みに失敗しました。(gone)"));
    EXPECT_TRUE(Logged("objectdata restore error(2: ghost ev01.png)"));
    EXPECT_TRUE(Logged("objectdata restore error(2: background sky.png)"));
    EXPECT_TRUE(Logged("objectdata restore error(2: accessory leaf)"));
    EXPECT_EQ(OnLayer<Character>(9).size(), 1u);
}

TEST_F(StageArchiveTest, PositionsBeyondAnIntAreSavedAtItsEnds)
{
    // 2147483647 is 2^31 as a float: one past the largest int.
    Scenario::AccessoryCommand accessory;
    Run(accessory, {{"object", "leaf"}, {"position", "エフェクト上"}, {"x", "2147483647"}, {"y", "-2147483648"}});
    Set({{"position", "背景下"}, {"object", "room.png"}});
    Set({{"position", "背景上"}, {"object", "sky.png"}});
    Scenario::MoveCommand move;
    Run(move, {{"source", "背景下"}, {"destination", "2147483647,-2147483648"}, {"speed", "10"}});
    Frames(2);
    conductor->readingMode = Scenario::ReadSkipAll;
    Run(move, {{"source", "背景上"}, {"destination", "-2147483648,2147483647"}});
    conductor->readingMode = Scenario::ReadNormal;
    ASSERT_TRUE(Scenario::SaveStageObjects(db, 6, scene->objects));

    std::vector<Scenario::ObjectRow> rows;
    ASSERT_TRUE(Scenario::LoadObjectRows(db, 6, rows));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "room.png");
    EXPECT_EQ(rows[0].x, INT32_MAX) << "on its way: where it is going";
    EXPECT_EQ(rows[0].y, INT32_MIN);
    EXPECT_EQ(rows[1].x, INT32_MIN);
    EXPECT_EQ(rows[1].y, INT32_MAX);
    EXPECT_EQ(rows[2].name, "leaf");
    EXPECT_EQ(rows[2].x, INT32_MAX);
    EXPECT_EQ(rows[2].y, INT32_MIN);
    EXPECT_EQ(Rows("SELECT startx = 2147483647 AND starty = -2147483648 FROM accessorydata"), 1);

    scene->objects.DeleteAllObjects();
    EXPECT_EQ(Scenario::RestoreStageObjects(db, 6, scene.get()), 3);
    auto leaf = OnLayer<Controls::Accessory>(16);
    ASSERT_EQ(leaf.size(), 1u);
    EXPECT_EQ(leaf[0]->x, 2147483647.0f);
    EXPECT_EQ(leaf[0]->y, -2147483648.0f);

    // A drift too large for a float is its largest, and is kept so.
    scene->objects.DeleteAllObjects();
    Run(accessory, {{"object", "leaf"}, {"position", "エフェクト上"}, {"movex", "1e300"}, {"movey", "-1e39"}});
    ASSERT_EQ(OnLayer<Controls::Accessory>(16).size(), 1u);
    EXPECT_EQ(OnLayer<Controls::Accessory>(16)[0]->moveX, std::numeric_limits<float>::max());
    EXPECT_EQ(OnLayer<Controls::Accessory>(16)[0]->moveY, -std::numeric_limits<float>::max());
    ASSERT_TRUE(Scenario::SaveStageObjects(db, 8, scene->objects));
    scene->objects.DeleteAllObjects();
    EXPECT_EQ(Scenario::RestoreStageObjects(db, 8, scene.get()), 1);
    ASSERT_EQ(OnLayer<Controls::Accessory>(16).size(), 1u);
    EXPECT_EQ(OnLayer<Controls::Accessory>(16)[0]->moveX, std::numeric_limits<float>::max());
}

}  // namespace
