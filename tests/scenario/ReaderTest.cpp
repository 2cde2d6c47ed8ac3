#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "ScriptFolder.h"
#include "support/LogLines.h"
#include "support/SchemaDatabase.h"
#include "scenario/AlreadyReadTextManager.h"
#include "scenario/ScenarioParser.h"

namespace {

using Scenario::Element;
using Scenario::ElementCollector;
using Scenario::ScenarioParser;

// "tag@line", letters as their character.
std::string Drain(ElementCollector& queue)
{
    std::string text;
    while (auto e = queue.PopFront()) {
        std::string word = e->tag == "letter" ? (e->GetAttribute("value") == "\n" ? "\\n" : e->GetAttribute("value"))
                                              : e->tag;
        if (e->tag == "name") word += "=" + e->GetAttribute("value");
        text += (text.empty() ? "" : " ") + word + "@" + std::to_string(e->line);
    }
    return text;
}

class ReaderTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        folder_.play.givenname = "花子";
        folder_.play.familyname = "山田";
    }
    // Switches to the pack mode of the test parameter (2 packs the scripts written so far).
    void UsePack()
    {
        if (GetParam() == 2) folder_.Pack();
        folder_.settings.system.pack = GetParam();
    }
    // Every chunk of a script, one text per chunk.
    std::vector<std::string> Chunks(const std::string& name, int skip = 0)
    {
        ElementCollector queue;
        ScenarioParser reader(&queue);
        std::vector<std::string> chunks;
        if (!reader.Open(name)) return chunks;
        reader.SkipLines(skip);
        for (int more = 1; more == 1;) {
            more = reader.ParseChunk();
            chunks.push_back(Drain(queue) + (more ? " |more" : " |end"));
        }
        EXPECT_FALSE(reader.IsOpen());
        EXPECT_EQ(reader.ParseChunk(), 0) << "no second scenarioend";
        EXPECT_EQ(queue.Count(), 0u);
        return chunks;
    }

    TestSupport::ScriptFolder folder_;
};

TEST_P(ReaderTest, ChunksEndAfterThePageOrWaitLine)
{
    folder_.Script("p2", "＠A\nhi<pb><se name=\"s1\">\n＠B\nyo\n<wait time=\"100\">\nend");
    folder_.Script("flat", "a\r\n\r\nb // note\r\n//only a comment\r\n");
    folder_.Script("empty", "");
    folder_.Script("ctrlz", "a\x1A" "b\n<pb>\nc\n");
    UsePack();
    EXPECT_EQ(Chunks("p2"), (std::vector<std::string>{
                                "name=A@0 h@1 i@1 pb@1 se@1 \\n@1 |more",
                                "name=B@2 y@3 o@3 \\n@3 wait@4 |more",
                                "e@5 n@5 d@5 \\n@5 scenarioend@6 |end",
                            }));
    EXPECT_EQ(Chunks("flat"), (std::vector<std::string>{"a@0 \\n@0 b@2 \\n@2 scenarioend@4 |end"}));
    EXPECT_EQ(Chunks("empty"), (std::vector<std::string>{"scenarioend@0 |end"}));
    EXPECT_EQ(Chunks("ctrlz"), (std::vector<std::string>{"a@0 \x1A@0 b@0 \\n@0 pb@1 |more", "c@2 \\n@2 scenarioend@3 |end"}))
        << "Ctrl-Z is an ordinary character";
    EXPECT_EQ(Chunks("p2", 4), (std::vector<std::string>{"wait@4 |more", "e@5 n@5 d@5 \\n@5 scenarioend@6 |end"}));
    EXPECT_EQ(Chunks("p2", 100), (std::vector<std::string>{"scenarioend@6 |end"}));
    EXPECT_TRUE(Chunks("missing").empty());
}

