#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "log/Log.h"
#include "platform/system/Utf8.h"
#include "platform/window/MessageBox.h"

namespace {

// Letters of a fixed size: every letter 10 pixels wide and 12 high, drawn as a solid block; but
// the letters that take no room in the program's faces, 0 pixels wide.
constexpr int Letter = 10;
constexpr int LetterHeight = 12;
constexpr const char* NoRoom[] = {"\u200B", "\u200D", "\u2060", "\uFE0F", "\uFEFF", "\u034F"};

int Letters(std::string_view text)
{
    int n = 0;
    for (std::size_t pos = 0; pos < text.size(); ++n) Platform::NextCodePoint(text, pos);
    return n;
}

// The letters that take room.
int Count(std::string_view text)
{
    int n = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        Platform::NextCodePoint(text, pos);
        n += std::none_of(std::begin(NoRoom), std::end(NoRoom), [&](const char* z) { return text.substr(start, pos - start) == z; });
    }
    return n;
}

std::string Repeat(std::string_view part, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i) text += part;
    return text;
}

Platform::MessageBoxGlyphs BlockGlyphs()
{
    Platform::MessageBoxGlyphs glyphs;
    glyphs.width = [](std::string_view text) { return Count(text) * Letter; };
    glyphs.draw = [](std::string_view text, std::uint32_t color, std::uint32_t* pixels, int width, int height,
                     std::ptrdiff_t stride, int x, int y) {
        const int right = x + Count(text) * Letter;
        for (int row = std::max(y, 0); row < std::min(y + LetterHeight, height); ++row)
            for (int column = std::max(x, 0); column < std::min(right, width); ++column) pixels[row * stride + column] = color;
    };
    glyphs.lineHeight = LetterHeight;
    return glyphs;
}

struct LogLines : Logging::Receiver {
    LogLines() { Logging::Attach(*this); }
    ~LogLines() override { Logging::Detach(*this); }
    void Receive(std::string_view text) override { lines.emplace_back(text); }
    std::vector<std::string> lines;
};

TEST(MessageBoxText, WrapsAtTheWidthAtSpacesAndAtLineFeeds)
{
    const Platform::MessageBoxGlyphs glyphs = BlockGlyphs();
    const struct {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        // A last line of a few letters takes more from the line before.
        {"あいうえおかき", {"あいう", "えおかき"}},
        {"one two three", {"one", "two", "three"}},
        // A path's root stays with its first folder; a name longer than the line breaks where full.
        {"/home/player/x", {"/home", "/play", "er/x"}},
        // Closing punctuation never begins a line: the letter before goes down with it.
        {"あいうえお。かき", {"あいう", "えお。かき"}},
        {"あいうえお」。か", {"あいうえ", "お」。か"}},
        {"a\nb", {"a", "b"}},
        {"a\r\nb\n", {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"", {""}},
        {"a\tb", {"a b"}},
        {"abcde fgh", {"abcde", "fgh"}},
        {"ab\xFF", {"ab\xEF\xBF\xBD"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Platform::WrapMessageText(c.text, 5 * Letter, 30, glyphs), c.lines);
    }
}

// Where lines break, at the widths of a box: paths after a slash, words at spaces, Japanese beside
// any letter but never before a closing mark or after an opening one, after a clause's end when
// the line is well filled there; a last line is no fragment; a line without a break ends where it
// is full, whatever comes (a run of closing marks too).
TEST(MessageBoxText, BreaksWhereTheTextAllows)
{
    const Platform::MessageBoxGlyphs glyphs = BlockGlyphs();
    const struct {
        const char* text;
        int letters;  // the width, in letters
        std::vector<std::string> lines;
    } cases[] = {
        {"/home/player/x", 8, {"/home/", "player/x"}},
        {"/home/player/.local/share/savedata.qved.damaged-1", 30, {"/home/player/.local/share/", "savedata.qved.damaged-1"}},
        {"(/run/user/0/{7C3E9A51-2B84-4F6D-A0E2-5D19C8B7F364}.lock: Permission denied)",
         45,
         {"(/run/user/0/", "{7C3E9A51-2B84-4F6D-A0E2-5D19C8B7F364}.lock:", "Permission denied)"}},
        {"abcdefghij", 5, {"abcde", "fghij"}},
        {"セーブデータのファイルを開けないため、このプレイの内容は保存されません。",
         33,
         {"セーブデータのファイルを開けないため、", "このプレイの内容は保存されません。"}},
        {"あいうえお、かきくけこ", 8, {"あいうえお、", "かきくけこ"}},
        {"あ、いうえおかきくけこ", 8, {"あ、いうえおか", "きくけこ"}},
        {"あいう「えお」", 4, {"あいう", "「えお」"}},
        {"あ。。。。。。。。。。。。", 5, {"あ。。。。", "。。。。。", "。。。"}},
        {"ab。。。。。。", 5, {"ab。。。", "。。。"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<std::string> lines = Platform::WrapMessageText(c.text, c.letters * Letter, 30, glyphs);
        EXPECT_EQ(lines, c.lines);
        for (const std::string& line : lines) EXPECT_LE(glyphs.width(line), c.letters * Letter) << line;
    }
}

// The lines a box shows are bounded: a text of as many lines as the bound shows whole, one line
// more is cut with "…" and one log line.
TEST(MessageBoxText, TextBeyondTheMostLinesIsCutOnceWithALogLine)
{
    const Platform::MessageBoxGlyphs glyphs = BlockGlyphs();
    std::string whole;
    for (int i = 1; i <= Platform::MessageBoxMaxLines; ++i) whole += std::to_string(i) + "\n";
    {
        LogLines log;
        const std::vector<std::string> lines = Platform::WrapMessageText(whole, 5 * Letter, Platform::MessageBoxMaxLines, glyphs);
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(Platform::MessageBoxMaxLines));
        EXPECT_EQ(lines.back(), std::to_string(Platform::MessageBoxMaxLines));
        EXPECT_TRUE(log.lines.empty());
    }
    {
        LogLines log;
        // One line more, and a line as long as the bound's worth of lines again after it.
        const std::string longer = whole + "last" + std::string(5 * Platform::MessageBoxMaxLines, 'x');
        const std::vector<std::string> lines = Platform::WrapMessageText(longer, 5 * Letter, Platform::MessageBoxMaxLines, glyphs);
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(Platform::MessageBoxMaxLines));
        EXPECT_EQ(lines.back(), std::to_string(Platform::MessageBoxMaxLines) + "…");
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0], "MessageBox: the text is longer than " + std::to_string(Platform::MessageBoxMaxLines) +
                                    " lines; the rest is cut\n");
    }
}

