// The stage in a save slot: rows written for every kind of object (inside a save's own
// transaction or alone), read back in order, and the stage rebuilt from them.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "StageFixture.h"
#include "controls/Accessory.h"
#include "objects/BoardObject.h"
#include "objects/Character.h"
#include "objects/EventImage.h"
#include "scenario/SaveManager.h"
#include "scenario/StageArchive.h"
#include "support/SchemaDatabase.h"

namespace {

using Objects::Character;

// Every table of the database, row by row, as text.
std::string Dump(SQLite::Connection& db)
{
    std::string text;
    for (const char* table : {"playdata", "playvariable", "objectdata", "accessorydata", "animationdata", "sounddata",
                              "effectdata", "waitingcommand"}) {
        auto s = db.Prepare(std::string("SELECT * FROM ") + table + " ORDER BY rowid");
        text += std::string(table) + ":";
        while (s && s->StepRow()) {
            for (int c = 0; c < s->ColumnCount(); ++c) text += s->ColumnText(c) + ",";
            text += ";";
        }
        text += "\n";
    }
    return text;
}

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

    // Slot 3 saved with one background, then the whole stage built: what the database holds.
    std::string SaveABackgroundThenBuildTheStage()
    {
        Set({{"position", "背景下"}, {"object", "room.png"}});
        EXPECT_TRUE(serializer.Serialize(db, 3, *scene));
        BuildStage();
        return Dump(db);
    }

