/*
 * Tests the variable stores. It checks VariableCollector's name rules, the start set
 * SystemVariableManager builds from the game database, and that set's round trip through the save
 * database. It also checks VariableManager's play variables kept per save slot. Fixture tests open
 * in-memory game and save databases from the "gamedata" and "savedata" schemas. Several tests show
 * that a refused insert leaves the earlier rows, that a partial or failed read stops write-back,
 * that unchanged variables are not rewritten, and that row counts and name lengths are bounded.
 */
#include <gtest/gtest.h>

#include "support/SchemaDatabase.h"
#include "variable/SystemVariableManager.h"
#include "variable/VariableCollector.h"
#include "variable/VariableManager.h"

namespace {

using TestSupport::ApplySchema;

TEST(VariableCollectorTest, AddGetSetFollowTheRules)
{
    Variable::VariableCollector<int> c;
    EXPECT_TRUE(c.Add("b", 2));
    EXPECT_FALSE(c.Add("b", 9)) << "an existing variable keeps its value";
    EXPECT_FALSE(c.Add("", 1));
    // Add refuses an empty name or one already present, and a name differing only in case is a new
    // variable.
    EXPECT_TRUE(c.Add("B", 3)) << "names are case-sensitive";
    EXPECT_TRUE(c.Add("あ", 4));
    EXPECT_EQ(c.GetValue("b"), 2);
    EXPECT_EQ(c.GetValue("B"), 3);
    // Set on an unknown name changes nothing, and GetValue on one returns 0, so a typo in a name
    // reads as zero.
    c.Set("missing", 5);
    EXPECT_FALSE(c.Exists("missing")) << "Set never creates";
    EXPECT_FALSE(c.Exists(""));
    int out = 42;
    c.Get("missing", out);
    EXPECT_EQ(out, 42) << "Get leaves the preset value";
    c.Set("b", -7);
    c.Get("b", out);
    EXPECT_EQ(out, -7);
    EXPECT_EQ(c.GetValue("nothing"), 0);
    // "B" (0x42) sorts before "b" (0x62), and the UTF-8 name comes last because its lead byte is
    // above 0x7F.
    EXPECT_EQ(c.Names(), (std::vector<std::string>{"B", "b", "あ"})) << "byte order";
}

// Both databases are opened fresh for each test, so writes never carry over between tests.
class SystemVariablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(game.Open(":memory:"));
        ApplySchema(game, "gamedata", true);
        ASSERT_TRUE(save.Open(":memory:"));
        ApplySchema(save, "savedata", true);
    }

    SQLite::Connection game, save;
    Variable::SystemVariableManager variables;
};

TEST_F(SystemVariablesTest, InitializeBuildsTheStartSet)
{
    variables.Initialize(game);
    // A value preset in the start set is kept when another source lists the same name again, and a
    // name repeated in one table takes its first row's value.
    EXPECT_EQ(variables.GetValue("用語_月詠町"), 1) << "preset value stays though tips lists it too";
    EXPECT_EQ(variables.GetValue("周回数"), 0) << "first row of a name wins";
    for (const char* name : {"用語_天の川", "用語_神様", "ev01", "ev03", "memory01", "achieve_first_choice", "ED到達"}) {
        EXPECT_TRUE(variables.Exists(name)) << name;
        EXPECT_EQ(variables.GetValue(name), 0) << name;
    }
    // ED到達 comes from systemvariable and special_subscenario_item: one variable.
    EXPECT_EQ(variables.Size(), 11u);
    EXPECT_TRUE(variables.IsUndefined(""));
    EXPECT_FALSE(variables.IsUndefined("ev02"));
}

TEST_F(SystemVariablesTest, SerializeThenDeserializeGivesTheSameVariables)
{
    variables.Initialize(game);
    variables.Set("ev02", 2);
    ASSERT_TRUE(variables.Serialize(save));
    // Items is the name-to-value map, so the comparison after Clear and Deserialize checks both
    // names and values.
    Variable::SystemVariableManager::Map before = variables.Items();
    variables.Clear();
    variables.Deserialize(save);
    EXPECT_EQ(variables.Items(), before);
}

TEST_F(SystemVariablesTest, FailedInsertKeepsThePreviousRows)
{
    variables.Add("kept", 5);
    ASSERT_TRUE(variables.Serialize(save));
    // From here on an insert of the name 'boom' fails. The failed Serialize then leaves kept at 5,
    // so the update to 6 did not stay either.
    TestSupport::RefuseInsert(save, "systemvariable", "NEW.name = 'boom'");
    variables.Add("boom", 1);
    variables.Set("kept", 6);
    EXPECT_FALSE(variables.Serialize(save));
    Variable::SystemVariableManager reread;
    reread.Deserialize(save);
    EXPECT_EQ(reread.Items(), (Variable::SystemVariableManager::Map{{"kept", 5}}));
}