// Letters that take no room never fill a line by width: a line holds MessageBoxMaxLineLetters
// letters at most, then ends as a full line does (with no break beside a zero-width space, where
// it is full), logged once a text. Each such letter, one past the bound, makes a second line.
TEST(MessageBoxText, ALineHoldsTheMostLettersEvenOfLettersThatTakeNoRoom)
{
    const Platform::MessageBoxGlyphs glyphs = BlockGlyphs();
    constexpr int Most = Platform::MessageBoxMaxLineLetters;
    const std::vector<std::string> broken{"MessageBox: a line holds " + std::to_string(Most) +
                                          " letters at most; a longer one is broken there\n"};
    const struct {
        int letters;
        std::vector<int> lines;  // the letters of each line
    } cases[] = {
        {Most, {Most}},
        {Most + 1, {Most, 1}},
        {3 * Most + 1, {Most, Most, Most, 1}},
    };
    LogLines log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letters);
        Logging::Flush();
        log.lines.clear();
        std::vector<int> letters;
        for (const std::string& line : Platform::WrapMessageText("a" + Repeat("\u200B", c.letters - 1), 5 * Letter, 30, glyphs))
            letters.push_back(Letters(line));
        EXPECT_EQ(letters, c.lines);
        EXPECT_EQ(log.lines, c.lines.size() > 1 ? broken : std::vector<std::string>{});
    }
    for (const char* z : NoRoom) {
        SCOPED_TRACE(z);
        const std::vector<std::string> lines = Platform::WrapMessageText("あ" + Repeat(z, Most), 5 * Letter, 30, glyphs);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_LE(Letters(lines[0]), Most);
        EXPECT_EQ(Letters(lines[0]) + Letters(lines[1]), Most + 1);
    }
}

