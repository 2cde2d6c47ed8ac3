// The save manager on the sample schemas in a game folder: a slot saved and loaded back, a save
// written as one unit (a failure keeps the slot's previous save and is reported), the quick-save
// ring and the backlog ids, validation that never drops a save for its picture, and a save
// killed at any moment (a real child process) leaving the old or the new slot.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "StoryFakes.h"
#include "io/DataBaseManager.h"
#include "scenario/HistoryManager.h"
#include "scenario/SaveManager.h"
#include "scenario/ScenarioConductor.h"
#include "support/GameFolder.h"
#include "variable/PlayData.h"
#include "variable/Preference.h"
#include "variable/VariableManager.h"

namespace {

// A story screen that notes the two halves of a restore.
class RestoreProbe : public TestSupport::FakeScene {
public:
    void ResetForLoad() override { calls += "reset;"; }
    void ResumeFromPlayData() override
    {
        calls += "resume:" + Variable::PlayData::GetInstance()->scriptfile + "@" +
                 std::to_string(Variable::PlayData::GetInstance()->scriptline) + ";";
        // The story goes on, unless its script is gone.
        conductor->stateId = scriptThere ? Scenario::StatePlaying : Scenario::StateNone;
    }
    std::string calls;
    bool scriptThere = true;
};

int CountRows(SQLite::Connection& db, const std::string& sql)
{
    auto statement = db.Prepare(sql);
    if (!statement || !statement->StepRow()) return -1;
    return statement->ColumnInt(0);
}

class SaveManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_.StartManagers(crypt_, 0);
        databases_ = std::make_unique<IO::DataBaseManager>();
        databases_->OpenGameDb();
        ASSERT_TRUE(databases_->OpenSaveDb());
        ASSERT_TRUE(databases_->OpenHistoryDb());
        variables_.Initialize(databases_->GetGameDb());
        scene_.conductor = &conductor_;
    }
    void TearDown() override
    {
        conductor_.Stop();
        databases_->Close();
    }

    SQLite::Connection& SaveDb() { return databases_->GetSaveDb(); }
    // The play as the story stands: a page, one variable and one delayed command.
    void Play(const std::string& script, int line, int value)
    {
        play_.scriptfile = script;
        play_.scriptline = line;
        variables_.Set(FirstVariable(), value);
        conductor_.executor.ClearWaitingCommands();
        auto element = std::make_unique<Scenario::Element>("se", 3);
        element->SetAttribute("name", "chime" + std::to_string(value));
        element->SetAttribute("time", "1000");
        conductor_.executor.AddWaitingCommand(std::move(element), 1000);
    }
    std::string FirstVariable() const { return variables_.Names().front(); }
    int SlotRows(const char* table, int slot)
    {
        const std::string column = std::string(table) == "playdata" ? "id" : "playdata_id";
        return CountRows(SaveDb(), std::string("select count(*) from ") + table + " where " + column + " = " + std::to_string(slot));
    }

    int crypt_ = 0;
    TestSupport::GameFolder folder_;
    TestSupport::LogCapture log_;
    TestSupport::TestClock clock_;
    std::unique_ptr<IO::DataBaseManager> databases_;
    Variable::PlayData play_;
    Variable::Preference preference_;
    Variable::VariableManager variables_;
    Scenario::HistoryManager history_;
    TestSupport::FakeCommands commands_;
    RestoreProbe scene_;
    Scenario::ScenarioConductor conductor_{&scene_};
    IO::SaveManager saves_;
};

TEST_F(SaveManagerTest, SlotComesBackWithItsPageVariablesAndDelayedCommands)
{
    ASSERT_GT(variables_.Size(), 0u) << "the sample holds play variables";
    Play("chapter1", 12, 7);
    ASSERT_TRUE(saves_.Save(3, scene_));
    EXPECT_EQ(preference_.lastsaveid, 3);
    Play("chapter2", 40, 9);
    ASSERT_TRUE(saves_.Save(3, scene_));
    EXPECT_EQ(SlotRows("playdata", 3), 1) << "saving a slot twice keeps one row";

    Play("elsewhere", 1, 1);
    ASSERT_TRUE(saves_.Load(scene_, 3));
    EXPECT_EQ(scene_.calls, "reset;resume:chapter2@40;");
    EXPECT_EQ(play_.scriptfile, "chapter2");
    EXPECT_EQ(variables_.GetValue(FirstVariable()), 9);
    ASSERT_EQ(conductor_.executor.Count(), 1);
    EXPECT_EQ(conductor_.executor.WaitingCommands().front().element->GetAttribute("name"), "chime9");

    // A slot whose script has gone: the story leaves for the title and the load says it failed.
    scene_.scriptThere = false;
    EXPECT_FALSE(saves_.Load(scene_, 3));
}