// A long stretch without a page or wait is read in chunks that end after the line bringing them
// to the bound, so what a chunk holds does not grow with the script.
TEST_P(ReaderTest, ALongStretchWithoutAPageIsReadInBoundedChunks)
{
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "あいうえお\n";  // six elements a line
    folder_.Script("flat", text + "<pb>\n");
    UsePack();
    ElementCollector queue;
    ScenarioParser reader(&queue);
    ASSERT_TRUE(reader.Open("flat"));
    std::vector<std::size_t> sizes;
    int nextLine = 0;
    for (int more = 1; more == 1;) {
        more = reader.ParseChunk();
        sizes.push_back(queue.Count());
        while (auto e = queue.PopFront()) {
            ASSERT_GE(e->line, nextLine - 1);
            nextLine = e->line + 1;
        }
    }
    constexpr std::size_t full = (Scenario::MaxChunkElements + 5) / 6 * 6;
    EXPECT_EQ(sizes, (std::vector<std::size_t>{full, full, full, full, (3000 - 4 * full / 6) * 6 + 1, 1}));
    EXPECT_EQ(nextLine, 3002) << "every line, then the end";
}

// A run of lines that make no element ends a chunk once the chunk's reading reaches
// MaxChunkBytes (one byte less reads on); the next chunk goes on at the line after, nothing lost
// or read twice.
TEST_P(ReaderTest, ARunOfLinesWithoutElementsEndsAChunkAtItsByteBound)
{
    // "a", then comment lines of 64 bytes and blank lines up to `bytes` bytes in all, then "b"
    // and a page; `line` receives the line of "b".
    const auto script = [](std::uint64_t bytes, int& line) {
        std::string text = "a\n";
        const std::string comment = "//" + std::string(61, 'x') + "\n";
        line = 1;
        for (; text.size() + comment.size() <= bytes; ++line) text += comment;
        for (; text.size() < bytes; ++line) text += "\n";
        return text + "b\n<pb>\n";
    };
    const auto at = [](int line) { return "@" + std::to_string(line); };
    constexpr std::uint64_t Bound = Scenario::MaxChunkBytes;
    int exact = 0, less = 0, longer = 0;
    folder_.Script("exact", script(Bound, exact));
    folder_.Script("less", script(Bound - 1, less));
    folder_.Script("longer", script(3 * Bound + 5, longer));
    UsePack();
    TestSupport::LogCapture log;
    const std::string b = "b" + at(exact) + " \\n" + at(exact);
    EXPECT_EQ(Chunks("exact"), (std::vector<std::string>{"a@0 \\n@0 |more", b + " pb" + at(exact + 1) + " |more",
                                                          "scenarioend" + at(exact + 2) + " |end"}));
    EXPECT_EQ(Chunks("less"), (std::vector<std::string>{"a@0 \\n@0 b" + at(less) + " \\n" + at(less) + " |more",
                                                         "pb" + at(less + 1) + " |more", "scenarioend" + at(less + 2) + " |end"}));
    EXPECT_EQ(Chunks("longer"), (std::vector<std::string>{"a@0 \\n@0 |more", " |more", " |more",
                                                           "b" + at(longer) + " \\n" + at(longer) + " pb" +
                                                               at(longer + 1) + " |more",
                                                           "scenarioend" + at(longer + 2) + " |end"}));

    // A chunk ended by the bound is cut short of a pause, so that the story reads on past it; one
    // ended by its page line or the end of the file is not. Nothing of it is logged: a long run of
    // comments is no fault.
    const auto cuts = [&](const std::string& name, std::size_t maxElements) {
        ElementCollector queue;
        ScenarioParser reader(&queue);
        std::string seen;
        if (!reader.Open(name)) return seen;
        for (int more = 1; more == 1;) {
            more = reader.ParseChunk(maxElements);
            seen += reader.LastChunkCut() ? "c" : "-";
        }
        return seen;
    };
    EXPECT_EQ(cuts("longer", Scenario::MaxChunkElements), "ccc--");
    EXPECT_EQ(cuts("exact", Scenario::MaxChunkElements), "c--");
    EXPECT_EQ(cuts("less", 1), "cc--") << "ended by the element bound";
    for (const std::string& line : log.Lines()) {
        for (const char* script : {"[exact:", "[less:", "[longer:"}) EXPECT_EQ(line.find(script), std::string::npos) << line;
    }
}

