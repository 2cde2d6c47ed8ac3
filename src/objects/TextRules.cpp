#include "objects/TextRules.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "objects/TextMarkup.h"
#include "platform/text/Font.h"
#include "utility/SharedConstants.h"
#include "utility/TextUtility.h"

namespace Objects {
namespace {

constexpr int RubyReadingSize = 12;
constexpr int RubyRise = 10;

// The number a run of characters starts with: leading ASCII digits; none give 0.
int LeadingNumber(std::string_view text)
{
    int value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) break;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Byte offsets of the code points of a text, and its size at the end.
std::vector<std::size_t> LetterStarts(std::string_view text)
{
    std::vector<std::size_t> starts;
    std::size_t position = 0;
    while (position < text.size()) {
        starts.push_back(position);
        Utility::NextCodePoint(text, position);
    }
    starts.push_back(text.size());
    return starts;
}

bool IsRubyTag(std::string_view token)
{
    if (token.substr(0, TextTags::Ruby.size()) != TextTags::Ruby) return false;
    return token.size() == TextTags::Ruby.size() ||
           std::isspace(static_cast<unsigned char>(token[TextTags::Ruby.size()]));
}

std::vector<TextPiece> ReadText(std::string_view text, bool withRuby)
{
    std::vector<TextPiece> pieces;
    bool rubyOpen = false;
    for (std::string& token : TokenizeText(text)) {
        if (token.empty()) continue;
        if (token == TextTags::Br) {
            pieces.push_back({TextPiece::Kind::LineFeed, {}});
        } else if (withRuby && IsRubyTag(token)) {
            if (rubyOpen) pieces.push_back({TextPiece::Kind::RubyEnd, {}});
            std::map<std::string, std::string> attributes;
            // Past the tag's name, so that the first attribute's name is its own.
            ParseTagAttributes(attributes, std::string_view(token).substr(TextTags::Ruby.size()));
            const auto reading = attributes.find(std::string(TextTags::Value));
            pieces.push_back({TextPiece::Kind::RubyBegin, reading == attributes.end() ? std::string() : reading->second});
            rubyOpen = true;
        } else if (withRuby && token == TextTags::RubyEnd) {
            if (rubyOpen) pieces.push_back({TextPiece::Kind::RubyEnd, {}});
            rubyOpen = false;
        } else {
            pieces.push_back({TextPiece::Kind::Letter, std::move(token)});
        }
    }
    if (rubyOpen) pieces.push_back({TextPiece::Kind::RubyEnd, {}});
    return pieces;
}

// A full-width form of a Latin letter or digit: one code point of "０"-"９", "Ａ"-"Ｚ", "ａ"-"ｚ".
bool IsFullWidthLatin(std::string_view letter)
{
    std::size_t position = 0;
    const char32_t cp = Utility::NextCodePoint(letter, position);
    if (position != letter.size()) return false;
    return (cp >= U'０' && cp <= U'９') || (cp >= U'Ａ' && cp <= U'Ｚ') || (cp >= U'ａ' && cp <= U'ｚ');
}

}  // namespace

FontKey ParseFontKey(std::string_view key)
{
    const std::vector<std::size_t> starts = LetterStarts(key);
    const std::size_t letters = starts.size() - 1;
    // Byte offset where the last `n` letters begin (the whole key when it is shorter).
    const auto fromEnd = [&](std::size_t n) { return starts[letters - std::min(n, letters)]; };

    FontKey result;
    std::size_t faceEnd = fromEnd(2);
    result.size = LeadingNumber(key.substr(faceEnd));
    if (result.size == 0) {
        faceEnd = fromEnd(4);
        result.size = LeadingNumber(key.substr(faceEnd, fromEnd(2) - faceEnd));
    }
    result.face = std::string(key.substr(0, faceEnd));
    return result;
}

GlyphCell GlyphCellFromExtent(int cx, int cy, bool singleByte)
{
    GlyphCell cell;
    cell.width = cx + cx / 5 + (singleByte ? cx / 2 : 0);
    cell.height = cy + cy / 10;
    return cell;
}

GlyphCell ProportionalLetterCell(int cx, int cy, int emPixels, int size)
{
    if (cx <= 0 || emPixels <= 0) return GlyphCellFromExtent(cx, cy, true);
    const int half = (emPixels + 1) / 2;  // a half-width letter's extent, rounded as advances are
    GlyphCell cell = GlyphCellFromExtent(half, cy, true);
    // How much wider the letter is painted than a half-width one, to the nearest pixel.
    const long long scaled = static_cast<long long>(cx - half) * size * 2;
    const long long em = emPixels;
    const long long change = scaled >= 0 ? (scaled + em) / (2 * em) : -((-scaled + em) / (2 * em));
    cell.width = static_cast<int>(std::max<long long>(1, cell.width + change));
    return cell;
}

GlyphCell MeasureGlyphCell(std::string_view face, int size, std::string_view letter)
{
    const Platform::TextExtent extent = Platform::MeasureTextExtent(face, size, letter);
    const bool singleByte = Utility::Cp932ByteLength(letter) == 1;
    if (Platform::HasFixedPitchLatin(face)) return GlyphCellFromExtent(extent.cx, extent.cy, singleByte);
    // Measured in points, painted in pixels: both at the capped size.
    const GlyphCell proportional = ProportionalLetterCell(extent.cx, extent.cy, Platform::PointSizeToPixels(size),
                                                          Platform::CappedFontSize(size));
    if (singleByte || IsFullWidthLatin(letter)) return proportional;
    // Japanese letters keep the cell their extent gives, and with it the spacing they had; those the
    // face paints narrower than three quarters of a full width (its punctuation: "！", "、", "「")
    // are given at least the room a Latin letter has, so that the letter after them does not paint
    // over them.
    GlyphCell cell = GlyphCellFromExtent(extent.cx, extent.cy, false);
    const int fullWidth = Platform::PointSizeToPixels(size);
    if (extent.cx * 4 < fullWidth * 3) cell.width = std::max(cell.width, proportional.width);
    return cell;
}

std::optional<std::uint32_t> RevealDelay(int messageSpeed)
{
    switch (messageSpeed) {
    case 1: return 20;
    case 2: return 100;
    case 3: return 200;
    default: return std::nullopt;
    }
}

void RevealStep(int& revealedCount, std::uint32_t& revealClock, int letterCount, int messageSpeed, std::uint32_t now)
{
    const std::optional<std::uint32_t> delay = RevealDelay(messageSpeed);
    if (!delay) {
        revealedCount = letterCount;
        revealClock = 0;
        return;
    }
    if (now - revealClock >= *delay && revealedCount < letterCount) {
        ++revealedCount;
        revealClock = now;
    }
}

void LetterExtent::Add(int x, int y, int width, int height)
{
    if (!any_) {
        any_ = true;
        minX_ = std::min(0, x), minY_ = std::min(0, y);
        maxX_ = std::max(0, x + width), maxY_ = std::max(0, y + height);
        return;
    }
    minX_ = std::min(minX_, x), minY_ = std::min(minY_, y);
    maxX_ = std::max(maxX_, x + width), maxY_ = std::max(maxY_, y + height);
}

std::vector<TextPiece> ReadPlainText(std::string_view text) { return ReadText(text, false); }

std::vector<TextPiece> ReadDecoratedText(std::string_view text) { return ReadText(text, true); }

std::vector<std::string> SplitLetters(std::string_view text)
{
    const std::vector<std::size_t> starts = LetterStarts(text);
    std::vector<std::string> letters;
    letters.reserve(starts.size() - 1);
    for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
        letters.emplace_back(text.substr(starts[i], starts[i + 1] - starts[i]));
    }
    return letters;
}

void RemoveLastCharacter(std::string& text)
{
    if (text.empty()) return;
    const std::vector<std::size_t> starts = LetterStarts(text);
    text.resize(starts[starts.size() - 2]);
}

std::string RubyFontKey(std::string_view face) { return Utility::FormatWithNumber(face, RubyReadingSize); }

RubyPosition PlaceRubyReading(float bodyX, float bodyY, int x0, int y0, int baseWidth, int readingWidth)
{
    RubyPosition position;
    position.x = static_cast<int>(bodyX) + x0 + (baseWidth - readingWidth) / 2;
    position.y = static_cast<int>(bodyY) + y0 - RubyRise;
    return position;
}

std::string ShownSpeakerName(std::string_view name)
{
    const std::size_t percent = name.find('%');
    if (percent == std::string_view::npos || percent == 0) return std::string(name);
    return std::string(name.substr(0, percent));
}

}  // namespace Objects