    SQLite::Connection db;
    IO::PlayDataSerializer serializer;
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

// A slot brings back at most MaxStageObjects objects, the first ones written; more rows than
// that are not read, with one line, whatever their number.
TEST_F(StageArchiveTest, ASlotBringsBackNoMoreObjectsThanTheBound)
{
    const std::size_t bound = Scenario::MaxStageObjects;
    for (const std::size_t rows : {bound, bound + 1, bound * 10}) {
        SCOPED_TRACE(rows);
        ASSERT_TRUE(db.Execute("DELETE FROM objectdata"));
        const std::string insert =
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(rows) +
            ") INSERT INTO objectdata (playdata_id, layer, type, name, alpha, x, y) SELECT 9, 5, 'character', 'alice', "
            "255, i, 0 FROM n";
        ASSERT_TRUE(db.Execute(insert.c_str()));
        scene->objects.DeleteAllObjects();
        ClearLog();
        EXPECT_EQ(Scenario::RestoreStageObjects(db, 9, scene.get()), static_cast<int>(std::min(rows, bound)));
        const auto standing = OnLayer<Character>(5);
        ASSERT_EQ(standing.size(), std::min(rows, bound));
        EXPECT_EQ(standing.back()->x, static_cast<float>(std::min(rows, bound))) << "the first rows written";
        const std::vector<std::string> said = NewLines();
        const std::string refused = "objectdata(9): only the first " + std::to_string(bound) + " rows are read";
        EXPECT_EQ(std::count(said.begin(), said.end(), refused), rows > bound ? 1 : 0);
    }
}

// The stage holds at most MaxStageObjects of the objects a save writes: one more, of any kind and
// anywhere, is refused with one line (again once one has fitted since), while a placement that
// takes an object's place still works. A stage at the bound is saved and comes back whole.
TEST_F(StageArchiveTest, AStageAtItsBoundSavesAndComesBackWholeAndOneMoreIsRefused)
{
    const std::size_t bound = Scenario::MaxStageObjects;
    const std::size_t flight = Scenario::AccessoryCommand::MaxSameAccessories;
    const auto standing = [&] {
        std::size_t count = 0;
        for (int layer = 0; layer < LayerCount; ++layer) count += static_cast<std::size_t>(Count(layer));
        return count;
    };
    Scenario::AccessoryCommand accessory;
    Set({{"position", "背景下"}, {"object", "room.png"}});
    Set({{"position", "立ち絵左"}, {"object", "alice"}});
    Set({{"position", "フェイス上"}, {"object", "alice_face"}});
    Set({{"position", "イベント下"}, {"object", "ev01.png"}});
    // Flights of leaves from one start point after another fill the rest.
    for (std::size_t i = 0; i + 4 < bound; ++i)
        Run(accessory, {{"object", "leaf"}, {"position", "エフェクト上"}, {"x", std::to_string(i / flight)}});
    Frames(20);
    ASSERT_EQ(standing(), bound);

    ClearLog();
    const std::string refused = "stage: accessory leaf not placed: " + std::to_string(bound) + " objects stand on it already";
    Run(accessory, {{"object", "leaf"}, {"position", "エフェクト下"}});
    Set({{"position", "背景上"}, {"object", "sky.png"}});
    Set({{"position", "立ち絵右"}, {"object", "alice"}});
    Set({{"position", "フェイス下"}, {"object", "alice_face"}});
    Set({{"position", "イベント上"}, {"object", "ev01.png"}});
    Frames(20);
    EXPECT_EQ(standing(), bound) << "nothing more of any kind";
    EXPECT_EQ(NewLines(), std::vector<std::string>{refused}) << "said once";
    // In an object's place: a background in its cell, a character, a face and an event picture on
    // their layers.
    Set({{"position", "背景下"}, {"object", "sky.png"}});
    Set({{"position", "立ち絵左"}, {"object", "alice"}, {"type", "表情３"}});
    Set({{"position", "フェイス上"}, {"object", "alice_face"}, {"type", "表情２"}});
    Set({{"position", "イベント下"}, {"object", "ev01.png"}});
    Frames(40);
    EXPECT_EQ(standing(), bound);
    ASSERT_EQ(OnLayer<Objects::Background>(0).size(), 1u);
    EXPECT_EQ(OnLayer<Objects::Background>(0)[0]->name, "sky.png");
    EXPECT_EQ(OnLayer<Character>(5)[0]->faceIndex, 2);

    ASSERT_TRUE(Scenario::SaveStageObjects(db, 4, scene->objects));
    EXPECT_EQ(Rows("SELECT count(*) FROM objectdata WHERE playdata_id = 4"), static_cast<int>(bound));
    scene->objects.DeleteAllObjects();
    ClearLog();
    EXPECT_EQ(Scenario::RestoreStageObjects(db, 4, scene.get()), static_cast<int>(bound));
    Frames(20);
    EXPECT_EQ(standing(), bound) << "the save comes back whole";
    for (const std::string& line : NewLines()) EXPECT_EQ(line.find("not placed"), std::string::npos) << line;

    // One that goes makes room for one; the next refusal is said again.
    scene->objects.MarkForDelete(OnLayer<Controls::Accessory>(16)[0]);
    Run(accessory, {{"object", "leaf"}, {"position", "エフェクト下"}});
    Run(accessory, {{"object", "leaf"}, {"position", "エフェクト下"}});
    Frames(1);
    EXPECT_EQ(OnLayer<Controls::Accessory>(2).size(), 1u);
    const std::vector<std::string> said = NewLines();
    EXPECT_EQ(std::count(said.begin(), said.end(), refused), 1);
}

// A crafted slot: an object whose name is too long to be one is not placed, and the animation
// rows of one object are read no further than MaxStageRows.
TEST_F(StageArchiveTest, ASlotsStageRowsAreReadBounded)
{
    ASSERT_TRUE(db.Execute(
        "INSERT INTO objectdata (id, playdata_id, layer, type, name, alpha, x, y) VALUES"
        "  (1, 8, 5, 'character', replace(hex(zeroblob(513)), '0', 'x'), 255, 0, 0), (2, 8, 6, 'character', 'alice', 255, 0, 0);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1100)"
        "  INSERT INTO animationdata (playdata_id, layer, name, visible, loop, play, objectdata_id, animindex, upper)"
        "  SELECT 8, 6, 'blink', 1, 1, 1, 2, 0, 0 FROM n;"));
    scene->objects.DeleteAllObjects();
    ClearLog();
    EXPECT_EQ(Scenario::RestoreStageObjects(db, 8, scene.get()), 1);
    EXPECT_EQ(OnLayer<Character>(6).size(), 1u);
    const std::vector<std::string> said = NewLines();
    for (const std::string& expected : {std::string("objectdata(8): a text of 1026 bytes in name was not read (longer than 1024 bytes)"),
                                       "animationdata(8): only the first " + std::to_string(Scenario::MaxStageRows) +
                                           " rows are read"}) {
        EXPECT_EQ(std::count(said.begin(), said.end(), expected), 1) << expected;
    }
}

TEST_F(StageArchiveTest, AFailedRowStopsTheWriterAndLeavesNothingThatHangsOnIt)
{
    BuildStage();
    // Objects go layer by layer: room, sky, the board, alice (5), alice (9), ev01, leaf, the face.
    const struct {
        const char* table;
        const char* condition;
        int objectRows, animationRows, accessoryRows;
    } cases[] = {
        {"objectdata", "NEW.name = 'alice' AND NEW.layer = 5", 3, 0, 0},
        {"animationdata", "NEW.name = 'tears' AND NEW.layer = 5", 3, 0, 0},
        // An accessory without its flight row or its animation rows could not come back as it
        // stood: the save fails, and its object row goes with them.
        {"accessorydata", "1", 6, 10, 0},
        {"animationdata", "NEW.name = 'spin'", 6, 10, 0},
    };
    int slot = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.condition);
        TestSupport::RefuseInsert(db, c.table, c.condition);
        // Inside the transaction of a whole save, each object is a savepoint of its own.
        ASSERT_TRUE(db.Begin());
        EXPECT_FALSE(Scenario::SaveStageObjects(db, slot, scene->objects));
        ASSERT_TRUE(db.Commit());
        const std::string where = " WHERE playdata_id = " + std::to_string(slot);
        EXPECT_EQ(Rows("SELECT count(*) FROM objectdata" + where), c.objectRows);
        EXPECT_EQ(Rows("SELECT count(*) FROM animationdata" + where), c.animationRows);
        EXPECT_EQ(Rows("SELECT count(*) FROM accessorydata" + where), c.accessoryRows);
        EXPECT_EQ(Rows("SELECT count(*) FROM objectdata" + where + " AND layer > 14"), 0) << "the writer stopped";
        ASSERT_TRUE(db.Execute(("DROP TRIGGER refuse_" + std::string(c.table)).c_str()));
        ++slot;
    }
    EXPECT_EQ(Rows("SELECT count(*) FROM animationdata WHERE objectdata_id NOT IN (SELECT id FROM objectdata)"), 0);
    EXPECT_EQ(Rows("SELECT count(*) FROM accessorydata WHERE objectdata_id NOT IN (SELECT id FROM objectdata)"), 0);

    // Rows that cannot be rebuilt are logged and skipped; the others come back.
    ASSERT_TRUE(Scenario::SaveStageObjects(db, 2, scene->objects));
    ASSERT_TRUE(db.Execute("UPDATE objectdata SET type = 'ghost' WHERE name = 'ev01.png'"));
    ASSERT_TRUE(db.Execute("UPDATE objectdata SET name = 'gone' WHERE name = 'alice_face'"));
    ASSERT_TRUE(db.Execute("UPDATE objectdata SET layer = 99 WHERE name IN ('sky.png', 'leaf')"));
    scene->objects.DeleteAllObjects();
    ClearLog();
    EXPECT_EQ(Scenario::RestoreStageObjects(db, 2, scene.get()), 3);
    EXPECT_TRUE(Logged("<set>：読み込みに失敗しました。(gone)"));
    EXPECT_TRUE(Logged("objectdata restore error(2: ghost ev01.png)"));
    EXPECT_TRUE(Logged("objectdata restore error(2: background sky.png)"));
    EXPECT_TRUE(Logged("objectdata restore error(2: accessory leaf)"));
    EXPECT_EQ(OnLayer<Character>(5).size(), 1u);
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