TEST_P(ReaderTest, NamesAreFilledExceptOnSpeakerLines)
{
    folder_.Script("names", "%family%%name%です\n＠%name%<x v=\"%name%\">\n<case value=\"%name%と\" block=\"b\">\n"
                            "%name%%family%%name\n");
    UsePack();
    ElementCollector queue;
    ScenarioParser reader(&queue);
    ASSERT_TRUE(reader.Open("names"));
    EXPECT_EQ(reader.ParseChunk(), 0);
    std::vector<std::string> seen;
    while (auto e = queue.PopFront()) {
        if (e->tag == "letter") {
            if (!seen.empty() && seen.back().rfind("L:", 0) == 0 && e->GetAttribute("value") != "\n")
                seen.back() += e->GetAttribute("value");
            else if (e->GetAttribute("value") != "\n")
                seen.push_back("L:" + e->GetAttribute("value"));
            else
                seen.push_back("|");
        } else {
            seen.push_back(e->tag + ":" + e->GetAttribute("value"));
        }
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"L:山田花子です", "|", "name:%name%<x v=\"%name%\">", "case:花子と",
                                              "L:花子山田%name", "|", "scenarioend:"}));
    std::string plain = "%name%";
    EXPECT_TRUE(ScenarioParser::ReplacePlayerName(plain, "%name%!", "X"));
    EXPECT_EQ(plain, "%name%!") << "inserted text is not searched again for the same placeholder";
}

TEST_P(ReaderTest, BlockSearch)
{
    folder_.Script("blocks", "<block name=\"a\">\n"   // 0
                             "x\n"                      // 1
                             "<if condition=\"v==1\">\n"  // 2
                             "<block name=\"b\">\n"     // 3
                             "<else>\n"                 // 4
                             "<block name=\"b\">\n"     // 5
                             "</if>\n"                  // 6
                             "<block name=\"c//d\">\n"  // 7
                             "  <block   name=\"e\"> // last\n");  // 8
    UsePack();
    const struct {
        const char* block;
        const char* tag;
        int start;
        bool found;
        int line;
    } cases[] = {
        {"a", "block", 0, true, 1},  {"b", "block", 0, true, 4},    {"b", "block", 4, true, 6},
        {"b", "block", 3, true, 4},  {"a", "block", 1, false, 9},   {"", "else", 0, true, 5},
        {"", "/if", 5, true, 7},     {"c//d", "block", 0, false, 9}, {"c", "block", 0, false, 9},
        {"e", "block", 0, true, 9},  {"e", "block", 20, false, 9},  {"a", "block", -5, true, 1},
        {"", "if", 0, true, 3},      {"", "if", 3, false, 9},        {"", "/if", 7, false, 9},
    };
    for (const auto& c : cases) {
        int line = -1;
        EXPECT_EQ(Scenario::BlockSearcher().Search("blocks", c.block, line, c.tag, c.start), c.found)
            << c.block << " " << c.tag << " " << c.start;
        EXPECT_EQ(line, c.line) << c.block << " " << c.tag << " " << c.start;
    }
    int line = 7;
    EXPECT_FALSE(Scenario::BlockSearcher().Search("", "a", line, "block", 0));
    EXPECT_FALSE(Scenario::BlockSearcher().Search("none", "a", line, "block", 0));
    EXPECT_EQ(line, 7) << "a search that opens nothing leaves the caller's line";
}

INSTANTIATE_TEST_SUITE_P(DiskAndArchive, ReaderTest, ::testing::Values(0, 2));

// A script is read for its labels once: later searches read no file while the script stays as
// it was read, and a script written again (another time or size) or archives loaded again are
// read anew.
TEST(BlockSearchTest, LabelsAreReadOnceWhileTheScriptStaysAsItWas)
{
    TestSupport::ScriptFolder folder;
    const auto search = [](const std::string& script, const std::string& block) {
        int line = -1;
        Scenario::BlockSearcher().Search(script, block, line, "block", 0);
        return line;
    };
    folder.Script("labels", "<block name=\"a\">\nx\n");
    EXPECT_EQ(search("labels", "a"), 1);
    const auto file = folder.ScriptFile("labels");
    const auto written = std::filesystem::last_write_time(file);
    // The same bytes in another order, with the time of the first writing.
    folder.Script("labels", "x\n<block name=\"a\">\n");
    std::filesystem::last_write_time(file, written);
    EXPECT_EQ(search("labels", "a"), 1) << "the search read the file again";
    std::filesystem::last_write_time(file, written + std::chrono::seconds(1));
    EXPECT_EQ(search("labels", "a"), 2) << "a script written again is read again";
    folder.Script("labels", "x\n\n<block name=\"a\">\n");
    std::filesystem::last_write_time(file, written + std::chrono::seconds(1));
    EXPECT_EQ(search("labels", "a"), 3) << "so is one of another size";

    folder.settings.system.pack = 2;
    folder.Pack();
    EXPECT_EQ(search("labels", "a"), 3);
    folder.Script("labels", "<block name=\"a\">\n");
    folder.Pack();
    EXPECT_EQ(search("labels", "a"), 1) << "archives loaded again are read again";
}



