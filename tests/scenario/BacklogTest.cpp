/*
 * These tests cover the scenario HistoryManager's backlog. Records are stored as tab-separated
 * lines of voice, speaker, file, line and text, and read back in pages of up to four from a first
 * index. Adding a record folds whitespace and maps some speaker names, and SplitRecords parses raw
 * lines back into fields. Dropping the backlog snapshots or calling Clear empties the history.
 */
#include <gtest/gtest.h>

#include "io/BacklogSnapshots.h"
#include "scenario/HistoryManager.h"

namespace {

TEST(BacklogTest, RecordsAndPages)
{
    Scenario::HistoryManager history;
    // Record i carries line number i; only record 0 has no voice.
    for (int i = 0; i < 6; ++i) history.AddRecord("t" + std::to_string(i), i == 0 ? "" : "v", "s", "f", i);
    const struct {
        int first;
        std::vector<int> lines;
    } pages[] = {{0, {0, 1, 2, 3}}, {2, {2, 3, 4, 5}}, {4, {4, 5}}, {6, {}}, {7, {}}, {-1, {}}};
    for (const auto& page : pages) {
        std::vector<Scenario::HistoryRecord> list;
        EXPECT_EQ(history.GetPage(page.first, list), static_cast<int>(page.lines.size())) << page.first;
        std::vector<int> lines;
        for (const auto& record : list) lines.push_back(record.line);
        EXPECT_EQ(lines, page.lines) << page.first;
    }
    std::vector<Scenario::HistoryRecord> first;
    history.GetPage(0, first);
    // The raw line is voice, speaker, file, line and text, joined by tabs and ended by a line
    // feed.
    EXPECT_EQ(first[0].raw, "\ts\tf\t0\tt0\n") << "a page without voice starts with a tab";
    EXPECT_EQ(first[0].text, "t0\n") << "the text keeps the record's line feed";
    EXPECT_EQ(first[1].voice, "v");
    EXPECT_EQ(first[1].speaker, "s");
    EXPECT_EQ(first[1].file, "f");

    // In the stored record, n line feeds in a row become n-1 spaces and a tab becomes a space.
    // "%name%" alone is replaced, but "%name%様" is kept as it stands.
    const struct {
        const char* text;
        const char* speaker;
        const char* record;
    } records[] = {
        {"a\n\nb", "%name%", "\t__heroine__\tf\t3\ta b\n"},
        {"a\n\n\nb", "%name%様", "\t%name%様\tf\t3\ta  b\n"},
        {"x\ty", "__monologue__", "\t__monologue__\tf\t3\tx y\n"},
    };
    for (const auto& r : records) {
        Scenario::HistoryManager one;
        one.AddRecord(r.text, "", r.speaker, "f", 3);
        EXPECT_EQ(one.Buffer(), r.record) << r.text;
        EXPECT_EQ(one.Count(), 1);
    }

    std::vector<Scenario::HistoryRecord> raw(2);
    raw[0].raw = "no tabs here\n";
    raw[1].raw = "v\ts\tf\tx9\ttext\n";
    Scenario::HistoryManager::SplitRecords(raw);
    EXPECT_EQ(raw[0].text, "no tabs here\n");
    EXPECT_EQ(raw[0].line, 0);
    EXPECT_EQ(raw[1].line, 0) << "a line field that is no number reads 0";
}

TEST(BacklogTest, RecordsGoWithTheirSnapshots)
{
    Scenario::HistoryManager history;
    history.AddRecord("a", "", "s", "f", 1);
    // Dropping the snapshots also empties this history.
    IO::BacklogSnapshotsDropped();
    EXPECT_EQ(history.Count(), 0);
    std::vector<Scenario::HistoryRecord> list;
    EXPECT_EQ(history.GetPage(0, list), 0);
    history.AddRecord("b", "", "s", "f", 2);
    history.Clear();
    EXPECT_EQ(history.Length(), 0u);
}

}  // namespace
