#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "objects/TextRules.h"
#include "platform/text/Font.h"

namespace {

using Objects::TextPiece;
using Kind = Objects::TextPiece::Kind;

TEST(FontKey, FaceAndTwoDigitSize)
{
    struct Case {
        std::string key;
        std::string face;
        int size;
    };
    for (const Case& c : {Case{"メイリオ22", "メイリオ", 22}, Case{"ＭＳ ゴシック24", "ＭＳ ゴシック", 24},
                          Case{"Face2200", "Face", 22},       // the last two read 0: the two before count
                          Case{"Face2x", "Face", 2},          // a non-digit ends the number
                          Case{"Face100", "Fac", 0},          // three digits: no readable size
                          Case{"", "", 0}, Case{"7", "", 7}}) {
        const Objects::FontKey key = Objects::ParseFontKey(c.key);
        EXPECT_EQ(key.face, c.face) << c.key;
        EXPECT_EQ(key.size, c.size) << c.key;
    }
    // A one-digit size is no size; the face is cut on whole letters, never inside one.
    const Objects::FontKey oneDigit = Objects::ParseFontKey("メイリオ8");
    EXPECT_EQ(oneDigit.size, 0);
    EXPECT_EQ(oneDigit.face, "メ");
}

TEST(GlyphCell, AFifthWiderAndHalfAgainForSingleByteLetters)
{
    EXPECT_EQ(Objects::GlyphCellFromExtent(29, 34, false).width, 34);
    EXPECT_EQ(Objects::GlyphCellFromExtent(29, 34, false).height, 37);
    EXPECT_EQ(Objects::GlyphCellFromExtent(15, 34, true).width, 25);
    EXPECT_EQ(Objects::GlyphCellFromExtent(0, 0, true).width, 0);
}

TEST(GlyphCell, SingleByteIsMeasuredInTheContentCodePage)
{
    // 22 points of the fixed-pitch gothic: full-width letters 29 pixels, half-width 15.
    const std::string face = "ＭＳ ゴシック";
    EXPECT_EQ(Objects::MeasureGlyphCell(face, 22, "あ").width, 34);
    EXPECT_EQ(Objects::MeasureGlyphCell(face, 22, "A").width, 25);
    EXPECT_EQ(Objects::MeasureGlyphCell(face, 22, "ｱ").width, 25);   // half-width katakana: one CP932 byte
    EXPECT_EQ(Objects::MeasureGlyphCell(face, 22, "AB").width, 36);  // two bytes: no extra half
    EXPECT_EQ(Objects::MeasureGlyphCell(face, 22, "あ").height, Objects::MeasureGlyphCell(face, 22, "A").height);
}

// A proportional face's Latin letters: a half-width letter keeps the fixed-pitch cell, a narrower
// or wider one that cell less or more the difference of its painted width (an extent of `em`
// pixels is painted at `size`), so that the room after every letter is the same.
TEST(GlyphCell, ProportionalLettersAreEachFollowedByTheSameRoom)
{
    struct Case {
        int cx, cy, em, size, width;
    };
    for (const Case& c : {Case{15, 34, 29, 22, 25},   // half an em: the fixed-pitch cell
                          Case{6, 34, 29, 22, 18},    // 9 narrower, painted 6.8 narrower
                          Case{23, 34, 29, 22, 31},   // 8 wider, painted 6.1 wider
                          Case{4, 20, 19, 14, 13},    // the name field's size: 17, less 4.4
                          Case{1, 20, 19, 14, 10},    // never narrower than the pen can step over
                          Case{0, 34, 29, 22, 0}}) {  // no width, no cell, as for any letter
        const Objects::GlyphCell cell = Objects::ProportionalLetterCell(c.cx, c.cy, c.em, c.size);
        EXPECT_EQ(cell.width, c.width) << c.cx << " at " << c.size;
        EXPECT_EQ(cell.height, c.cy + c.cy / 10) << c.cx;
    }

    // The sample's face is proportional here: at the sizes of the name field, the name plate and
    // the text, a letter's cell less its painted width (the room the pen leaves after it) is the
    // same for narrow and wide letters, half-width or full-width, within the pixel each is rounded
    // to, and the pen steps past every letter's painted width at the text's spacing of -8.
    ASSERT_FALSE(Platform::HasFixedPitchLatin("メイリオ"));
    for (const int size : {14, 20, 22}) {
        const int em = Platform::PointSizeToPixels(size);
        int least = 1000, most = -1000;
        for (const char* letter : {"i", "l", "j", "M", "W", "k", "a", "1", "I", "Ｉ", "ｉ", "１", "Ｗ", "ｊ"}) {
            const int cx = Platform::MeasureTextExtent("メイリオ", size, letter).cx;
            const int painted = (cx * size * 2 + em) / (2 * em);
            const int room = Objects::MeasureGlyphCell("メイリオ", size, letter).width - painted;
            least = std::min(least, room);
            most = std::max(most, room);
            EXPECT_GE(room - 8, 0) << "the pen steps past " << letter << " at " << size;
        }
        EXPECT_LE(most - least, 2) << "at " << size;
    }
}

// What a letter paints, as a text paints it (shadow and outline on), on an area wider than any
// cell whose left edge is the cell's.
struct PaintedLetter {
    int width = 0, height = 0;
    int right = 0;                    // one past the last column painted at all, the shadow included
    std::vector<bool> letter;         // the letter itself: pixels painted more than the shadow alone
    bool At(int x, int y) const { return x >= 0 && x < width && letter[static_cast<std::size_t>(y) * width + x]; }
};

PaintedLetter PaintLetter(std::string_view face, int size, std::string_view letter)
{
    PaintedLetter painted;
    const int paintedSize = std::min(size, Platform::MaxFontSize);
    painted.width = 2 * paintedSize + 16;
    painted.height = 2 * paintedSize;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(painted.width) * painted.height);
    Platform::GlyphStyle style;
    style.size = size;
    Platform::RenderPathText(face, letter, style, pixels.data(), painted.width, painted.height, painted.width);
    painted.letter.resize(pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const std::uint32_t alpha = pixels[i] >> 24;
        if (alpha != 0) painted.right = std::max(painted.right, static_cast<int>(i % painted.width) + 1);
        painted.letter[i] = alpha > 0x40;
    }
    return painted;
}