TEST(ReaderFaultsTest, BadLinesAreLoggedAndReadAsLetters)
{
    TestSupport::ScriptFolder folder;
    TestSupport::LogCapture log;
    folder.Script("bad", std::string("a\x81") + "\n" + std::string(Scenario::MaxScriptLineBytes + 10, 'x') + "あ\n" +
                             "<set object=\"a\" loop>\n",
                  true);
    ElementCollector queue;
    ScenarioParser reader(&queue);
    ASSERT_TRUE(reader.Open("bad"));
    EXPECT_EQ(reader.ParseChunk(), 1) << "the long line fills a chunk";
    EXPECT_EQ(reader.ParseChunk(), 0);
    EXPECT_EQ(queue.Count(), 3u + Scenario::MaxScriptLineBytes + 1 + 1 + 1);
    EXPECT_TRUE(log.Contains("script line holds bytes that are no CP932 character [bad:1]"));
    EXPECT_TRUE(log.Contains("script line too long, cut [bad:2]"));
    EXPECT_TRUE(log.Contains("script tag holds text that is no name=\"value\" attribute; ignored [bad:3]"));
}

// Each fault of a line is logged once with its place, also when the read marks scan the script
// at its opening; a script saved as UTF-8 gets one line for the whole file.
TEST(ReaderFaultsTest, EachFaultIsLoggedOnceWithItsPlace)
{
    TestSupport::ScriptFolder folder;
    folder.Script("faults", std::string("a\x81\n") + std::string(Scenario::MaxScriptLineBytes + 10, 'x') + "\n" +
                                std::string("b\0<pb>\nc\n", 9),
                  true);
    folder.Script("utf8", "＠あ\nいう\nえ<pb>\nお\n", true);
    TestSupport::LogCapture log;
    Scenario::AlreadyReadTextManager marks;
    marks.SetMarkers("");
    for (const char* name : {"faults", "utf8"}) {
        for (int reading = 0; reading < 2; ++reading) {
            ElementCollector queue;
            ScenarioParser reader(&queue);
            ASSERT_TRUE(reader.Open(name));
            while (reader.ParseChunk() == 1) {}
        }
    }
    std::vector<std::string> lines;
    int utf8 = 0;
    for (const std::string& line : log.Lines()) {
        if (line.find(" [faults:") != std::string::npos) lines.push_back(line);
        if (line.find(" [utf8:") != std::string::npos) {
            EXPECT_EQ(line.rfind("this file is not CP932 [utf8:", 0), 0u) << line;
            ++utf8;
        }
    }
    EXPECT_EQ(utf8, 1);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "script line holds bytes that are no CP932 character [faults:1]",
                         "script line too long, cut [faults:2]",
                         "script line holds a zero byte; the rest of the line is dropped [faults:3]",
                         "script line holds bytes that are no CP932 character [faults:1]",
                         "script line too long, cut [faults:2]",
                         "script line holds a zero byte; the rest of the line is dropped [faults:3]",
                     }))
        << "once a reading";
}