// A save over an older one, made to fail at each of its statements in turn with each of the
// errors a disk or SQLite gives, both as an error that SQLite answers by rolling the whole
// transaction back and as one that leaves it open: the older save stays exactly as it was.
TEST_F(StageArchiveTest, ASaveFailingAtAnyStatementLeavesTheOlderSaveAsItWas)
{
    const std::string before = SaveABackgroundThenBuildTheStage();
    ASSERT_EQ(Rows("SELECT count(*) FROM objectdata WHERE playdata_id = 3"), 1);

    // The statements of one save, counted on a save that is then undone.
    int statements = 0;
    ASSERT_TRUE(db.Begin());
    SQLite::Connection::statementFailureForTesting = [&](SQLite::Connection&) {
        ++statements;
        return SQLITE_OK;
    };
    ASSERT_TRUE(serializer.Serialize(db, 3, *scene));
    SQLite::Connection::statementFailureForTesting = nullptr;
    const int objectRows = Rows("SELECT count(*) FROM objectdata WHERE playdata_id = 3");
    ASSERT_GT(objectRows, 8);
    ASSERT_TRUE(db.Execute("ROLLBACK"));
    ASSERT_EQ(Dump(db), before);
    const int total = statements;
    ASSERT_GT(total, 30);

    for (const int code : {SQLITE_FULL, SQLITE_IOERR, SQLITE_BUSY, SQLITE_NOMEM}) {
        for (const bool rolledBack : {true, false}) {
            for (int failing = 0; failing < total; ++failing) {
                SCOPED_TRACE(std::to_string(code) + (rolledBack ? " rolled back" : " open") + " at statement " +
                             std::to_string(failing));
                statements = 0;
                SQLite::Connection::statementFailureForTesting = [&](SQLite::Connection& c) {
                    if (statements++ != failing) return SQLITE_OK;
                    // What SQLite itself does on such an error inside a transaction.
                    if (rolledBack && c.InTransaction()) sqlite3_exec(c.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
                    return code;
                };
                EXPECT_FALSE(serializer.Serialize(db, 3, *scene));
                SQLite::Connection::statementFailureForTesting = nullptr;
                EXPECT_FALSE(db.InTransaction());
                ASSERT_EQ(Dump(db), before);
            }
        }
    }
    SQLite::Connection::statementFailureForTesting = nullptr;
    ASSERT_TRUE(serializer.Serialize(db, 3, *scene));
    EXPECT_EQ(Rows("SELECT count(*) FROM objectdata WHERE playdata_id = 3"), objectRows);
}

// A real full disk: the database may not grow past its present pages.
TEST_F(StageArchiveTest, AFullDiskLeavesTheOlderSaveAndSaysSo)
{
    const std::string before = SaveABackgroundThenBuildTheStage();
    auto pages = db.Prepare("PRAGMA page_count");
    ASSERT_TRUE(pages && pages->StepRow());
    const int count = pages->ColumnInt(0);
    pages.reset();
    ASSERT_TRUE(db.Execute(("PRAGMA max_page_count = " + std::to_string(count)).c_str()));
    // Enough rows that some table needs a page more.
    for (int i = 0; i < 400; ++i) scene->objects.AddObject(new Objects::ColorBoard, 1);
    EXPECT_FALSE(serializer.Serialize(db, 3, *scene));
    EXPECT_NE(db.LastFailure().find("full"), std::string::npos) << db.LastFailure();
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(Dump(db), before);
}

}  // namespace
