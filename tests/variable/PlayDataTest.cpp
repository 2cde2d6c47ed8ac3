/*
 * Tests Variable::PlayData against an in-memory SQLite database built from the "savedata" schema.
 * Serialize writes one row per slot id and stamps savedate. Deserialize reads a slot back, and
 * Delete removes it. Stamp and ParseDate convert between time_t and the 12-digit date text. TZ is
 * fixed before each test so that local-time conversions give the same text on any machine.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "support/SchemaDatabase.h"
#include "variable/PlayData.h"

namespace {

class PlayDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // tzset makes the C library re-read TZ before mktime and the stamping run.
        setenv("TZ", "Asia/Tokyo", 1);
        tzset();
        ASSERT_TRUE(save.Open(":memory:"));
        TestSupport::ApplySchema(save, "savedata", true);
    }

    void Fill(Variable::PlayData& d)
    {
        // Each field gets a distinct value, so a column swapped on save or restore shows up as a
        // mismatch.
        d.scriptfile = "第1話";
        d.scriptline = 42;
        d.reserved7 = 7;
        d.familyname = "月詠";
        d.givenname = "紗夜";
        d.reserved6 = 6;
        d.eventgraphic = "ev01.png";
        d.selectflag = 1;
        d.ifflags = 3;
        d.reserved10 = 10;
        d.reserved11 = 11;
    }

    SQLite::Connection save;
    Variable::PlayData data;
};

TEST_F(PlayDataTest, SlotRowRoundTripsEveryField)
{
    Fill(data);
    ASSERT_TRUE(data.Serialize(save, 5));
    // savedate is YYYYMMDDhhmm, 12 characters, as the Stamp test below shows.
    EXPECT_EQ(data.savedate.size(), 12u);

    Variable::PlayData other;  // a later instance becomes the published one: fine here
    ASSERT_TRUE(other.Deserialize(save, 5));
    EXPECT_EQ(other.scriptfile, "第1話");
    EXPECT_EQ(other.scriptline, 42);
    EXPECT_EQ(other.reserved7, 7);
    EXPECT_EQ(other.familyname, "月詠");
    EXPECT_EQ(other.givenname, "紗夜");
    EXPECT_EQ(other.reserved6, 6);
    EXPECT_EQ(other.eventgraphic, "ev01.png");
    EXPECT_EQ(other.selectflag, 1);
    EXPECT_EQ(other.ifflags, 3);
    EXPECT_EQ(other.reserved10, 10);
    EXPECT_EQ(other.reserved11, 11);
    EXPECT_EQ(other.savedate, data.savedate);

    // Columns by position: the row must match the shipped layout.
    auto row = save.Prepare("SELECT id, reserved2, scriptfile, savedate, ifflags FROM playdata");
    ASSERT_TRUE(row->StepRow());
    EXPECT_EQ(row->ColumnInt(0), 5);
    // reserved2 is never set by Fill and is stored as 0.
    EXPECT_EQ(row->ColumnInt(1), 0);
    EXPECT_EQ(row->ColumnText(2), "第1話");
    EXPECT_EQ(row->ColumnText(3), data.savedate);
    EXPECT_EQ(row->ColumnInt(4), 3);
    EXPECT_FALSE(row->StepRow()) << "a save replaces the slot's row";
}

TEST_F(PlayDataTest, NamesLongerThanTheNameEntryTakesAreCutOnRestore)
{
    TestSupport::LogCapture log;
    Fill(data);
    data.givenname = std::string(4 << 20, 'N');
    data.familyname = "月詠月詠月詠";
    ASSERT_TRUE(data.Serialize(save, 4));
    Variable::PlayData other;
    ASSERT_TRUE(other.Deserialize(save, 4));
    // Restore cuts both names to five characters, counting a double-byte character as one, and the
    // log line carries the slot number.
    EXPECT_EQ(other.givenname, "NNNNN");
    EXPECT_EQ(other.familyname, "月詠月詠月") << "a double-byte character counts as one";
    EXPECT_TRUE(log.Contains("playdata: a name longer than the name entry allows was cut(4)"));

    Fill(data);
    ASSERT_TRUE(data.Serialize(save, 5));
    // A fresh capture: names within the limit restore without any "playdata:" line.
    TestSupport::LogCapture quiet;
    ASSERT_TRUE(other.Deserialize(save, 5));
    EXPECT_EQ(other.givenname, "紗夜");
    EXPECT_EQ(quiet.Find("playdata:"), "");
}

TEST_F(PlayDataTest, FailedInsertKeepsThePreviousRowButStampsTheDate)
{
    Fill(data);
    ASSERT_TRUE(data.Serialize(save, 1));
    // Only an insert with scriptline 99 is refused, so the slot 1 row saved above is unaffected.
    TestSupport::RefuseInsert(save, "playdata", "NEW.scriptline = 99");
    data.scriptline = 99;
    data.savedate.clear();
    EXPECT_FALSE(data.Serialize(save, 1));
    EXPECT_EQ(data.savedate.size(), 12u) << "the date in memory changes even when the insert fails";
    Variable::PlayData reread;
    ASSERT_TRUE(reread.Deserialize(save, 1));
    // The old row survives the failed save, so the slot keeps its previous contents and is not
    // left empty.
    EXPECT_EQ(reread.scriptline, 42);
}

TEST_F(PlayDataTest, MissingRowIsLoggedAndChangesNothing)
{
    TestSupport::LogCapture log;
    Fill(data);
    // Slot 8 was never saved: the call returns false, logs the slot, and leaves the fields as they
    // were.
    EXPECT_FALSE(data.Deserialize(save, 8));
    EXPECT_TRUE(log.Contains("no playdata(8)"));
    EXPECT_EQ(data.scriptline, 42);
    SQLite::Connection empty;
    ASSERT_TRUE(empty.Open(":memory:"));
    // In a database without the schema, both Deserialize and Serialize fail and log "playdata
    // serialize error", Deserialize with the slot in parentheses.
    EXPECT_FALSE(data.Deserialize(empty, 9));
    EXPECT_TRUE(log.Contains("playdata serialize error(9)"));
    EXPECT_FALSE(data.Serialize(empty, 9));
    EXPECT_TRUE(log.Contains("playdata serialize error"));
}

TEST_F(PlayDataTest, DeleteRemovesTheRowAndLeavesACallersUnitToTheCaller)
{
    ASSERT_TRUE(data.Serialize(save, 2));
    ASSERT_TRUE(data.Serialize(save, 3));
    EXPECT_TRUE(data.Delete(save, 2));
    EXPECT_FALSE(data.Deserialize(save, 2));

    // Deleting inside a unit the caller opened: the unit stays open, and its rollback brings
    // the row back.
    ASSERT_TRUE(save.Begin());
    EXPECT_TRUE(data.Delete(save, 3));
    // Delete leaves a transaction the caller began still open, so the caller's rollback undoes the
    // deletion.
    EXPECT_TRUE(save.InTransaction());
    ASSERT_TRUE(save.Rollback());
    EXPECT_TRUE(data.Deserialize(save, 3));
}

TEST_F(PlayDataTest, ClearEmptiesEveryField)
{
    Fill(data);
    data.Clear();
    EXPECT_TRUE(data.scriptfile.empty() && data.givenname.empty() && data.eventgraphic.empty());
    EXPECT_EQ(data.scriptline + data.selectflag + data.ifflags + data.reserved6 + data.reserved11, 0);
}

TEST_F(PlayDataTest, StampAndParseDateAreInverse)
{
    std::tm t{};
    t.tm_year = 2026 - 1900;
    // tm_mon counts from 0, so 1 is February and the stamp reads 02; tm_isdst = -1 lets mktime
    // decide daylight time.
    t.tm_mon = 1;
    t.tm_mday = 3;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_isdst = -1;
    const std::time_t when = std::mktime(&t);
    EXPECT_EQ(Variable::PlayData::Stamp(when), "202602030905");
    EXPECT_EQ(Variable::PlayData::ParseDate("202602030905"), when);
}

TEST_F(PlayDataTest, ParseDateRejectsFieldsOutOfRange)
{
    // Month 13, year 1899, day 0, hour 24 and minute 60 are each out of range; the empty text and
    // non-digit text must fail too.
    for (const char* bad : {"202613030905", "189912310000", "202602000905", "202602032405", "202602030960", "",
                            "garbage"}) {
        try {
            Variable::PlayData::ParseDate(bad);
            // ADD_FAILURE records the failure but lets the loop go on to the next text.
            ADD_FAILURE() << bad << " was accepted";
        } catch (const Variable::DateException& e) {
            // Every rejection carries the E_Fail code.
            EXPECT_EQ(e.code, Variable::DateException::E_Fail) << bad;
        }
    }
}

}  // namespace