TEST_F(SaveManagerTest, ASlotNamingAFileNoResourceNameCanMeanIsRefusedBeforeTheStoryIsTouched)
{
    Play("chapter1", 12, 7);
    ASSERT_TRUE(saves_.Save(4, scene_));
    const struct {
        std::string sql;
        std::string line;
    } cases[] = {
        {"INSERT INTO sounddata VALUES (4, CAST(X'0078' AS TEXT), 0, 1)",
         "load refused: slot 4 names the sound \"?x\", which holds a zero byte."},
        {"UPDATE playdata SET scriptfile = '../../x' WHERE id = 4",
         "load refused: slot 4 names the script \"../../x\", which leaves its folder."},
        {"INSERT INTO objectdata (playdata_id, layer, type, name) VALUES (4, 0, 'background', '/etc/x')",
         "load refused: slot 4 names the object \"/etc/x\", which is an absolute name."},
        {"INSERT INTO animationdata (playdata_id, layer, name) VALUES (4, 3, 'a' || char(10))",
         "load refused: slot 4 names the animation \"a?\", which holds a control character."},
        {"INSERT INTO accessorydata (playdata_id, jumpfile) VALUES (4, '..\\x')",
         "load refused: slot 4 names the script \"../x\", which leaves its folder."},
        {"INSERT INTO sounddata VALUES (4, replace(hex(zeroblob(513)), '0', 'x'), 0, 1)",
         "load refused: slot 4 names the sound of 1026 bytes, longer than a name may be (1024 bytes)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        ASSERT_TRUE(saves_.Save(4, scene_));
        ASSERT_TRUE(SaveDb().Execute(c.sql.c_str()));
        Play("elsewhere", 1, 1);
        scene_.calls.clear();
        EXPECT_FALSE(saves_.Load(scene_, 4));
        EXPECT_TRUE(log_.Contains(c.line));
        EXPECT_EQ(scene_.calls, "") << "the story is not touched";
        EXPECT_EQ(play_.scriptfile, "elsewhere");
        EXPECT_EQ(conductor_.executor.Count(), 1);
        EXPECT_FALSE(saves_.serializer.Deserialize(4, SaveDb(), scene_)) << "nor by a jump back";
        EXPECT_EQ(scene_.calls, "");
        Play("chapter1", 12, 7);
    }
}

TEST_F(SaveManagerTest, AFailedSaveKeepsThePreviousSaveAndSaysSo)
{
    Play("chapter1", 12, 7);
    ASSERT_TRUE(saves_.Save(4, scene_));
    TestSupport::RefuseInsert(SaveDb(), "waitingcommand", "NEW.playdata_id = 4");
    Play("chapter2", 40, 9);
    EXPECT_FALSE(saves_.Save(4, scene_));
    EXPECT_FALSE(log_.Find("save error(4)").empty());
    // Every table still holds the first save.
    ASSERT_TRUE(saves_.Load(scene_, 4));
    EXPECT_EQ(play_.scriptfile, "chapter1");
    EXPECT_EQ(play_.scriptline, 12);
    EXPECT_EQ(variables_.GetValue(FirstVariable()), 7);
    EXPECT_EQ(SlotRows("waitingcommand", 4), 1);
}

// A later version's file whose playdata holds a column that takes no row without a value: the
// engine's rows cannot go in. A save there fails and says so, and the slot keeps its older save.
TEST_F(SaveManagerTest, ASaveThatALaterVersionsColumnRefusesFailsAndKeepsTheOlderSave)
{
    Play("chapter1", 12, 7);
    ASSERT_TRUE(saves_.Save(4, scene_));
    ASSERT_TRUE(SaveDb().Execute(
        "ALTER TABLE playdata RENAME TO p_old;"
        "CREATE TABLE playdata (id INTEGER PRIMARY KEY, reserved2 INTEGER, scriptfile TEXT, scriptline INTEGER, savedate TEXT,"
        " reserved6 INTEGER, reserved7 INTEGER, familyname TEXT, givenname TEXT, reserved10 INTEGER, reserved11 INTEGER,"
        " eventgraphic TEXT, selectflag INTEGER, ifflags INTEGER, later TEXT NOT NULL);"
        "INSERT INTO playdata SELECT *, 'x' FROM p_old; DROP TABLE p_old;"));
    Play("chapter2", 40, 9);
    EXPECT_FALSE(saves_.Save(4, scene_));
    const std::string line = log_.Find("save error(4): ");
    EXPECT_NE(line.find("NOT NULL"), std::string::npos) << line;
    ASSERT_TRUE(saves_.Load(scene_, 4));
    EXPECT_EQ(play_.scriptfile, "chapter1");
    EXPECT_EQ(play_.scriptline, 12);
    EXPECT_EQ(variables_.GetValue(FirstVariable()), 7);
    EXPECT_EQ(SlotRows("waitingcommand", 4), 1);
}

TEST_F(SaveManagerTest, QuickSavesRunRoundTheRingAndBacklogIdsCountFrom500)
{
    Play("s", 1, 1);
    struct Case {
        int slot;
        int next;
    };
    for (const Case c : {Case{100, 101}, Case{150, 151}, Case{199, 100}}) {
        ASSERT_TRUE(saves_.Save(c.slot, scene_));
        EXPECT_EQ(preference_.lastquicksaveid, c.next) << c.slot;
    }
    SQLite::Connection& historyDb = databases_->GetHistoryDb();
    for (int expected : {500, 501, 502}) {
        EXPECT_EQ(saves_.nextBacklogId, expected);
        ASSERT_TRUE(saves_.SaveBacklog(scene_));
        history_.AddRecord("text", "", "A", "s", 1);
    }
    EXPECT_EQ(CountRows(historyDb, "select count(*) from playdata where id >= 500"), 3);
    ASSERT_TRUE(saves_.Save(5, scene_));
    ASSERT_TRUE(saves_.Load(scene_, 5));
    EXPECT_EQ(saves_.nextBacklogId, 500);
    EXPECT_EQ(CountRows(historyDb, "select count(*) from playdata where id >= 500"), 0);
    EXPECT_EQ(history_.Count(), 0) << "the records go with their snapshots";

    // The ring's end (200) is part of what goes at the end of a play.
    ASSERT_TRUE(saves_.Save(200, scene_));
    ASSERT_TRUE(saves_.DeleteQuickSaves(SaveDb()));
    for (int slot : {100, 150, 199, 200}) EXPECT_EQ(SlotRows("playdata", slot) + SlotRows("waitingcommand", slot), 0) << slot;
    EXPECT_EQ(SlotRows("playdata", 5), 1);
}

TEST_F(SaveManagerTest, ValidationKeepsASaveWithoutItsPictureAndClearsRemainsWithoutPlayData)
{
    Play("s", 1, 1);
    ASSERT_TRUE(saves_.Save(6, scene_));
    std::filesystem::remove(IO::SaveManager::GetSlotThumbnailPath(6));
    EXPECT_TRUE(saves_.Validate(6, SaveDb())) << "a missing picture shows no picture";
    EXPECT_EQ(SlotRows("playdata", 6), 1);

    ASSERT_TRUE(saves_.Save(7, scene_));
    ASSERT_TRUE(SaveDb().Execute("delete from playdata where id = 7"));
    ASSERT_GT(SlotRows("playvariable", 7), 0);
    EXPECT_FALSE(saves_.Validate(7, SaveDb()));
    for (const char* table : {"playvariable", "waitingcommand", "sounddata"}) EXPECT_EQ(SlotRows(table, 7), 0) << table;

    EXPECT_FALSE(saves_.Load(scene_, 7)) << "nothing to load";
    EXPECT_EQ(scene_.calls, "") << "a refused load leaves the story alone";
}

// A save holds the story as its current page began, whatever the page's commands changed since
// (a variable, a delayed command), so that a load plays them once; so does the backlog's snapshot
// of the page, and the slot gets the date it was saved on. Until a page start is kept, the story
// is saved as it stands.
TEST_F(SaveManagerTest, ASaveHoldsThePageAsItBeganWhateverRanSince)
{
    SQLite::Connection& historyDb = databases_->GetHistoryDb();
    const auto slotValue = [&](SQLite::Connection& db, int slot) {
        return CountRows(db, "select value from playvariable where playdata_id = " + std::to_string(slot) +
                                 " and name = '" + FirstVariable() + "'");
    };
    Play("chapter1", 12, 7);
    ASSERT_TRUE(saves_.Save(3, scene_));
    EXPECT_EQ(slotValue(SaveDb(), 3), 7) << "no page start yet: as it stands";

    Play("chapter1", 20, 8);
    ASSERT_TRUE(saves_.KeepPageStart(scene_));
    ASSERT_TRUE(historyDb.Execute("update playdata set savedate = '200001010000' where id = 499"));
    Play("chapter1", 20, 38);
    for (int slot : {3, 4}) ASSERT_TRUE(saves_.Save(slot, scene_));
    ASSERT_TRUE(saves_.SaveBacklog(scene_));
    EXPECT_EQ(slotValue(historyDb, 500), 8) << "the backlog's snapshot of the page";
    EXPECT_EQ(CountRows(SaveDb(), "select count(*) from playdata where id = 3 and savedate = '200001010000'"), 0)
        << "the date of the save";
    EXPECT_EQ(SlotRows("playdata", 3), 1);

    Play("elsewhere", 1, 1);
    ASSERT_TRUE(saves_.Load(scene_, 4));
    EXPECT_EQ(play_.scriptline, 20);
    EXPECT_EQ(variables_.GetValue(FirstVariable()), 8);
    ASSERT_EQ(conductor_.executor.Count(), 1);
    EXPECT_EQ(conductor_.executor.WaitingCommands().front().element->GetAttribute("name"), "chime8");
}

// A slot copied to another keeps every row in its order, its stage's objects renumbered by the
// database they go into with their accessories and animations following them, whether the save
// database has the engine's own columns, a later version's (one more, in another order) or a
// playdata read by position.
TEST_F(SaveManagerTest, ACopiedSlotKeepsItsObjectsWithTheirAccessoriesAndAnimations)
{
    SQLite::Connection& historyDb = databases_->GetHistoryDb();
    Play("chapter1", 12, 7);
    ASSERT_TRUE(saves_.serializer.Serialize(historyDb, IO::SaveManager::PageStartSlot, scene_));
    ASSERT_TRUE(historyDb.Execute(
        "insert into objectdata (playdata_id, layer, type, name) values (499, 1, 'b', 'sea'), (499, 6, 'c', 'kaede');"
        "insert into accessorydata (playdata_id, objectdata_id, jumpfile) values (499, 2, 'to-kaede');"
        "insert into animationdata (playdata_id, layer, name, objectdata_id) values (499, 1, 'wave', 1), (499, 3, 'free', -1);"));
    const std::string reordered =
        "ALTER TABLE objectdata RENAME TO o_old;"
        "CREATE TABLE objectdata (later TEXT DEFAULT 'x', name TEXT, id INTEGER PRIMARY KEY, playdata_id INTEGER, layer INTEGER,"
        " type TEXT, alpha INTEGER, x INTEGER, y INTEGER, faceindex INTEGER, cheekindex INTEGER, cheekvisible INTEGER,"
        " offsetx INTEGER, offsety INTEGER, colorlefttop INTEGER, colorleftbottom INTEGER, colorrighttop INTEGER,"
        " colorrightbottom INTEGER);"
        "DROP TABLE o_old;";
    const std::string positional =
        "ALTER TABLE playdata RENAME TO p_old;"
        "CREATE TABLE playdata (id INTEGER PRIMARY KEY, r2 INTEGER, scriptfile TEXT, scriptline INTEGER, savedate TEXT,"
        " r6 INTEGER, r7 INTEGER, f TEXT, g TEXT, r10 INTEGER, r11 INTEGER, eventgraphic TEXT, s INTEGER, i INTEGER);"
        "DROP TABLE p_old;";
    for (const std::string& schema : {std::string(), reordered, positional}) {
        SCOPED_TRACE(schema.substr(0, 40));
        if (!schema.empty()) {
            ASSERT_TRUE(SaveDb().Execute(schema.c_str()));
        }
        // Another slot's objects hold the ids the copied ones had.
        ASSERT_TRUE(IO::PlayDataSerializer::Copy(historyDb, 499, SaveDb(), 9));
        ASSERT_TRUE(IO::PlayDataSerializer::Copy(historyDb, 499, SaveDb(), 4));
        EXPECT_EQ(SlotRows("objectdata", 4), 2);
        EXPECT_EQ(CountRows(SaveDb(), "select count(*) from accessorydata a join objectdata o on o.id = a.objectdata_id"
                                      " where a.playdata_id = 4 and o.playdata_id = 4 and o.name = 'kaede'"),
                  1);
        EXPECT_EQ(CountRows(SaveDb(), "select count(*) from animationdata a join objectdata o on o.id = a.objectdata_id"
                                      " where a.playdata_id = 4 and o.playdata_id = 4 and o.name = 'sea'"),
                  1);
        EXPECT_EQ(CountRows(SaveDb(), "select count(*) from animationdata where playdata_id = 4 and objectdata_id = -1"), 1);
        EXPECT_EQ(CountRows(SaveDb(), "select scriptline from playdata where id = 4"), 12);
        EXPECT_EQ(CountRows(SaveDb(), "select value from playvariable where playdata_id = 4 and name = '" +
                                          FirstVariable() + "'"),
                  7);
        EXPECT_EQ(SlotRows("playvariable", 4), SlotRows("playvariable", 9));
        EXPECT_EQ(SlotRows("waitingcommand", 4), 1);
    }
}

class ScrambledSaveTest : public SaveManagerTest {
protected:
    ScrambledSaveTest() { crypt_ = 1; }
    void TearDown() override
    {
        IO::DataBaseManager::writeBackFailsForTesting = nullptr;
        SQLite::Connection::statementFailureForTesting = nullptr;
        SaveManagerTest::TearDown();
    }

    // The save manager names files with "\\"; on the disk they are under "/".
    static std::filesystem::path OnDisk(std::string path)
    {
        std::replace(path.begin(), path.end(), '\\', '/');
        return path;
    }
    // The picture every save copies to its slot.
    static void SetThumbnail(const std::string& picture)
    {
        std::ofstream(OnDisk(IO::SaveManager::GetThumbnailPath()), std::ios::binary | std::ios::trunc) << picture;
    }
    // The slot's picture; empty when it has none.
    static std::string SlotPicture(int slot)
    {
        return TestSupport::GameFolder::ReadBytes(OnDisk(IO::SaveManager::GetSlotThumbnailPath(slot)));
    }
    void Reopen()
    {
        databases_->Close();
        databases_ = std::make_unique<IO::DataBaseManager>();
        databases_->OpenGameDb();
        ASSERT_TRUE(databases_->OpenSaveDb());
        ASSERT_TRUE(databases_->OpenHistoryDb());
    }
};

TEST_F(ScrambledSaveTest, EverySaveReachesTheScrambledFileAtOnce)
{
    Play("chapter1", 12, 7);
    ASSERT_TRUE(saves_.Save(8, scene_));
    // Read from the disk while the game still runs: the per-user file alone holds the save.
    const std::string bytes = TestSupport::GameFolder::Inverted(TestSupport::GameFolder::ReadBytes(folder_.UserFolder() / "sd.dat"));
    ASSERT_TRUE(TestSupport::GameFolder::IsSqlite(bytes));
    const auto copy = folder_.Temp() / "check.db";
    std::ofstream(copy, std::ios::binary) << bytes;
    SQLite::Connection check;
    ASSERT_TRUE(check.Open(copy.string()));
    EXPECT_EQ(CountRows(check, "select count(*) from playdata where id = 8"), 1);
}

// The scrambled file is written once per save; a write that fails puts the slot back as it was:
// it shows its previous save (or none), never the one that did not reach the disk, and the next
// start reads the same.
TEST_F(ScrambledSaveTest, AFailedWriteOfTheScrambledFileShowsTheSlotAsNotSaved)
{
    int writes = 0;
    bool fail = false;
    IO::DataBaseManager::writeBackFailsForTesting = [&] {
        ++writes;
        return fail;
    };
    SetThumbnail("picture");
    const auto picture = [&](int slot) { return std::filesystem::exists(OnDisk(IO::SaveManager::GetSlotThumbnailPath(slot))); };
    Play("chapter1", 12, 7);
    ASSERT_TRUE(saves_.Save(8, scene_));
    EXPECT_EQ(writes, 1) << "one write of the scrambled file per save";
    EXPECT_TRUE(picture(8));
    EXPECT_EQ(preference_.lastsaveid, 8);

    fail = true;
    Play("chapter2", 40, 9);
    EXPECT_FALSE(saves_.Save(8, scene_));
    EXPECT_FALSE(saves_.Save(11, scene_));
    EXPECT_FALSE(log_.Find("save error(8): the save file could not be written").empty());
    EXPECT_EQ(SlotRows("playdata", 11), 0) << "a slot that never reached the disk is not shown as saved";
    EXPECT_FALSE(picture(11)) << "nor gets a picture";
    EXPECT_EQ(preference_.lastsaveid, 8) << "nor is marked as the last save";
    // The same with the save screen's order: the rows, then the preferences, then one write.
    EXPECT_TRUE(saves_.Save(12, scene_, false));
    EXPECT_FALSE(saves_.WriteBack(12));
    EXPECT_FALSE(picture(12));
    EXPECT_EQ(preference_.lastsaveid, 8);
    EXPECT_FALSE(saves_.Save(150, scene_));
    EXPECT_EQ(preference_.lastquicksaveid, 0) << "the quick-save ring does not move on";
    ASSERT_TRUE(saves_.Load(scene_, 8));
    EXPECT_EQ(play_.scriptfile, "chapter1") << "the slot shows the save the disk holds";
    EXPECT_EQ(variables_.GetValue(FirstVariable()), 7);

    fail = false;
    Play("chapter3", 50, 3);
    ASSERT_TRUE(saves_.Save(11, scene_));
    EXPECT_EQ(SlotRows("playdata", 11), 1);
    EXPECT_TRUE(picture(11));
    EXPECT_EQ(preference_.lastsaveid, 11);
}

// A write-back that fails while the temporary folder fails too (one full disk): the slot's older
// rows come back without a file of their own, so the slot keeps its older save through the rest
// of the run and the next start.
TEST_F(ScrambledSaveTest, AFailedWriteWithoutATemporaryFolderKeepsTheOlderSave)
{
    bool fail = false;
    IO::DataBaseManager::writeBackFailsForTesting = [&] { return fail; };
    Play("chapter1", 12, 7);
    ASSERT_TRUE(saves_.Save(8, scene_));

    const std::string gone = (folder_.Temp() / "no-such-folder").string();
    setenv("TMPDIR", gone.c_str(), 1);
    fail = true;
    Play("chapter2", 40, 9);
    EXPECT_FALSE(saves_.Save(8, scene_));
    setenv("TMPDIR", folder_.Temp().c_str(), 1);
    fail = false;
    IO::DataBaseManager::writeBackFailsForTesting = nullptr;
    EXPECT_TRUE(log_.Find("could not be put back").empty()) << log_.Find("could not be put back");
    // Another save goes through: the file gets everything but the failed save.
    Play("chapter3", 50, 3);
    ASSERT_TRUE(saves_.Save(2, scene_));

    Reopen();
    ASSERT_TRUE(saves_.Load(scene_, 8));
    EXPECT_EQ(play_.scriptfile, "chapter1") << "the older save of the slot";
    EXPECT_EQ(variables_.GetValue(FirstVariable()), 7);
    ASSERT_TRUE(saves_.Load(scene_, 2));
    EXPECT_EQ(play_.scriptfile, "chapter3");
}

// A write of the scrambled file that fails while the file cannot be read back either (a failing
// disk; here the file is away for that moment): the slot's rows from before come back from
// memory, every table of them, so the slot shows its older save with its picture through the run
// and at the next start, as the player is told.
TEST_F(ScrambledSaveTest, AFailedWriteKeepsTheOlderSaveWhenTheFileCannotBeReadBack)
{
    const auto file = folder_.UserFolder() / "sd.dat";
    const auto away = folder_.Temp() / "away.dat";
    SetThumbnail("first picture");
    Play("chapter1", 12, 7);
    ASSERT_TRUE(saves_.Save(8, scene_));
    SetThumbnail("second picture");
    IO::DataBaseManager::writeBackFailsForTesting = [&] {
        std::filesystem::rename(file, away);
        return true;
    };
    Play("chapter2", 40, 9);
    EXPECT_TRUE(saves_.Save(8, scene_, false));
    EXPECT_FALSE(saves_.WriteBack(8));
    IO::DataBaseManager::writeBackFailsForTesting = nullptr;
    std::filesystem::rename(away, file);
    EXPECT_FALSE(saves_.SlotMayBeLost()) << "the slot is as it was";
    EXPECT_EQ(SlotPicture(8), "first picture");
    EXPECT_EQ(SlotRows("playdata", 8), 1);
    const auto expectOlderSave = [&] {
        ASSERT_TRUE(saves_.Load(scene_, 8));
        EXPECT_EQ(play_.scriptfile, "chapter1");
        EXPECT_EQ(variables_.GetValue(FirstVariable()), 7);
        ASSERT_EQ(conductor_.executor.Count(), 1);
        EXPECT_EQ(conductor_.executor.WaitingCommands().front().element->GetAttribute("name"), "chime7");
    };
    expectOlderSave();
    // Another save reaches the file: it takes everything but the failed save.
    Play("chapter3", 50, 3);
    ASSERT_TRUE(saves_.Save(2, scene_));
    Reopen();
    expectOlderSave();
}

// The disk refuses every write: the scrambled file is not written and the save database refuses
// to take the slot's older rows back. The player is told that the slot's save may be lost; the
// slot holds the save that failed (a later write of the file stores it) with that save's picture,
// or with none when there is no picture to give it, never one save's date with another's picture.
TEST_F(ScrambledSaveTest, WhenTheOlderRowsCannotBePutBackTheSlotIsToldAsMaybeLost)
{
    bool failing = false;
    bool refusing = false;
    IO::DataBaseManager::writeBackFailsForTesting = [&] {
        refusing = failing;
        return failing;
    };
    SQLite::Connection::statementFailureForTesting = [&](SQLite::Connection&) { return refusing ? SQLITE_FULL : SQLITE_OK; };
    const struct {
        int slot;
        const char* picture;  // the current thumbnail at the failed save; null: none
    } cases[] = {{8, "second picture"}, {9, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        SetThumbnail("first picture");
        Play("chapter1", 12, 7);
        failing = false;
        ASSERT_TRUE(saves_.Save(c.slot, scene_));
        if (c.picture != nullptr) SetThumbnail(c.picture);
        else std::filesystem::remove(OnDisk(IO::SaveManager::GetThumbnailPath()));
        Play("chapter2", 40, 9);
        failing = true;
        EXPECT_FALSE(saves_.Save(c.slot, scene_));
        refusing = false;
        EXPECT_TRUE(saves_.SlotMayBeLost());
        EXPECT_FALSE(log_.Find("save error(" + std::to_string(c.slot) + "): the slot's previous save could not be put back: ").empty());
        ASSERT_TRUE(saves_.Load(scene_, c.slot));
        EXPECT_EQ(play_.scriptfile, "chapter2") << "the slot holds the save that failed";
        EXPECT_EQ(SlotPicture(c.slot), c.picture != nullptr ? c.picture : "");
    }
    // The next save works and is told as such.
    failing = false;
    SetThumbnail("third picture");
    ASSERT_TRUE(saves_.Save(9, scene_));
    EXPECT_FALSE(saves_.SlotMayBeLost());
    EXPECT_EQ(SlotPicture(9), "third picture");
}

// Another program holds the plain save file locked: the save fails, keeps the older one and the
// line says the file is locked.
TEST_F(SaveManagerTest, ASaveWhileAnotherProgramHoldsTheLockSaysSo)
{
    Play("chapter1", 12, 7);
    ASSERT_TRUE(saves_.Save(4, scene_));
    SQLite::Connection other;
    ASSERT_TRUE(other.Open((folder_.UserFolder() / "savedata.qved").string()));
    ASSERT_TRUE(other.Execute("BEGIN IMMEDIATE; DELETE FROM systemvariable WHERE 0;"));
    Play("chapter2", 40, 9);
    EXPECT_FALSE(saves_.Save(4, scene_));
    const std::string line = log_.Find("save error(4): ");
    EXPECT_NE(line.find("database is locked"), std::string::npos) << line;
    ASSERT_TRUE(other.Execute("ROLLBACK;"));
    ASSERT_TRUE(saves_.Load(scene_, 4));
    EXPECT_EQ(play_.scriptfile, "chapter1");
}

// The lines name the player's "sd.dat" and the true reason, never the working copy in the
// temporary folder, nor the save file as missing when the temporary folder is what fails.
TEST_F(ScrambledSaveTest, FailuresNameThePlayersFileAndTheTrueReason)
{
    Play("chapter1", 12, 7);
    ASSERT_TRUE(saves_.Save(4, scene_));
    TestSupport::RefuseInsert(SaveDb(), "waitingcommand", "NEW.playdata_id = 4");
    EXPECT_FALSE(saves_.Save(4, scene_));
    // The log shows paths with "/".
    const std::string userFile = (folder_.UserFolder() / "sd.dat").string();
    const std::string line = log_.Find("save error(4): ");
    EXPECT_EQ(line.rfind("save error(4): " + userFile + ": ", 0), 0u) << line;
    EXPECT_NE(line.find("refused"), std::string::npos) << line;

    // A temporary folder that cannot hold the working copy.
    databases_->Close();
    const char* oldTmp = std::getenv("TMPDIR");
    const std::string savedTmp = oldTmp != nullptr ? oldTmp : "";
    const std::string gone = (folder_.Temp() / "no-such-folder").string();
    setenv("TMPDIR", gone.c_str(), 1);
    IO::DataBaseManager other;
    EXPECT_FALSE(other.OpenSaveDb());
    setenv("TMPDIR", savedTmp.c_str(), 1);
    if (oldTmp == nullptr) unsetenv("TMPDIR");
    const std::string open = log_.Find("open save db error: " + userFile + ": ");
    EXPECT_NE(open.find("temporary folder " + gone + ": No such file or directory"), std::string::npos) << open;
}

// A child process saves slot 9 over and over, each time with a new generation in every table,
// and is killed with SIGKILL part-way through one of its saves. The save database must then
// open, pass SQLite's integrity check and hold slot 9 whole: every table's rows of one
// generation.
TEST_F(SaveManagerTest, KilledDuringASaveLeavesTheOldOrTheNewSlot)
{
    Play("gen", 0, 0);
    ASSERT_TRUE(saves_.Save(9, scene_));
    int toParent[2];
    ASSERT_EQ(pipe(toParent), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(toParent[0]);
        for (int generation = 1;; ++generation) {
            Play("gen", generation, generation);
            // Told before the save starts: the parent kills somewhere inside it.
            const char mark = 'g';
            if (write(toParent[1], &mark, 1) != 1) _exit(3);
            if (!saves_.Save(9, scene_)) _exit(2);
        }
    }
    close(toParent[1]);
    char mark = 0;
    // Let some saves complete, then kill in the middle of one.
    for (int i = 0; i < 25; ++i) ASSERT_EQ(read(toParent[0], &mark, 1), 1);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(toParent[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own: " << status;

    databases_->Close();
    // The next start plays the journal the kill left (if any) as its own: nothing is set aside.
    {
        IO::DataBaseManager next;
        ASSERT_TRUE(next.OpenSaveDb());
        EXPECT_TRUE(next.UnusableSaveDb().empty()) << next.UnusableSaveDb();
        EXPECT_TRUE(next.DamagedSaveDbKeptAs().empty());
        next.Close();
        for (const auto& entry : std::filesystem::directory_iterator(folder_.UserFolder()))
            EXPECT_EQ(entry.path().filename().string().find(".stray-"), std::string::npos) << entry.path();
    }
    SQLite::Connection db;
    ASSERT_TRUE(db.Open((folder_.UserFolder() / "savedata.qved").string()));
    auto check = db.Prepare("pragma integrity_check");
    ASSERT_TRUE(check && check->StepRow());
    EXPECT_EQ(check->ColumnText(0), "ok");
    const int line = CountRows(db, "select scriptline from playdata where id = 9");
    ASSERT_GE(line, 24) << "the slot holds a save of one generation";
    EXPECT_EQ(CountRows(db, "select value from playvariable where playdata_id = 9 and name = '" + FirstVariable() + "'"), line);
    EXPECT_EQ(CountRows(db, "select count(*) from waitingcommand where playdata_id = 9 and argument like '%chime" +
                                std::to_string(line) + "]%'"),
              1);
    EXPECT_EQ(CountRows(db, "select count(*) from waitingcommand where playdata_id = 9"), 1);
}

}  // namespace