// Whether `next`, painted `step` pixels right of `first`, paints over any of its pixels.
bool PaintsOver(const PaintedLetter& first, const PaintedLetter& next, int step)
{
    for (int y = 0; y < first.height; ++y) {
        for (int x = std::max(0, step); x < first.width; ++x) {
            if (first.At(x, y) && next.At(x - step, y)) return true;
        }
    }
    return false;
}

// Every letter of a proportional face, Latin or Japanese, single- or double-byte, holds all it
// paints in its cell and is followed by at least the room a Latin letter has, so that at a text's
// spacing of -8 no letter after it (the same one again, or any other) paints over it: a Latin
// letter, half-width or full-width ("Ｉ" as "I"); Japanese letters the face paints narrow
// (punctuation, small kana) as well as wide ones, which never get a narrower cell than their
// extent gives, as in a fixed-pitch face.
TEST(GlyphCell, ProportionalLettersHoldWhatTheyPaintAndStandApart)
{
    const std::string face = "メイリオ";
    ASSERT_FALSE(Platform::HasFixedPitchLatin(face));
    struct Letter {
        const char* text;
        bool japanese;  // at least the cell the extent gives
    };
    const Letter letters[] = {{"Ｉ", false}, {"ｉ", false}, {"ｌ", false}, {"１", false}, {"Ｊ", false},
                              {"Ｗ", false}, {"i", false},  {"I", false},  {"1", false},  {"W", false},
                              {"あ", true},  {"っ", true},  {"ッ", true},  {"ぅ", true},  {"一", true},
                              {"漢", true},  {"、", true},  {"。", true},  {"「", true},  {"」", true},
                              {"！", true},  {"？", true},  {"｜", true},  {"・", true},  {"：", true},
                              {"Ι", true},   {"ι", true},   {"Ж", true}};
    constexpr int Spacing = -8;
    for (const int size : {18, 20, 22, 24}) {
        struct Placed {
            const char* text;
            int step;
            PaintedLetter painted;
        };
        std::vector<Placed> placed;
        for (const Letter& letter : letters) {
            const Objects::GlyphCell cell = Objects::MeasureGlyphCell(face, size, letter.text);
            PaintedLetter painted = PaintLetter(face, size, letter.text);
            EXPECT_LE(painted.right, cell.width) << letter.text << " at " << size << ": cut off by its cell";
            if (letter.japanese) {
                const Platform::TextExtent extent = Platform::MeasureTextExtent(face, size, letter.text);
                EXPECT_GE(cell.width, Objects::GlyphCellFromExtent(extent.cx, extent.cy, false).width)
                    << letter.text << " at " << size;
            }
            placed.push_back({letter.text, cell.width + Spacing, std::move(painted)});
        }
        for (const Placed& first : placed) {
            for (const Placed& next : placed) {
                EXPECT_FALSE(PaintsOver(first.painted, next.painted, first.step))
                    << next.text << " over " << first.text << " at " << size;
            }
        }
    }
}