// A box reads at most MessageBoxMaxTextLetters letters of a text, line ends and the spaces
// skipped at breaks among them: a text of as many shows whole (line ends after them leave nothing
// out), one letter more is cut there with "…" and one log line; the whole text is still on
// stderr. The "…" takes the place of as many letters as it needs.
TEST(MessageBoxText, ABoxReadsTheMostLettersOfAText)
{
    const Platform::MessageBoxGlyphs glyphs = BlockGlyphs();
    const std::string edge = "a" + std::string(Platform::MessageBoxMaxTextLetters - 2, ' ') + "b";
    const std::string past = "a" + std::string(Platform::MessageBoxMaxTextLetters - 1, ' ') + "b";
    const std::string cut = "MessageBox: the text is longer than " + std::to_string(Platform::MessageBoxMaxTextLetters) +
                            " letters; the rest is cut\n";
    const struct {
        const char* what;
        std::string text;
        std::vector<std::string> lines;
        std::vector<std::string> said;
    } cases[] = {
        {"at the bound", edge, {"a", "b"}, {}},
        {"at the bound, then a line end", edge + "\r\n", {"a", "b"}, {}},
        {"at the bound, then an empty line", edge + "\n\n", {"a", "b…"}, {cut}},
        {"one letter past it", past, {"a…"}, {cut}},
    };
    LogLines log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Logging::Flush();
        log.lines.clear();
        EXPECT_EQ(Platform::WrapMessageText(c.text, 5 * Letter, 30, glyphs), c.lines);
        EXPECT_EQ(log.lines, c.said);
    }
    const std::vector<std::string> full = Platform::WrapMessageText(Repeat("abcde\n", 31), 5 * Letter, 30, glyphs);
    ASSERT_EQ(full.size(), 30u);
    EXPECT_EQ(full.back(), "abcd…");

    testing::internal::CaptureStderr();
    Platform::ShowMessageBox("Zandrel", past);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Zandrel: " + past + "\n");
}

// Laying out and painting a box measures no more letters for a longer text once the text is past
// what the box reads: a fatal box quoting a save database's broken entry, 32 lines of 34 "あ"
// and thousands of zero-width letters, costs the same with 8,000 of them a line as with 16,000.
TEST(MessageBoxPicture, ItsCostStopsGrowingWithItsTextPastTheBounds)
{
    std::size_t measured = 0;
    Platform::MessageBoxGlyphs glyphs = BlockGlyphs();
    glyphs.width = [&](std::string_view text) {
        measured += static_cast<std::size_t>(Letters(text));
        return Count(text) * Letter;
    };
    std::vector<std::size_t> costs;
    std::vector<std::vector<std::uint32_t>> pictures;
    LogLines log;
    for (const int zeroWidth : {8000, 16000}) {
        const std::string text = "ゲームを起動できません。\n(savedata.qved: malformed database schema (" +
                                 Repeat(Repeat("あ", 34) + Repeat("\uFE0F", zeroWidth) + "\n", 32) + "))";
        measured = 0;
        Logging::Flush();
        log.lines.clear();
        pictures.push_back(Platform::PaintMessageBox("Zandrel", text, glyphs).pixels);
        costs.push_back(measured);
        EXPECT_EQ(log.lines, (std::vector<std::string>{
                                 "MessageBox: a line holds " + std::to_string(Platform::MessageBoxMaxLineLetters) +
                                     " letters at most; a longer one is broken there\n",
                                 "MessageBox: the text is longer than " + std::to_string(Platform::MessageBoxMaxLines - 1) +
                                     " lines; the rest is cut\n"}));
    }
    EXPECT_EQ(costs[0], costs[1]);
    EXPECT_LE(costs[1], static_cast<std::size_t>(4 * Platform::MessageBoxMaxTextLetters));
    EXPECT_EQ(pictures[0], pictures[1]);
}

// The picture: the title over the text in a white body, the OK button in the band below them,
// the text wrapped at the box's width, and the lines of title and text together bounded.
TEST(MessageBoxPicture, TitleTextAndButtonInTheirPlaces)
{
    const Platform::MessageBoxGlyphs glyphs = BlockGlyphs();
    const Platform::MessageBoxPicture box = Platform::PaintMessageBox("題", "一行目\n二行目", glyphs);
    ASSERT_EQ(box.pixels.size(), static_cast<std::size_t>(box.width) * box.height);
    auto at = [&](int x, int y) { return box.pixels[static_cast<std::size_t>(y) * box.width + x]; };
    auto inkRows = [&](std::uint32_t ink) {
        std::vector<int> rows;
        for (int y = 0; y < box.height; ++y)
            for (int x = 0; x < box.button.x; ++x)
                if (at(x, y) == ink) {
                    rows.push_back(y);
                    break;
                }
        return rows;
    };
    const std::vector<int> title = inkRows(0xFF1F3F8F);
    const std::vector<int> text = inkRows(0xFF000000);
    ASSERT_EQ(title.size(), static_cast<std::size_t>(LetterHeight));
    ASSERT_EQ(text.size(), static_cast<std::size_t>(2 * LetterHeight)) << "two lines of text";
    EXPECT_LT(title.back(), text.front()) << "the title above the text";
    EXPECT_GT(box.button.y, text.back()) << "the button below the text";
    EXPECT_LE(box.button.x + box.button.width, box.width);
    EXPECT_LE(box.button.y + box.button.height, box.height);
    EXPECT_EQ(at(box.button.x, box.button.y), 0xFF0078D7u) << "the default button's edge";
    const std::uint32_t face = at(box.button.x + 4, box.button.y + 4);
    const std::uint32_t pressed =
        Platform::PaintMessageBox("題", "一行目\n二行目", glyphs, true).pixels[static_cast<std::size_t>(box.button.y + 4) * box.width + box.button.x + 4];
    EXPECT_NE(face, pressed) << "a pressed button looks pressed";

    // A long text is wrapped at the box's width; a text of many lines is cut to the bound.
    const Platform::MessageBoxPicture wide = Platform::PaintMessageBox("", std::string(300, 'x'), glyphs);
    EXPECT_LE(wide.width, Platform::MessageBoxTextWidth + 32);
    std::string many;
    for (int i = 0; i < 3 * Platform::MessageBoxMaxLines; ++i) many += "line\n";
    LogLines log;
    const Platform::MessageBoxPicture tall = Platform::PaintMessageBox("title", many, glyphs);
    const Platform::MessageBoxPicture bound = Platform::PaintMessageBox("title", many.substr(0, 5 * (Platform::MessageBoxMaxLines - 1)), glyphs);
    EXPECT_EQ(tall.height, bound.height) << "title and text share the bound";
    EXPECT_EQ(log.lines.size(), 1u);
}