// A jump far into a script reads from the offset the block search noted rather than every line
// before it, and lands where reading every line would.
TEST_P(ReaderTest, FarLinesAreReachedByTheirOffsets)
{
    std::string text;
    for (int i = 0; i < 5000; ++i) text += i % 1000 == 999 ? "<block name=\"b" + std::to_string(i) + "\">\n" : "ab\r\n";
    folder_.Script("far", text + "<block name=\"end\">\nx\r<pb>\n");
    UsePack();
    int line = 0;
    ASSERT_TRUE(Scenario::BlockSearcher().Search("far", "end", line, "block", 0));
    EXPECT_EQ(line, 5001);
    ElementCollector queue;
    ScenarioParser reader(&queue);
    ASSERT_TRUE(reader.Open("far"));
    reader.SkipLines(line);
    EXPECT_EQ(reader.BytesRead(), 0u) << "the line after a block is known";
    EXPECT_EQ(reader.ParseChunk(), 1);
    EXPECT_EQ(Drain(queue), "x@5001 \\n@5001 pb@5002");
    EXPECT_LT(reader.BytesRead(), 20u);
    // Any line lands as reading every line does; a far one reads fewer than 64 lines to it.
    for (int skip : {0, 1, 63, 64, 65, 999, 1000, 1001, 2500, 4999, 5000, 5001, 5003, 9000}) {
        SCOPED_TRACE(skip);
        ScenarioParser jumped(&queue);
        ASSERT_TRUE(jumped.Open("far"));
        jumped.SkipLines(skip);
        EXPECT_LE(jumped.BytesRead(), 64u * 4u);
        EXPECT_EQ(jumped.LineCounter(), std::min(skip, 5003));
        jumped.ParseChunk();
        const std::string chunk = Drain(queue);
        EXPECT_EQ(chunk.substr(0, chunk.find(' ')),
                  skip < 5000 ? (skip % 1000 == 999 ? "block@" : "a@") + std::to_string(skip)
                  : skip == 5000 ? "block@5000"
                  : skip <= 5002 ? (skip == 5001 ? "x@5001" : "pb@5002")
                                 : "scenarioend@5003");
    }
}

// A jump back into the script the reader holds reads it again without opening it anew, unless
// the script was written since.
TEST_P(ReaderTest, AJumpBackReadsTheHeldScriptAgain)
{
    folder_.Script("again", "a\n<pb>\nb\n");
    UsePack();
    ElementCollector queue;
    ScenarioParser reader(&queue);
    ASSERT_TRUE(reader.Open("again"));
    while (reader.ParseChunk() == 1) {}
    EXPECT_FALSE(reader.IsOpen());
    Drain(queue);
    ASSERT_TRUE(reader.Reopen("again"));
    reader.SkipLines(2);
    reader.ParseChunk();
    EXPECT_EQ(Drain(queue), "b@2 \\n@2 scenarioend@3");
    if (GetParam() == 2) return;
    folder_.Script("again", "c\n<pb>\nd\ne\n");
    ASSERT_TRUE(reader.Reopen("again"));
    reader.SkipLines(2);
    reader.ParseChunk();
    EXPECT_EQ(Drain(queue), "d@2 \\n@2 e@3 \\n@3 scenarioend@4") << "a script written since is opened anew";
    EXPECT_FALSE(reader.Reopen("gone"));
}

// A script saved by writing a new file and renaming it over the old one, while the reader holds
// the old one: a far jump in the file held never lands by the offsets noted for the new file, and
// a jump that reads the script again opens the new one.
TEST(ReaderStampTest, AScriptRenamedOverTheFileHeldIsAnotherFile)
{
    TestSupport::ScriptFolder folder;
    // Each line names its version and its index; the two versions' lines differ in length.
    const auto version = [](const std::string& mark) {
        std::string text;
        for (int i = 0; i < 3000; ++i) text += i % 1000 == 999 ? "<block name=\"b\">\n" : mark + std::to_string(i) + "\n";
        return text;
    };
    const auto firstLetters = [](ElementCollector& queue) {
        std::string letters;
        while (auto e = queue.PopFront()) {
            if (e->tag == "letter" && e->GetAttribute("value") == "\n") break;
            letters += e->GetAttribute("value");
        }
        queue.Clear();
        return letters;
    };
    folder.Script("held", version("A"));
    ElementCollector queue;
    ScenarioParser reader(&queue);
    ASSERT_TRUE(reader.Open("held"));
    int line = 0;
    ASSERT_TRUE(Scenario::BlockSearcher().Search("held", "b", line, "block", 0));

    const auto file = folder.ScriptFile("held");
    {
        std::ofstream out(file.string() + ".new", std::ios::binary);
        out << version("BBB");
    }
    std::filesystem::rename(file.string() + ".new", file);
    // The block search notes the new file's offsets.
    ASSERT_TRUE(Scenario::BlockSearcher().Search("held", "b", line, "block", 0));
    reader.SkipLines(2500);
    ASSERT_EQ(reader.LineCounter(), 2500);
    reader.ParseChunk();
    EXPECT_EQ(firstLetters(queue), "A2500") << "the file held is read line by line";

    ASSERT_TRUE(reader.Reopen("held"));
    reader.SkipLines(2500);
    reader.ParseChunk();
    EXPECT_EQ(firstLetters(queue), "BBB2500") << "a jump reads the script as it is now";
}