// A connection whose systemvariable table stops reading with an error at its third row (abs()
// of the smallest integer is an overflow error in SQLite).
void BreakAtThirdRow(SQLite::Connection& db)
{
    // An ASSERT in a void helper returns only from the helper, and the calling test goes on
    // running.
    ASSERT_TRUE(db.Open(":memory:"));
    ASSERT_TRUE(db.Execute("CREATE TABLE rows (name TEXT, value INTEGER);"
                           "INSERT INTO rows VALUES ('a', 1), ('b', 1), ('c', 1), ('d', 1);"
                           "CREATE VIEW systemvariable AS SELECT name, CASE WHEN rowid = 3 "
                           "THEN abs(-9223372036854775808) ELSE value END AS value FROM rows;"));
}

TEST_F(SystemVariablesTest, VariablesNotReadWholeAreNeverWrittenBack)
{
    TestSupport::LogCapture log;
    for (const char* name : {"a", "b", "c", "d"}) variables.Add(name, 1);
    ASSERT_TRUE(variables.Serialize(save));

    SQLite::Connection broken;
    BreakAtThirdRow(broken);
    Variable::SystemVariableManager partial;
    // Rows a and b are kept before the error at row three, but the set is marked as not read
    // whole.
    EXPECT_FALSE(partial.Deserialize(broken));
    EXPECT_EQ(partial.Size(), 2u) << "the rows before the failure";
    EXPECT_TRUE(log.Contains("system_variable deserialize error"));
    // Writing this partial set would replace the four saved rows with two, so Serialize refuses
    // and logs instead.
    EXPECT_FALSE(partial.Serialize(save));
    EXPECT_TRUE(log.Contains("system_variable serialize skipped"));

    SQLite::Connection empty;
    ASSERT_TRUE(empty.Open(":memory:"));
    // A start set that failed to read is also refused by Serialize, and WriteStartSet fails when
    // its source has no tables.
    EXPECT_FALSE(partial.Initialize(empty)) << "a start set that cannot be read";
    EXPECT_FALSE(partial.Serialize(save));
    EXPECT_FALSE(Variable::SystemVariableManager::WriteStartSet(empty, save));

    Variable::SystemVariableManager reread;
    ASSERT_TRUE(reread.Deserialize(save));
    EXPECT_EQ(reread.Size(), 4u) << "the player's rows are untouched";
    EXPECT_TRUE(reread.Serialize(save)) << "a complete read may be written back";
}

// Rows written again with what they hold would still count as a change of the save file: the
// variables are written only when they changed since they were read or written, or when the
// database was replaced under them (restored from the file after a failed write-back).
TEST_F(SystemVariablesTest, OnlyChangedVariablesAreWrittenBack)
{
    variables.Initialize(game);
    ASSERT_TRUE(variables.Serialize(save));
    Variable::SystemVariableManager read;
    ASSERT_TRUE(read.Deserialize(save));
    // Each case is a label, a step, and whether the write after it should change the save. The
    // steps run in this order against the one manager `read`.
    TestSupport::ExpectWrittenOnlyWhenChanged(save,
                                              {{"nothing changed since the read", [] {}, false},
                                               {"a value set to what it is", [&] { read.Set("ev01", 0); }, false},
                                               {"a value changed", [&] { read.Set("ev01", 1); }, true},
                                               {"nothing changed since the write", [] {}, false},
                                               {"the database replaced", [&] { TestSupport::ReplaceWithACopy(save); }, true}},
                                              [&] { return read.Serialize(save); });
    Variable::SystemVariableManager reread;
    ASSERT_TRUE(reread.Deserialize(save));
    EXPECT_EQ(reread.GetValue("ev01"), 1);
}

