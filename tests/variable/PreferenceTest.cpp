/*
 * Tests Variable::Preference against an in-memory save database built from the "savedata" schema.
 * It covers how the volume levels 0 to 6 map to master volumes, how they reach the sound manager,
 * and which fields Reset keeps. It also runs a full round trip of the options row and the
 * per-character voice switches. The remaining tests show that a failed read stops a later
 * write-back, that oversized voice tables are read only up to their bound, and that nothing is
 * rewritten when it is unchanged. Each test starts from a fresh connection and a default
 * Preference.
 */
#include <gtest/gtest.h>

#include "support/SchemaDatabase.h"
#include "audio/SoundManager.h"
#include "variable/Preference.h"

namespace {

// A fatal failure in SetUp skips the test body, so no test runs against a database that failed to
// open or lacks the schema.
class PreferenceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(save.Open(":memory:"));
        TestSupport::ApplySchema(save, "savedata", true);
    }

    SQLite::Connection save;
    // Starts from its constructor defaults, and each test's changes end with the fixture.
    Variable::Preference preference;
};

TEST_F(PreferenceTest, VolumeStepsMapToTheMasterVolumes)
{
    // Index is the level: 0.2 steps up to level 3 (0.61), 0.1 steps to level 5 (0.81), then 1.0 at
    // level 6, so level 4 gives 0.71.
    const double expected[] = {0.01, 0.21, 0.41, 0.61, 0.71, 0.81, 1.0};
    for (int level = 0; level <= 6; ++level) {
        preference.bgmvolume = level;
        // The effect level runs opposite to the other two, so in most passes the three slots of
        // MasterVolumes see different levels and a swapped slot shows.
        preference.sevolume = 6 - level;
        preference.voicevolume = level;
        const auto v = preference.MasterVolumes();
        EXPECT_DOUBLE_EQ(v[0], expected[level]);
        EXPECT_DOUBLE_EQ(v[1], expected[6 - level]);
        EXPECT_DOUBLE_EQ(v[2], expected[level]);
    }
    // Levels outside 0..6 clamp to the ends: -3 gives level 0's 0.01 and 12 gives level 6's 1.0.
    EXPECT_DOUBLE_EQ(Variable::VolumeForLevel(-3), 0.01) << "bad save data is clamped";
    EXPECT_DOUBLE_EQ(Variable::VolumeForLevel(12), 1.0);
}

TEST_F(PreferenceTest, ApplyVolumesSetsTheThreeMasterVolumes)
{
    Audio::SoundManager sound;
    // The connection is made before ApplyVolumes, and type indexes 0, 1 and 2 then carry the
    // music, effect and voice levels: 0 to 0.01, 6 to 1.0, 2 to 0.41.
    Audio::ConnectPreferenceVolumes(preference);
    preference.bgmvolume = 0;
    preference.sevolume = 6;
    preference.voicevolume = 2;
    preference.ApplyVolumes();
    EXPECT_DOUBLE_EQ(sound.GetTypeVolume(0), 0.01);
    EXPECT_DOUBLE_EQ(sound.GetTypeVolume(1), 1.0);
    EXPECT_DOUBLE_EQ(sound.GetTypeVolume(2), 0.41);
    // ToBufferVolume turns a master volume into a buffer attenuation: 0.01 maps to -10000 and 1.0
    // maps to 0.
    EXPECT_EQ(Audio::SoundManager::ToBufferVolume(sound.GetTypeVolume(0)), -10000) << "level 0 is silent";
    EXPECT_EQ(Audio::SoundManager::ToBufferVolume(sound.GetTypeVolume(1)), 0) << "level 6 is full volume";
}

TEST_F(PreferenceTest, ResetKeepsSaveIdsAndVoiceSwitches)
{
    // Reading the voice list first gives GetCharacterVoice(0) an entry to change.
    ASSERT_TRUE(preference.DeserializeCharacterVoices(save));
    preference.lastsaveid = 4;
    preference.lastquicksaveid = 120;
    preference.messagespeed = 0;
    preference.voicebgmcontrol = 0;
    preference.bgmvolume = 6;
    preference.GetCharacterVoice(0)->play = 0;
    // Reset restores option defaults (message speed 2, voice-over-music 1, music level 3) but
    // leaves both save ids and every voice switch as set.
    preference.Reset();
    EXPECT_EQ(preference.lastsaveid, 4);
    EXPECT_EQ(preference.lastquicksaveid, 120);
    EXPECT_EQ(preference.messagespeed, 2);
    EXPECT_EQ(preference.voicebgmcontrol, 1);
    EXPECT_EQ(preference.bgmvolume, 3);
    EXPECT_EQ(preference.GetCharacterVoice(0)->play.load(), 0);
}