TEST(ScriptNamesTest, AScriptIsReadFromTheScenarioFolderOnly)
{
    TestSupport::ScriptFolder folder;
    folder.Script("inside", "＠A\n");
    folder.Script("../outside", "＠A\n");  // Resource/outside.qv, beside the Scenario folder
    TestSupport::LogCapture log;
    ElementCollector queue;
    ScenarioParser reader(&queue);
    EXPECT_TRUE(reader.Open("inside"));
    EXPECT_FALSE(reader.Open("sub/../inside"));
    const struct {
        std::string name;
        std::string reason;
    } refused[] = {
        {"../outside", "it leaves its folder"},
        {"..\\outside", "it leaves its folder"},
        {"/etc/passwd", "it is an absolute name"},
        {std::string("in\0side", 7), "it holds a zero byte"},
        {"in\nside", "it holds a control character"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(reader.Open(c.name));
        EXPECT_NE(log.Find("file name refused: " + c.reason + "("), "");
    }
}

TEST(ReadMarksTest, AScriptThatCannotBeOpenedIsTriedOnceALoad)
{
    TestSupport::ScriptFolder folder;
    folder.Script("s", "＠A\n＠B\n");
    SQLite::Connection db;
    ASSERT_TRUE(db.Open(":memory:"));
    TestSupport::ApplySchema(db, "savedata", false);
    ASSERT_TRUE(db.Execute("insert into alreadyreaddata values ('../s', 0, 1);"
                           "insert into alreadyreaddata values ('../s', 1, 1);"
                           "insert into alreadyreaddata values ('s', 1, 1);"
                           "insert into alreadyreaddata values ('../s', 2, 1);"));
    TestSupport::LogCapture log;
    Scenario::AlreadyReadTextManager marks;
    marks.SetMarkers("");
    marks.Load(db);
    EXPECT_TRUE(marks.IsRead("s", 1));
    const std::vector<std::string> lines = log.Lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.rfind("file name refused:", 0) == 0; }),
              1);
}

// The read marks at start-up: a name too long to be a script's is no mark (the rows after it
// still are), the table's first MaxReadMarkRows rows are the whole of it; and the marks are
// written again only when one changed since the table was read or written, or the database was
// replaced under them (restored from the file after a failed write-back).
TEST(ReadMarksTest, TheTableIsReadBoundedAndWrittenOnlyWhenAMarkChanged)
{
    TestSupport::LogCapture log;
    TestSupport::ScriptFolder folder;
    folder.Script("s", "＠A\n＠B\n＠C\n＠D\n");
    SQLite::Connection db;
    ASSERT_TRUE(db.Open(":memory:"));
    TestSupport::ApplySchema(db, "savedata", false);
    ASSERT_TRUE(db.Execute("INSERT INTO alreadyreaddata VALUES ('s', 0, 1), (replace(hex(zeroblob(513)), '0', 'x'), 0, 1),"
                           "  ('s', 1, 1), ('s', 2, 0), ('s', 3, 1);"));
    Scenario::AlreadyReadTextManager marks;
    marks.SetMarkers("");
    SQLite::PreparedStatement::rowLimitForTesting = 4;
    marks.Load(db);
    SQLite::PreparedStatement::rowLimitForTesting = SIZE_MAX;
    EXPECT_TRUE(marks.IsRead("s", 0) && marks.IsRead("s", 1));
    EXPECT_FALSE(marks.IsRead("s", 3)) << "past the bound";
    EXPECT_TRUE(log.Contains("alreadyreaddata: only the first 4 rows are read"));
    EXPECT_TRUE(log.Contains("alreadyreaddata: a text of 1026 bytes in scriptfile was not read (longer than 1024 bytes)"));

    TestSupport::ExpectWrittenOnlyWhenChanged(db,
                                              {{"nothing changed since the load", [] {}, false},
                                               {"a page read again", [&] { marks.MarkRead("s", 0); }, false},
                                               {"a page read for the first time", [&] { marks.MarkRead("s", 2); }, true},
                                               {"nothing changed since the save", [] {}, false},
                                               {"the database replaced", [&] { TestSupport::ReplaceWithACopy(db); }, true}},
                                              [&] { return marks.Save(db); });
    Scenario::AlreadyReadTextManager reread;
    reread.SetMarkers("");
    reread.Load(db);
    EXPECT_TRUE(reread.IsRead("s", 2));
}