// Sizes above the cap are measured and painted at the cap, and so their cells are the cap's: a
// narrow letter keeps what it paints, a wide one is not widened as though painted larger.
TEST(GlyphCell, ASizeAboveTheCapTakesTheCapsCell)
{
    const std::string face = "メイリオ";
    for (const char* letter : {"i", "W", "Ｉ", "あ"}) {
        const Objects::GlyphCell atCap = Objects::MeasureGlyphCell(face, Platform::MaxFontSize, letter);
        for (const int size : {Platform::MaxFontSize + 1, 9999}) {
            const Objects::GlyphCell cell = Objects::MeasureGlyphCell(face, size, letter);
            EXPECT_EQ(cell.width, atCap.width) << letter << " at " << size;
            EXPECT_EQ(cell.height, atCap.height) << letter << " at " << size;
        }
    }
    // The cap's cell holds what is painted there.
    for (const char* letter : {"i", "W"}) {
        EXPECT_LE(PaintLetter(face, 9999, letter).right, Objects::MeasureGlyphCell(face, 9999, letter).width) << letter;
    }
}

TEST(Reveal, OneLetterPerDelayAtMostOnePerFrame)
{
    // Ten letters added at once at speed 2 (100 ms), frames every 16 ms from t = 1000.
    int revealed = 0;
    std::uint32_t clock = 1000;
    std::vector<std::uint32_t> revealTimes;
    for (std::uint32_t now = 1000; now <= 2200; now += 16) {
        const int before = revealed;
        Objects::RevealStep(revealed, clock, 10, 2, now);
        ASSERT_LE(revealed - before, 1);
        if (revealed > before) revealTimes.push_back(now);
    }
    ASSERT_EQ(revealTimes.size(), 10u);
    EXPECT_EQ(revealTimes.front(), 1112u);
    EXPECT_LE(revealTimes.back(), 2200u);
    for (std::size_t i = 1; i < revealTimes.size(); ++i) EXPECT_GE(revealTimes[i] - revealTimes[i - 1], 100u);
}

TEST(Reveal, SpeedsWithoutDelayRevealAllAndClearedClockRevealsTheFirstAtOnce)
{
    for (int speed : {0, 4, -1}) {
        int revealed = 0;
        std::uint32_t clock = 5000;
        Objects::RevealStep(revealed, clock, 7, speed, 5001);
        EXPECT_EQ(revealed, 7);
        EXPECT_EQ(clock, 0u);
    }
    EXPECT_EQ(Objects::RevealDelay(1), 20u);
    EXPECT_EQ(Objects::RevealDelay(3), 200u);

    // After a clear (clock 0) the first letter comes on the next frame, the second one a delay later.
    int revealed = 0;
    std::uint32_t clock = 0;
    Objects::RevealStep(revealed, clock, 3, 3, 90000);
    EXPECT_EQ(revealed, 1);
    Objects::RevealStep(revealed, clock, 3, 3, 90199);
    EXPECT_EQ(revealed, 1);
    Objects::RevealStep(revealed, clock, 3, 3, 90200);
    EXPECT_EQ(revealed, 2);

    // The millisecond clock wraps.
    clock = 0xFFFFFFF0u;
    Objects::RevealStep(revealed, clock, 3, 2, 0x60);
    EXPECT_EQ(revealed, 3);
}

TEST(Reveal, FadeInTakesElevenFramesAtTheDefaultStep)
{
    std::vector<int> alphas;
    std::uint8_t alpha = 0;
    while (alpha < 255) alphas.push_back(alpha = Objects::FadeInStep(alpha, 24));
    EXPECT_EQ(alphas, (std::vector<int>{24, 48, 72, 96, 120, 144, 168, 192, 216, 240, 255}));
}

TEST(LetterExtent, SpansFromTheOriginOrTheFarthestLetter)
{
    Objects::LetterExtent empty;
    EXPECT_EQ(empty.Width(), 0);
    EXPECT_EQ(empty.Height(), 0);

    Objects::LetterExtent extent;
    extent.Add(10, 0, 34, 37);
    extent.Add(36, 30, 34, 37);
    EXPECT_EQ(extent.Width(), 70);   // from 0, not from 10
    EXPECT_EQ(extent.Height(), 67);
    extent.Add(-8, -5, 4, 4);        // a letter left of and above the origin widens both ways
    EXPECT_EQ(extent.Width(), 78);
    EXPECT_EQ(extent.Height(), 72);
}