TEST_F(PreferenceTest, OptionsAndVoiceSwitchesSurviveTheSaveDatabase)
{
    // Reading both tables first fills the voice list from the schema's rows, which
    // GetCharacterVoice(1) needs.
    ASSERT_TRUE(preference.Deserialize(save));
    ASSERT_TRUE(preference.DeserializeCharacterVoices(save));
    preference.lastsaveid = 12;
    preference.lastquicksaveid = 105;
    preference.messagespeed = 4;
    preference.automodespeed = 2;
    preference.skipmode = 1;
    preference.jumpmode = 0;
    preference.selectstop = 0;
    preference.fullscreen = 1;
    preference.heroinefacevisible = 0;
    preference.cursorautomode = 1;
    preference.designcursor = 1;
    preference.screenfade = 0;
    preference.bgmvolume = 6;
    preference.sevolume = 0;
    preference.voicevolume = 5;
    preference.voicebgmcontrol = 0;
    preference.GetCharacterVoice(1)->play = 0;
    ASSERT_TRUE(preference.Serialize(save));
    ASSERT_TRUE(preference.SerializeCharacterVoices(save));

    // A separate Preference reads the values back, so they come from the database and not from
    // memory.
    Variable::Preference reread;
    ASSERT_TRUE(reread.Deserialize(save));
    ASSERT_TRUE(reread.DeserializeCharacterVoices(save));
    // got and want are parallel arrays of 16, and the loop's message gives the index of any field
    // that differs.
    const int got[] = {reread.lastsaveid,      reread.lastquicksaveid, reread.messagespeed,       reread.automodespeed,
                       reread.skipmode,        reread.jumpmode,        reread.selectstop,         reread.fullscreen,
                       reread.heroinefacevisible, reread.cursorautomode, reread.designcursor,   reread.screenfade,
                       reread.bgmvolume,       reread.sevolume,        reread.voicevolume,        reread.voicebgmcontrol};
    const int want[] = {12, 105, 4, 2, 1, 0, 0, 1, 0, 1, 1, 0, 6, 0, 5, 0};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(got[i], want[i]) << "field " << i;
    // The schema ships four voice rows. Indexes past the end and below zero give an empty name
    // rather than failing.
    ASSERT_EQ(reread.CharacterVoiceCount(), 4);
    EXPECT_EQ(reread.GetCharacterVoiceName(0), "say");
    EXPECT_EQ(reread.GetCharacterVoice(1)->play.load(), 0);
    EXPECT_EQ(reread.GetCharacterVoice(2)->play.load(), 1);
    EXPECT_EQ(reread.GetCharacterVoiceName(3), "Other");
    EXPECT_EQ(reread.GetCharacterVoiceName(4), "");
    EXPECT_EQ(reread.GetCharacterVoiceName(-1), "");
}

TEST_F(PreferenceTest, OptionsNotReadAreNeverWrittenBack)
{
    TestSupport::LogCapture log;
    preference.messagespeed = 0;
    preference.bgmvolume = 6;
    // These known values (speed 0, music 6) are the ones that must still be there after the failed
    // preferences below try to write.
    ASSERT_TRUE(preference.Serialize(save));

    // Two failed reads: a view whose row raises an overflow error when stepped, and a table that
    // has a row but none of the option columns.
    const char* brokenTables[] = {
        // the read fails on the row
        "CREATE VIEW systemdata AS SELECT abs(-9223372036854775808) AS id;",
        // a row without the option columns
        "CREATE TABLE systemdata (id INTEGER, version INTEGER); INSERT INTO systemdata VALUES (0, 0);",
    };
    for (const char* table : brokenTables) {
        SQLite::Connection broken;
        ASSERT_TRUE(broken.Open(":memory:"));
        ASSERT_TRUE(broken.Execute(table));
        Variable::Preference other;
        // After either failure `other` counts as unread, so its Serialize into the good save
        // returns false and logs instead of writing its defaults over 0 and 6.
        EXPECT_FALSE(other.Deserialize(broken)) << table;
        EXPECT_FALSE(other.Serialize(save)) << table;
    }
    EXPECT_TRUE(log.Contains("preference serialize skipped"));
    Variable::Preference reread;
    ASSERT_TRUE(reread.Deserialize(save));
    EXPECT_EQ(reread.messagespeed, 0);
    EXPECT_EQ(reread.bgmvolume, 6);
}

