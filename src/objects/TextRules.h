#pragma once

// The rules by which text objects lay out, measure, reveal and edit their letters, kept apart from
// the objects themselves: font keys, glyph cells, the typewriter's reveal and fade, the reading of
// whole texts with markup, and the placing of ruby readings over their base letters.
// Texts are UTF-8; one letter is one code point.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Objects {

// A font key is a face name followed by a two-digit size: "メイリオ22" is "メイリオ" at 22.
struct FontKey {
    std::string face;
    int size = 0;
};
// The size is the number the last two characters start with and the face is what stands before
// them; when that number is 0, the two characters before are read the same way instead (so
// "face2200" is face at 22). A size written with one digit or with three gives 0: nothing drawn.
FontKey ParseFontKey(std::string_view key);

// The board size of one letter's glyph, from the text extent of the letter: a fifth wider than the
// extent, and half as wide again for a letter of one byte in the content's code page (CP932); a
// tenth taller than the font's height.
struct GlyphCell {
    int width = 0;
    int height = 0;
};
GlyphCell GlyphCellFromExtent(int cx, int cy, bool singleByte);
// The cell of a single-byte letter of a proportional face, where the rule above would follow a
// wide letter with a gap and crowd narrow ones onto each other (the pen advances by the cell and
// a fixed spacing, and the cell grows by 70 % of the letter's width while the painted letter is
// only three quarters of it): the cell a fixed-pitch face gives every half-width letter (half an
// em wide), narrowed or widened by as much as the painted letter is narrower or wider than a
// half-width one, so that each letter is followed by the same room. `cx` and `cy` are the
// letter's extent in a font of `emPixels`; the letter is painted `size` pixels high. A letter
// without width has no cell, as under the rule above.
GlyphCell ProportionalLetterCell(int cx, int cy, int emPixels, int size);
// The cell of one letter of the face at `size`: a single-byte letter of a proportional face by
// ProportionalLetterCell, and so a full-width Latin letter or digit ("Ａ", "ｉ", "１": two bytes
// in the content's code page, but painted as one of the face's Latin letters, as narrow as "i" or
// as wide as "W"); every other letter (kana, kanji, punctuation, every letter of a fixed-pitch
// face) by GlyphCellFromExtent, except that a double-byte letter a proportional face paints
// narrower than three quarters of a full width ("！", "、") is never given less room after it than
// ProportionalLetterCell gives. A size above the font's cap is measured and painted at the cap,
// and its cell is the cap's.
GlyphCell MeasureGlyphCell(std::string_view face, int size, std::string_view letter);

// Milliseconds between two revealed letters at a message speed; none: every letter at once.
std::optional<std::uint32_t> RevealDelay(int messageSpeed);

// One frame of the typewriter. With a delay, reveals the next letter when `now` is at least the
// delay past `revealClock` (wrapping milliseconds), at most one per frame; without one, reveals
// every letter and sets the clock to 0.
void RevealStep(int& revealedCount, std::uint32_t& revealClock, int letterCount, int messageSpeed, std::uint32_t now);

// One frame of a revealed letter fading in.
constexpr std::uint8_t FadeInStep(std::uint8_t alpha, std::uint8_t fadeStep)
{
    const int next = alpha + fadeStep;
    return static_cast<std::uint8_t>(next > 255 ? 255 : next);
}

// The extent of a text's letters: from the nearer of 0 and the smallest letter start to the
// farther of 0 and the largest letter end, in x and in y. No letters: 0 x 0.
class LetterExtent {
public:
    void Add(int x, int y, int width, int height);
    int Width() const { return any_ ? maxX_ - minX_ : 0; }
    int Height() const { return any_ ? maxY_ - minY_ : 0; }

private:
    bool any_ = false;
    int minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;
};

// A whole text read for display: letters, line feeds and (for decorated text) ruby groups.
struct TextPiece {
    enum class Kind { Letter, LineFeed, RubyBegin, RubyEnd };
    Kind kind = Kind::Letter;
    std::string text;  // the letter, or the reading of a ruby group
    bool operator==(const TextPiece&) const = default;
};
// Plain text: the tag "<br>" is a line feed, every other tag shows its inner text as one letter.
std::vector<TextPiece> ReadPlainText(std::string_view text);
// Decorated text: also <ruby value="reading">base</ruby> groups. A group still open at a new
// group or at the end of the text is closed there, so that its base letters are never lost; an
// end tag without a group is ignored.
std::vector<TextPiece> ReadDecoratedText(std::string_view text);

// The letters of a text, one code point each (a ruby reading waiting to be laid out).
std::vector<std::string> SplitLetters(std::string_view text);

// Removes the last letter (one whole code point) of a text; an empty text stays empty.
void RemoveLastCharacter(std::string& text);

// Ruby readings are set in the group's face at 12.
std::string RubyFontKey(std::string_view face);

// Where a ruby reading goes, in the coordinates of the body's parent: centred over its base
// letters, which start at pen (x0, y0) in the body at (bodyX, bodyY) and span baseWidth, and 10
// pixels higher. The reading's width is its pen advance.
struct RubyPosition {
    int x = 0;
    int y = 0;
};
RubyPosition PlaceRubyReading(float bodyX, float bodyY, int x0, int y0, int baseWidth, int readingWidth);

// The speaker's name as the name plate shows it: the part before its first "%", unless the name
// starts with "%" (then the whole name).
std::string ShownSpeakerName(std::string_view name);

}  // namespace Objects