// Each script a row names is looked for once in the script folder: a table naming more scripts
// than any game has (a crafted save) is looked through no further than MaxReadMarkScripts names.
TEST(ReadMarksTest, NoMoreScriptsAreLookedForThanAGameHas)
{
    TestSupport::LogCapture log;
    TestSupport::ScriptFolder folder;
    folder.Script("s", "＠A\n");
    folder.Script("t", "＠A\n");
    SQLite::Connection db;
    ASSERT_TRUE(db.Open(":memory:"));
    TestSupport::ApplySchema(db, "savedata", false);
    const std::string missing = std::to_string(Scenario::MaxReadMarkScripts - 1);
    ASSERT_TRUE(db.Execute(("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + missing +
                            ") INSERT INTO alreadyreaddata SELECT 'missing' || i, 0, 1 FROM n;"
                            "INSERT INTO alreadyreaddata VALUES ('s', 0, 1), ('t', 0, 1), ('s', 0, 1);")
                               .c_str()));
    Scenario::AlreadyReadTextManager marks;
    marks.SetMarkers("");
    marks.Load(db);
    EXPECT_TRUE(marks.IsRead("s", 0)) << "the last script looked for";
    EXPECT_FALSE(marks.IsRead("t", 0)) << "one script too many";
    EXPECT_TRUE(log.Contains("alreadyreaddata: the rows of more than 4096 scripts are not read"));
}

TEST(ReadMarksTest, MarkersScanAndRoundTrip)
{
    TestSupport::ScriptFolder folder;
    Scenario::AlreadyReadTextManager marks;
    marks.SetMarkers("monologue, textbox,,");
    EXPECT_EQ(marks.Markers(), (std::vector<std::string>{"＠", "<monologue", "<textbox"}));
    marks.SetMarkers("monologue textbox");
    EXPECT_EQ(marks.Markers(), (std::vector<std::string>{"＠", "<monologue", "<textbox"}));
    folder.Script("s", "＠A\ntext\n <monologue>\n<monologues>\n//＠x\n<pb>\n＠B");
    folder.Script("gone", "＠A\n");

    marks.MarkRead("s", 0);
    EXPECT_TRUE(marks.Scripts().empty()) << "marking scans nothing";
    marks.LoadScript("s");
    marks.LoadScript("gone");
    ASSERT_EQ(marks.Scripts().at("s"), (std::map<int, unsigned char>{{0, 0}, {3, 0}, {6, 0}}));
    marks.MarkRead("s", 3);
    marks.MarkRead("s", 1);
    EXPECT_TRUE(marks.IsRead("s", 3));
    EXPECT_FALSE(marks.IsRead("s", 1));
    EXPECT_FALSE(marks.IsRead("s", 6));
    EXPECT_FALSE(marks.IsRead("t", 3));

    SQLite::Connection db;
    ASSERT_TRUE(db.Open(":memory:"));
    TestSupport::ApplySchema(db, "savedata", false);
    ASSERT_TRUE(marks.Save(db));
    auto count = db.Prepare("select count(*), sum(value) from alreadyreaddata");
    ASSERT_TRUE(count->StepRow());
    EXPECT_EQ(count->ColumnInt(0), 4);
    EXPECT_EQ(count->ColumnInt(1), 1);
    ASSERT_TRUE(db.Execute("update alreadyreaddata set value = 2 where scriptfile = 'gone';"
                           "insert into alreadyreaddata values ('s', 1, 1);"
                           "insert into alreadyreaddata values ('s', 6, 1);"));

    folder.RemoveScript("gone");
    Scenario::AlreadyReadTextManager loaded;
    loaded.SetMarkers("monologue");
    loaded.Load(db);
    EXPECT_TRUE(loaded.IsRead("s", 3));
    EXPECT_TRUE(loaded.IsRead("s", 6));
    EXPECT_FALSE(loaded.IsRead("s", 1)) << "not a text line";
    EXPECT_EQ(loaded.Scripts().count("gone"), 0u) << "a script that cannot be opened has no table";

    // A failed rewrite leaves the stored table as it was (a page read since the load: marks the
    // table holds already are not written again).
    loaded.MarkRead("s", 0);
    TestSupport::RefuseInsert(db, "alreadyreaddata", "NEW.scriptline = 6");
    EXPECT_FALSE(loaded.Save(db));
    auto rows = db.Prepare("select count(*) from alreadyreaddata");
    ASSERT_TRUE(rows->StepRow());
    EXPECT_EQ(rows->ColumnInt(0), 6);
    db.Execute("drop trigger refuse_alreadyreaddata;");
    EXPECT_TRUE(loaded.Save(db));
    auto after = db.Prepare("select count(*) from alreadyreaddata where scriptfile = 'gone'");
    ASSERT_TRUE(after->StepRow());
    EXPECT_EQ(after->ColumnInt(0), 0) << "rows of a missing script are dropped at the next save";
}

}  // namespace