// The box is no wider than its text width and its margins, and no taller than its most lines, at
// its edge and far past it: a line as wide as the text width makes the widest box, one letter more
// a second line; a start scene named by 300,000 closing marks (unbreakable before) the same box
// as any text of too many lines.
TEST(MessageBoxPicture, IsBoundedWhateverTheText)
{
    const Platform::MessageBoxGlyphs glyphs = BlockGlyphs();
    constexpr int Widest = Platform::MessageBoxTextWidth + 2 * 16;
    const int full = Platform::MessageBoxTextWidth / Letter;
    const Platform::MessageBoxPicture edge = Platform::PaintMessageBox("", std::string(full, 'x'), glyphs);
    const Platform::MessageBoxPicture past = Platform::PaintMessageBox("", std::string(full + 1, 'x'), glyphs);
    EXPECT_EQ(edge.width, Widest);
    EXPECT_EQ(past.width, Widest);
    EXPECT_GT(past.height, edge.height) << "a second line";

    std::string many;
    for (int i = 0; i < 2 * Platform::MessageBoxMaxLines; ++i) many += "line\n";
    const Platform::MessageBoxPicture tallest = Platform::PaintMessageBox("題", many, glyphs);
    std::string marks;
    for (int i = 0; i < 300000; ++i) marks += "。";
    LogLines log;
    Logging::Flush();  // the same line again is written, not folded
    log.lines.clear();
    const Platform::MessageBoxPicture box =
        Platform::PaintMessageBox("題", "最初の画面を作成できないため、ゲームを起動できません。\n(StartSceneName \"" + marks + "\")", glyphs);
    EXPECT_EQ(box.width, Widest);
    EXPECT_EQ(box.height, tallest.height);
    EXPECT_EQ(box.pixels.size(), static_cast<std::size_t>(box.width) * box.height);
    EXPECT_EQ(log.lines, std::vector<std::string>{"MessageBox: the text is longer than " +
                                                  std::to_string(Platform::MessageBoxMaxLines - 1) + " lines; the rest is cut\n"});
}

// On a low screen a box shows fewer lines and stays on it: at the height where the most lines just
// fit (with the window manager's frame), they are shown; one pixel lower, one line fewer.
TEST(MessageBoxPicture, FitsTheScreen)
{
    const Platform::MessageBoxGlyphs glyphs = BlockGlyphs();
    std::string many;
    for (int i = 0; i < 2 * Platform::MessageBoxMaxLines; ++i) many += "line\n";
    const Platform::MessageBoxPicture tallest = Platform::PaintMessageBox("題", many, glyphs);
    const int edge = tallest.height + Platform::MessageBoxFrameAllowance;
    EXPECT_EQ(Platform::MessageBoxLinesFor(edge, glyphs), Platform::MessageBoxMaxLines);
    EXPECT_EQ(Platform::MessageBoxLinesFor(edge - 1, glyphs), Platform::MessageBoxMaxLines - 1);
    EXPECT_EQ(Platform::MessageBoxLinesFor(4000, glyphs), Platform::MessageBoxMaxLines);
    for (const int screen : {edge - 1, 400, 200}) {
        SCOPED_TRACE(screen);
        const Platform::MessageBoxPicture box =
            Platform::PaintMessageBox("題", many, glyphs, false, Platform::MessageBoxLinesFor(screen, glyphs));
        EXPECT_LE(box.height + Platform::MessageBoxFrameAllowance, screen);
        EXPECT_GT(box.height + Platform::MessageBoxFrameAllowance + 15, screen) << "no more than a line to spare";
    }
}

}  // namespace