// A voice table of thousands of rows (a crafted save): the list is its first MaxCharacterVoices
// rows, less a name too long to be one, and writing the preferences back writes only what the
// table does not hold already: nothing at all when nothing changed.
TEST_F(PreferenceTest, ALongVoiceTableIsReadBoundedAndOnlyChangesAreWritten)
{
    TestSupport::LogCapture log;
    // One name of 1200 'x' characters (600 zero bytes in hex, each digit replaced) with play 0,
    // then 2000 rows named c1 to c2000 with play 1.
    ASSERT_TRUE(save.Execute("INSERT INTO charactervoicedata VALUES (replace(hex(zeroblob(600)), '0', 'x'), 0);"
                             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
                             "  INSERT INTO charactervoicedata SELECT 'c' || i, 1 FROM n;"));
    ASSERT_TRUE(preference.Deserialize(save));
    ASSERT_TRUE(preference.DeserializeCharacterVoices(save));
    // The long row is among the first MaxCharacterVoices rows read but is dropped, so the list
    // holds one fewer: the four schema rows plus c1 onward.
    EXPECT_EQ(preference.CharacterVoiceCount(), static_cast<int>(Variable::MaxCharacterVoices) - 1);
    // Index 4 is c1, right after the four schema rows, so the dropped row took no slot.
    EXPECT_EQ(preference.GetCharacterVoiceName(4), "c1") << "the long name is no entry";
    EXPECT_TRUE(log.Contains("charactervoicedata: only the first 256 rows are read"));
    EXPECT_TRUE(log.Contains("charactervoicedata: a text of 1200 bytes in name was not read (longer than 1024 bytes)"));

    // TotalChanges counts the rows changed on this connection, so equal totals mean neither write
    // touched a row.
    const long long before = save.TotalChanges();
    ASSERT_TRUE(preference.Serialize(save));
    ASSERT_TRUE(preference.SerializeCharacterVoices(save));
    EXPECT_EQ(save.TotalChanges(), before) << "nothing the tables hold is written again";

    preference.messagespeed = 4;
    preference.GetCharacterVoice(5)->play = 0;
    ASSERT_TRUE(preference.Serialize(save));
    ASSERT_TRUE(preference.SerializeCharacterVoices(save));
    // One changed option and one changed switch give exactly two changed rows. Repeating the voice
    // write adds none, because what was just written now counts as the table's contents.
    EXPECT_EQ(save.TotalChanges(), before + 2) << "the options row and the one switch";
    ASSERT_TRUE(preference.SerializeCharacterVoices(save));
    EXPECT_EQ(save.TotalChanges(), before + 2);

    Variable::Preference reread;
    ASSERT_TRUE(reread.Deserialize(save));
    ASSERT_TRUE(reread.DeserializeCharacterVoices(save));
    EXPECT_EQ(reread.messagespeed, 4);
    // Index 5 is c2, and its changed switch survived the round trip.
    EXPECT_EQ(reread.GetCharacterVoiceName(5), "c2");
    EXPECT_EQ(reread.GetCharacterVoice(5)->play.load(), 0);
}

TEST_F(PreferenceTest, MissingRowKeepsDefaultsAndIsLogged)
{
    TestSupport::LogCapture log;
    // With the options row deleted, Deserialize fails and leaves the in-memory 5. Unlike the
    // broken rows above, a missing row does not block Serialize.
    ASSERT_TRUE(save.Execute("DELETE FROM systemdata;"));
    preference.messagespeed = 5;
    EXPECT_FALSE(preference.Deserialize(save));
    EXPECT_EQ(preference.messagespeed, 5);
    EXPECT_TRUE(log.Contains("preference deserialize error"));
    EXPECT_TRUE(preference.Serialize(save)) << "an update of no row still commits";

    SQLite::Connection empty;
    ASSERT_TRUE(empty.Open(":memory:"));
    // A database without the schema makes both Serialize and the voice read fail, each with its
    // own log line.
    EXPECT_FALSE(preference.Serialize(empty));
    EXPECT_TRUE(log.Contains("preference serialize error"));
    EXPECT_FALSE(preference.DeserializeCharacterVoices(empty));
    EXPECT_TRUE(log.Contains("deserialize charactervoice error"));
}

}  // namespace