// A crafted table past any game's: its first MaxSystemVariables rows, names too long to be one
// left out; a slot's variables likewise at MaxSlotVariables.
TEST_F(SystemVariablesTest, RowsAndNamesPastTheirBoundsAreNotRead)
{
    TestSupport::LogCapture log;
    // The CTE yields 40000 rows. A 513-byte zeroblob in hex is 1026 characters, so the first name
    // is over the 1024-byte limit.
    const std::string rows = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) ";
    ASSERT_TRUE(save.Execute(("INSERT INTO systemvariable VALUES (replace(hex(zeroblob(513)), '0', 'x'), 1);" + rows +
                              "INSERT INTO systemvariable SELECT 'v' || i, i FROM n;" +
                              "INSERT INTO playvariable VALUES (3, replace(hex(zeroblob(513)), '0', 'x'), 1);" + rows +
                              "INSERT INTO playvariable SELECT 3, 'v' || i, i FROM n;")
                                 .c_str()));
    ASSERT_TRUE(variables.Deserialize(save));
    // The long name is among the first MaxSystemVariables rows but is dropped, so v1 to v(Max-1)
    // are read and vMax lies past the bound.
    EXPECT_EQ(variables.Size(), Variable::MaxSystemVariables - 1);
    EXPECT_TRUE(variables.Exists("v" + std::to_string(Variable::MaxSystemVariables - 1)));
    EXPECT_FALSE(variables.Exists("v" + std::to_string(Variable::MaxSystemVariables)));
    EXPECT_TRUE(log.Contains("systemvariable: only the first 32768 rows are read"));
    EXPECT_TRUE(log.Contains("systemvariable: a text of 1026 bytes in name was not read (longer than 1024 bytes)"));

    Variable::VariableManager play;
    // Slot 3 gets the same treatment: the long name is dropped and reading stops at
    // MaxSlotVariables rows.
    play.Deserialize(save, 3);
    EXPECT_EQ(play.Size(), Variable::MaxSlotVariables - 1);
    EXPECT_TRUE(log.Contains("playvariable(3): only the first 32768 rows are read"));
}

TEST_F(SystemVariablesTest, MissingTablesAreLogged)
{
    TestSupport::LogCapture log;
    SQLite::Connection empty;
    ASSERT_TRUE(empty.Open(":memory:"));
    variables.Add("x", 1);
    // Reading from a database without the table still empties the set first, so "x" is gone.
    variables.Deserialize(empty);
    EXPECT_EQ(variables.Size(), 0u);
    EXPECT_TRUE(log.Contains("system_variable deserialize error"));
    variables.Initialize(empty);
    EXPECT_TRUE(log.Contains("system_variable initialize error"));
}

// Reuses both databases and adds one slot-based manager.
class PlayVariablesTest : public SystemVariablesTest {
protected:
    Variable::VariableManager play;
};

TEST_F(PlayVariablesTest, InitializeTakesTheShippedStartValues)
{
    play.Initialize(game);
    EXPECT_EQ(play.Size(), 4u);
    EXPECT_EQ(play.GetValue("ルート"), 0) << "first row of a name wins";
}

TEST_F(PlayVariablesTest, SlotsAreWrittenAndReadBackIndependently)
{
    play.Initialize(game);
    play.Set("選択1", 2);
    // Slots 3 and 100 end up holding different values of 選択1, written from the same manager.
    ASSERT_TRUE(play.Serialize(save, 3));
    play.Set("選択1", 9);
    ASSERT_TRUE(play.Serialize(save, 100));
    ASSERT_TRUE(play.Serialize(save, 100)) << "a second save of the slot replaces its rows";

    play.Deserialize(save, 3);
    EXPECT_EQ(play.Size(), 4u);
    EXPECT_EQ(play.GetValue("選択1"), 2);
    play.Deserialize(save, 100);
    EXPECT_EQ(play.GetValue("選択1"), 9);

    // Delete removes slot 3's rows, and reading an empty slot gives an empty set.
    ASSERT_TRUE(play.Delete(save, 3));
    play.Deserialize(save, 3);
    EXPECT_EQ(play.Size(), 0u);

    Variable::VariableManager empty;
    // An empty manager's Serialize clears the slot's rows instead of leaving the old ones.
    ASSERT_TRUE(empty.Serialize(save, 100));
    play.Deserialize(save, 100);
    EXPECT_EQ(play.Size(), 0u) << "saving no variables empties the slot";
}

TEST_F(PlayVariablesTest, FailedInsertKeepsTheSlotsRows)
{
    play.Add("a", 1);
    ASSERT_TRUE(play.Serialize(save, 7));
    // From here on inserts with value 666 fail, so the whole write of slot 7 fails and only a
    // remains.
    TestSupport::RefuseInsert(save, "playvariable", "NEW.value = 666");
    play.Add("b", 666);
    EXPECT_FALSE(play.Serialize(save, 7));
    play.Deserialize(save, 7);
    EXPECT_EQ(play.Items(), (Variable::VariableManager::Map{{"a", 1}}));
}

TEST_F(PlayVariablesTest, FailuresAreLogged)
{
    TestSupport::LogCapture log;
    SQLite::Connection empty;
    ASSERT_TRUE(empty.Open(":memory:"));
    play.Initialize(empty);
    EXPECT_TRUE(log.Contains("variable initialize error"));
    play.Deserialize(empty, 12);
    // The log line for a slot read carries the slot number.
    EXPECT_TRUE(log.Contains("variable deserialize error(12)"));
}

}  // namespace