namespace {

// The sample game's scripts, as the build stored them: each reads to its end, and every script
// and block a jump names is there.
TEST(SampleScriptsTest, ReadWholeAndJumpsLand)
{
    const std::filesystem::path game = std::filesystem::path(ZANDREL_BINARY_DIR) / "game";
    IO::FileManager files(IO::FileManager::Locations{(game / "System" / "zandrel").string(), "/nonexistent",
                                                     ::testing::TempDir()});
    Variable::PlayData play;
    play.givenname = "花子";
    play.familyname = "山田";
    std::map<std::string, std::vector<std::string>> letters;  // per script, text lines joined
    for (const char* name : {"start", "grammar", "story_sea", "story_hill", "story_end"}) {
        ElementCollector queue;
        ScenarioParser reader(&queue);
        ASSERT_TRUE(reader.Open(name)) << name;
        std::vector<std::pair<std::string, std::string>> jumps;
        std::string line;
        for (int more = 1; more == 1;) {
            more = reader.ParseChunk();
            while (auto e = queue.PopFront()) {
                if (e->tag == "jump") jumps.emplace_back(e->GetAttribute("file"), e->GetAttribute("block"));
                if (e->tag == "letter" && e->GetAttribute("value") == "\n") {
                    letters[name].push_back(line);
                    line.clear();
                } else if (e->tag == "letter") {
                    line += e->GetAttribute("value");
                }
                if (e->tag == "scenarioend") {
                    EXPECT_EQ(more, 0) << name;
                }
            }
        }
        for (const auto& [file, block] : jumps) {
            IO::StdioFileMediator target;
            EXPECT_TRUE(Scenario::OpenScript(target, file.empty() ? name : file)) << name << " jumps to " << file;
            if (block.empty()) continue;
            int at = 0;
            EXPECT_TRUE(Scenario::BlockSearcher().Search(file.empty() ? name : file, block, at, "block", 0))
                << name << " jumps to " << file << ":" << block;
        }
    }
    EXPECT_EQ(letters["start"].front(), "「おはよう、花子ちゃん。今日は晴れだね」") << "the greeting names the heroine";
    EXPECT_EQ(letters["grammar"].back(), "最後の行は改行なしで終わる");
    EXPECT_NE(std::find(letters["grammar"].begin(), letters["grammar"].end(), "山田花子さん、a<b と \"引用\"。"),
              letters["grammar"].end());
}

}  // namespace