TEST(ReadText, PlainTextHasLineFeedsAndShowsOtherTagsAsLetters)
{
    const std::vector<TextPiece> expected = {{Kind::Letter, "A"}, {Kind::LineFeed, ""}, {Kind::Letter, "B"},
                                             {Kind::Letter, "ruby value=\"x\""}, {Kind::Letter, "字"},
                                             {Kind::Letter, "/ruby"}};
    EXPECT_EQ(Objects::ReadPlainText("A<br>B<ruby value=\"x\">字</ruby>"), expected);
}

TEST(ReadText, DecoratedTextGroupsRuby)
{
    struct Case {
        const char* text;
        std::vector<TextPiece> pieces;
    };
    const std::vector<Case> cases = {
        {"<ruby value=\"かんじ\">漢字</ruby>です",
         {{Kind::RubyBegin, "かんじ"}, {Kind::Letter, "漢"}, {Kind::Letter, "字"}, {Kind::RubyEnd, ""},
          {Kind::Letter, "で"}, {Kind::Letter, "す"}}},
        // Left open: closed at the end so the base letters still show.
        {"<ruby value=\"よ\">読", {{Kind::RubyBegin, "よ"}, {Kind::Letter, "読"}, {Kind::RubyEnd, ""}}},
        // A new group closes the open one; a stray end tag is dropped.
        {"<ruby value=\"a\">x<ruby value=\"b\">y</ruby></ruby>",
         {{Kind::RubyBegin, "a"}, {Kind::Letter, "x"}, {Kind::RubyEnd, ""}, {Kind::RubyBegin, "b"},
          {Kind::Letter, "y"}, {Kind::RubyEnd, ""}}},
        // No reading; and a tag that only starts with the word is a letter.
        {"<ruby>x</ruby><rubyx>", {{Kind::RubyBegin, ""}, {Kind::Letter, "x"}, {Kind::RubyEnd, ""}, {Kind::Letter, "rubyx"}}},
        {"a<br>b", {{Kind::Letter, "a"}, {Kind::LineFeed, ""}, {Kind::Letter, "b"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(Objects::ReadDecoratedText(c.text), c.pieces) << c.text;
}

TEST(TextEdits, RemovingTheLastLetterCutsOneWholeCharacter)
{
    struct Case {
        std::string before;
        std::string after;
    };
    for (const Case& c : {Case{"", ""}, Case{"a", ""}, Case{"ab", "a"}, Case{"名前", "名"}, Case{"aé", "a"},
                          Case{"x\xF0\x9F\x8C\xB8", "x"}, Case{std::string("a\xE3\x81"), "a\xE3"}}) {
        std::string text = c.before;
        Objects::RemoveLastCharacter(text);
        EXPECT_EQ(text, c.after) << c.before;
    }
    EXPECT_EQ(Objects::SplitLetters("かんじa"), (std::vector<std::string>{"か", "ん", "じ", "a"}));
    EXPECT_TRUE(Objects::SplitLetters("").empty());
}

TEST(Ruby, ReadingCentredOverItsBaseAndRaised)
{
    EXPECT_EQ(Objects::RubyFontKey("メイリオ"), "メイリオ12");
    // Body at (100.7, 50.2); base letters from pen (40, 30), 58 wide; reading 36 wide.
    const Objects::RubyPosition over = Objects::PlaceRubyReading(100.7f, 50.2f, 40, 30, 58, 36);
    EXPECT_EQ(over.x, 151);
    EXPECT_EQ(over.y, 70);
    // A reading wider than its base hangs over both sides (the half truncates toward zero).
    const Objects::RubyPosition wide = Objects::PlaceRubyReading(0.0f, 0.0f, 40, 0, 21, 36);
    EXPECT_EQ(wide.x, 33);
    EXPECT_EQ(wide.y, -10);
}

TEST(SpeakerName, CutAtThePercentUnlessItStartsTheName)
{
    EXPECT_EQ(Objects::ShownSpeakerName("ユキ%yuki"), "ユキ");
    EXPECT_EQ(Objects::ShownSpeakerName("%name%"), "%name%");
    EXPECT_EQ(Objects::ShownSpeakerName("ユキ"), "ユキ");
    EXPECT_EQ(Objects::ShownSpeakerName(""), "");
}

}  // namespace
