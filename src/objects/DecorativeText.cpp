/*
 * Lays out a message body's letters and its ruby groups, reveals them and draws each group's
 * reading after the body. Groups are built in two ways. SetText reads a decorated string:
 * RubyBegin records the letter count and pen position, and RubyEnd lays the reading out over the
 * letters added since. BeginRuby and EndRuby do the same across separate calls, with rubyOpen
 * pairing them. A reading updates only once its group is shown and the body's revealedCount has
 * reached the group's first letter. Clear and the destructor drop every group, and Finalize also
 * empties the colour stack.
 */
#include "objects/DecorativeText.h"

#include "drawing/TextureBoard.h"
#include "objects/TextRules.h"
#include "utility/SharedConstants.h"

namespace Objects {
namespace {

// The colour of text when no colour was ever pushed (a window without its settings entry).
constexpr std::uint32_t FallbackTextColor = 0xFFFFFF;

// Sets the vertex alpha of each letter that has a board with a vertex and skips the rest;
// ShowAllLetters passes 255 to show everything at once.
void SetBoardAlpha(Text& text, std::uint8_t alpha)
{
    for (const auto& letter : text.letters) {
        if (letter->board && letter->board->vertex) letter->board->vertex->alpha = alpha;
    }
}

}  // namespace

DecorativeText::~DecorativeText() { ClearRubies(); }

void DecorativeText::Initialize()
{
    // Deliberately not the base's initialisation: position, pen and constants stay.
    rubyOpen = 0;
    fontKey = std::string(DefaultFontNames::FontKey);
    SetLettersColor(0x00FFFFFF);
    shadowColor = 0;
    outlineColor = 0;
}

void DecorativeText::Finalize()
{
    Clear();
    colorStack.clear();
}

void DecorativeText::Update()
{
    // The reveal advances first so revealedCount is current when groups are checked. For example,
    // a group opened when the body held 5 letters starts updating once revealedCount is 5 or more.
    AdvanceReveal();
    for (const auto& ruby : rubies) {
        if (ruby->shown == 1 && ruby->firstLetterIndex <= revealedCount) ruby->readingText.Update();
    }
}

void DecorativeText::DrawWithParent(const Transform* parent)
{
    DrawLetters(parent);
    // Readings are placed in the parent's coordinates (their position includes the body's).
    for (const auto& ruby : rubies) ruby->readingText.DrawWithParent(parent);
}

void DecorativeText::Draw() { DrawWithParent(nullptr); }

void DecorativeText::SetText(std::string_view newText, std::string_view key, std::uint32_t vertexColor,
                             int shadow, int outline, std::uint32_t foreColor, std::uint32_t shadowRgb,
                             std::uint32_t outlineRgb)
{
    text = std::string(newText);
    // `group` is the group opened by the last RubyBegin. x0 and y0 are the pen at that moment, so
    // the base run's width at RubyEnd is penX - x0. For example, a pen going from 100 to 148 gives
    // 48, which is placed against the reading's own width readingText.penX.
    Ruby* group = nullptr;
    int x0 = 0;
    int y0 = 0;
    for (const TextPiece& piece : ReadDecoratedText(newText)) {
        switch (piece.kind) {
        case TextPiece::Kind::LineFeed:
            LineFeed();
            break;
        case TextPiece::Kind::Letter:
            AddShownLetter(piece.text, key, vertexColor, shadow, outline, foreColor, shadowRgb, outlineRgb);
            break;
        case TextPiece::Kind::RubyBegin: {
            auto ruby = std::make_unique<Ruby>();
            // These groups never set rubyOpen, so a later EndRuby cannot lay them out a second
            // time.
            ruby->firstLetterIndex = static_cast<int>(letters.size());
            ruby->readingLetters = SplitLetters(piece.text);
            ruby->fontKey = ParseFontKey(key).face;  // a whole text's readings take its own face
            group = ruby.get();
            rubies.push_back(std::move(ruby));
            x0 = penX;
            y0 = penY;
            break;
        }
        case TextPiece::Kind::RubyEnd:
            // A RubyEnd with no open group is ignored.
            if (!group) break;
            // The face is turned into the reading's font key before any reading letter is added,
            // so every letter of the reading uses the same key.
            group->fontKey = RubyFontKey(group->fontKey);
            for (const std::string& letter : group->readingLetters) {
                group->readingText.AddShownLetter(letter, group->fontKey, vertexColor, shadow, outline, foreColor,
                                                  shadowRgb, outlineRgb);
            }
            group->readingLetters.clear();
            {
                const RubyPosition at =
                    PlaceRubyReading(x, y, x0, y0, penX - x0, group->readingText.penX);
                group->readingText.x = static_cast<float>(at.x);
                group->readingText.y = static_cast<float>(at.y);
            }
            // Each reading built here is revealed in full at once and appears as soon as Update
            // reaches its group.
            group->readingText.revealedCount = static_cast<int>(group->readingText.letters.size());
            group->shown = 1;
            group = nullptr;
            break;
        }
    }
}

void DecorativeText::Clear()
{
    // The text's own clear runs first, then the groups go; the colour stack is left for Finalize.
    Text::Clear();
    ClearRubies();
}

void DecorativeText::ClearRubies() { rubies.clear(); }

void DecorativeText::AddRuby(std::unique_ptr<Ruby> ruby)
{
    // A null group is ignored.
    if (ruby) rubies.push_back(std::move(ruby));
}

Ruby* DecorativeText::GetLastRuby() { return rubies.empty() ? nullptr : rubies.back().get(); }

void DecorativeText::ShowAllLetters()
{
    // Once everything is shown, a repeated call changes nothing.
    if (IsFullyShown()) return;
    for (const auto& ruby : rubies) {
        if (ruby->shown == 1) SetBoardAlpha(ruby->readingText, 255);
    }
    SetBoardAlpha(*this, 255);
    // With revealedCount at the letter count, Update treats every group as reached.
    revealedCount = static_cast<int>(letters.size());
}

void DecorativeText::BeginRuby(std::string_view reading)
{
    auto ruby = std::make_unique<Ruby>();
    // The reading waits as split letters until EndRuby; letters put in the group's baseLetters
    // before then become its base.
    ruby->readingLetters = SplitLetters(reading);
    ruby->firstLetterIndex = static_cast<int>(letters.size());
    rubyOpen = 1;
    rubies.push_back(std::move(ruby));
}

int DecorativeText::EndRuby(std::uint32_t color)
{
    // The current letter count is returned even on the early returns, so the caller always gets
    // the index where base letters would begin.
    const int firstBase = static_cast<int>(letters.size());
    // A stray end would lay the last group's reading out a second time.
    if (rubyOpen != 1) return firstBase;
    rubyOpen = 0;
    Ruby* ruby = GetLastRuby();
    if (!ruby) return firstBase;
    // The pen before the base letters is kept so that their run width can be measured; for
    // example, a pen going from 200 to 260 gives a baseWidth of 60.
    const int x0 = penX;
    const int y0 = penY;
    for (const std::string& letter : ruby->baseLetters) {
        AddLetter(letter, fontKey, color, withShadow, withOutline, color, shadowColor, outlineColor);
    }
    ruby->baseLetters.clear();
    const int baseWidth = penX - x0;
    ruby->fontKey = RubyFontKey(ruby->fontKey);
    for (const std::string& letter : ruby->readingLetters) {
        ruby->readingText.AddLetter(letter, ruby->fontKey, color, withShadow, withOutline, color, shadowColor,
                                    outlineColor);
    }
    ruby->readingLetters.clear();  // laid out: they are the reading's glyphs now
    const RubyPosition at = PlaceRubyReading(x, y, x0, y0, baseWidth, ruby->readingText.penX);
    ruby->readingText.x = static_cast<float>(at.x);
    ruby->readingText.y = static_cast<float>(at.y);
    ruby->shown = 1;
    return firstBase;
}

std::uint32_t DecorativeText::CurrentColor() const
{
    return colorStack.empty() ? FallbackTextColor : colorStack.back();
}

}  // namespace Objects
