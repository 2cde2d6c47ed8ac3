/*
 * Shows text as one glyph board per letter, with the pixels of all the letters painted into one
 * shared atlas texture that is filled shelf by shelf. PlaceLetter measures the glyph, gets a
 * rectangle from ReserveGlyphRect, clears and paints that rectangle, points a new board at it and
 * puts the letter at the pen. ReserveGlyphRect widens or deepens the atlas through GrowAtlas, or
 * starts a new atlas when the old one cannot grow. AddLetter adds hidden letters (alpha 0) and
 * records them in `text`, while SetText and AddShownLetter add letters that show at once. Update
 * fades the revealed letters in and advances the reveal count at the player's message speed.
 */
#include "objects/Text.h"

#include <algorithm>
#include <cstring>

#include "drawing/TextureBoard.h"
#include "objects/TextRules.h"
#include "platform/graphics/Matrix.h"
#include "platform/system/Clock.h"
#include "platform/text/Font.h"
#include "utility/SharedConstants.h"
#include "variable/Preference.h"

namespace Objects {
namespace {

constexpr int DefaultMessageSpeed = 2;  // the preference's own default

// The message speed the player chose; the default while no preferences exist.
int MessageSpeed()
{
    if (const Variable::Preference* preference = Variable::Preference::GetInstance()) return preference->messagespeed;
    return DefaultMessageSpeed;
}

}  // namespace

TextLetter::~TextLetter()
{
    if (board) {
        if (Drawing::TextureBoardManager* manager = Drawing::TextureBoardManager::GetInstance()) {
            manager->ReleaseBoard(board);
        }
        board = nullptr;
    }
}

namespace {

// The letters' picture starts narrow (a name plate, a choice) and widens up to a page's width,
// then grows downwards; past the largest side a new picture takes the next letters.
constexpr int AtlasStartWidth = 128;
constexpr int AtlasFullWidth = 512;
constexpr int AtlasLargestSide = 2048;
// Glyph rectangles start on 8-texel blocks, which the device trims letters' quads by, so that no
// block holds texels of two letters.
constexpr int GlyphAlign = 8;

// Rounds a positive value up to a multiple of step: RoundUp(13, 8) is (13 + 7) / 8 * 8, which is
// 16.
int RoundUp(int value, int step) { return (value + step - 1) / step * step; }

// Gives the smallest power of two at least as large as the value: 100 gives 128, and any value of
// 1 or less gives 1.
int PowerOfTwoAtLeast(int value)
{
    int size = 1;
    while (size < value) size *= 2;
    return size;
}

}  // namespace

// The reveal clock starts at construction time, so the first reveal step measures from when the
// text was made.
Text::Text() : revealClock(Platform::timeGetTime()) {}

Text::~Text() { Clear(); }

int Text::GetWidth()
{
    LetterExtent extent;
    for (const auto& letter : letters) {
        // Letters without a board or vertex data add nothing to the extent.
        if (letter->board && letter->board->vertex) {
            extent.Add(letter->x, letter->y, letter->board->vertex->width, letter->board->vertex->height);
        }
    }
    return extent.Width();
}

int Text::GetHeight()
{
    LetterExtent extent;
    for (const auto& letter : letters) {
        if (letter->board && letter->board->vertex) {
            extent.Add(letter->x, letter->y, letter->board->vertex->width, letter->board->vertex->height);
        }
    }
    return extent.Height();
}

void Text::Initialize()
{
    revealedCount = 0;
    revealClock = Platform::timeGetTime();
    x = 0.0f;
    y = 0.0f;
    penX = 0;
    penY = 0;
    fadeStep = 24;
    // The negative spacing makes each letter's pen advance 8 pixels shorter than its board, so
    // neighbouring cells overlap: a 30-wide glyph moves the pen 22.
    letterSpacing = -8;
    lineHeight = 30;
    withShadow = 1;
    withOutline = 1;
}

void Text::Finalize()
{
    Clear();
    // A finished text keeps no picture for letters to come; a letter added later makes a new one.
    atlas_.reset();
}

void Text::Update() { AdvanceReveal(); }

void Text::AdvanceReveal()
{
    const int count = static_cast<int>(letters.size());
    // Only letters already revealed fade in; the letters after revealedCount keep the alpha they
    // were placed with.
    for (int i = 0; i < revealedCount && i < count; ++i) {
        Drawing::TextureBoard* board = letters[static_cast<std::size_t>(i)]->board;
        if (board && board->vertex && board->vertex->alpha < 255) {
            board->vertex->alpha = FadeInStep(board->vertex->alpha, fadeStep);
        }
    }
    // Because the fade loop runs before RevealStep, any letter this step reveals starts fading on
    // the next Update.
    RevealStep(revealedCount, revealClock, count, MessageSpeed(), Platform::timeGetTime());
}

void Text::DrawWithParent(const Transform* parent) { DrawLetters(parent); }

void Text::Draw() { DrawWithParent(nullptr); }

void Text::DrawLetters(const Transform* parent)
{
    const Transform own = WorldTransform(*this, parent);
    for (const auto& letter : letters) {
        if (!letter->board) continue;
        // Each letter is drawn under the text's world transform combined with a translation to its
        // own pen position.
        const Transform at = Platform::Graphics::MatrixMultiply(
            own, Platform::Graphics::MatrixTranslation(static_cast<float>(letter->x), static_cast<float>(letter->y), 0.0f));
        // The anti-aliasing states set around each letter have no effect without multisampling.
        letter->board->Draw(&at);
    }
}

void Text::LineFeed()
{
    penX = 0;
    penY += lineHeight;
}

bool Text::GrowAtlas(int width, int height)
{
    Drawing::TextureBoardManager* manager = Drawing::TextureBoardManager::GetInstance();
    // A side above AtlasLargestSide is refused here, and ReserveGlyphRect takes that refusal as
    // the signal to start a new atlas.
    if (!manager || !atlas_ || !atlas_->texture || width > AtlasLargestSide || height > AtlasLargestSide) return false;
    std::shared_ptr<Drawing::Texture> grown;
    try {
        grown = manager->CreateBlankTexture(width, height);
    } catch (const Drawing::TextureException&) {
        return false;
    }
    Platform::Graphics::Texture& from = *atlas_->texture;
    Platform::Graphics::Texture& to = *grown->texture;
    Platform::Graphics::LockedRect source, target;
    // The source is locked first; when the target lock fails, the source is unlocked with an empty
    // rectangle so that nothing is uploaded.
    if (!from.Lock(&source)) return false;
    if (!to.Lock(&target)) {
        from.Unlock(Platform::Graphics::TexelRect{});
        return false;
    }
    // Texels are 4 bytes, and each row is copied with its own pitch because the two textures'
    // pitches can differ.
    const auto rowBytes = static_cast<std::size_t>(std::min(from.Width(), to.Width())) * 4;
    for (int y = 0; y < std::min(from.Height(), to.Height()); ++y) {
        std::memcpy(target.bits + static_cast<std::ptrdiff_t>(y) * target.pitch,
                    source.bits + static_cast<std::ptrdiff_t>(y) * source.pitch, rowBytes);
    }
    to.Unlock();
    from.Unlock(Platform::Graphics::TexelRect{});  // read only
    for (const auto& letter : letters) {
        if (letter->board && letter->board->texture == atlas_) {
            letter->board->SetTexture(grown);
            // Every board that showed the old atlas is moved to the new one and its source
            // position set again, so each letter keeps showing its own rectangle.
            letter->board->SetSourcePosition(static_cast<float>(letter->sourceX), static_cast<float>(letter->sourceY));
        }
    }
    atlas_ = std::move(grown);
    return true;
}

bool Text::ReserveGlyphRect(int width, int height, int* sourceX, int* sourceY)
{
    Drawing::TextureBoardManager* manager = Drawing::TextureBoardManager::GetInstance();
    if (!manager || width <= 0 || height <= 0) return false;
    // Each slot keeps one spare texel right and below and is rounded to 8-texel blocks: a 20x30
    // glyph gets a 24x32 slot.
    const int slotWidth = RoundUp(width + 1, GlyphAlign);
    const int slotHeight = RoundUp(height + 1, GlyphAlign);
    if (slotWidth > AtlasLargestSide || slotHeight > AtlasLargestSide) return false;
    bool fresh = false;
    for (;;) {
        if (!atlas_) {
            try {
                // A new atlas is at least 128 wide and just tall enough for the first slot: a
                // 24x32 slot gives 128x32.
                atlas_ = manager->CreateBlankTexture(std::max(AtlasStartWidth, PowerOfTwoAtLeast(slotWidth)),
                                                     PowerOfTwoAtLeast(slotHeight));
            } catch (const Drawing::TextureException&) {
                atlas_.reset();
            }
            if (!atlas_ || !atlas_->texture) {
                atlas_.reset();
                return false;
            }
            // The cursor and the open shelf restart whenever a new atlas is made, and fresh marks
            // that this atlas has held nothing yet.
            atlasX_ = atlasY_ = shelfHeight_ = 0;
            fresh = true;
        }
        const int atlasWidth = atlas_->width, atlasHeight = atlas_->height;
        bool grown = true;
        if (atlasX_ + slotWidth > atlasWidth) {
            // An atlas narrower than 512 widens, and so does one whose open shelf is still empty.
            // With width 128, atlasX_ 112 and a 24-wide slot, 136 does not fit, so the atlas grows
            // to max(256, 256), which is 256.
            if (atlasWidth < AtlasFullWidth || atlasX_ == 0) {
                grown = GrowAtlas(std::max(atlasWidth * 2, PowerOfTwoAtLeast(atlasX_ + slotWidth)), atlasHeight);
            } else {
                // From 512 wide on, a slot that does not fit opens a new shelf below the tallest
                // slot of the current one, and the loop tries again.
                atlasX_ = 0;
                atlasY_ += shelfHeight_;
                shelfHeight_ = 0;
                continue;
            }
        } else if (atlasY_ + slotHeight > atlasHeight) {
            // The atlas grows downwards by at least doubling its height, or more when the slot
            // needs more.
            grown = GrowAtlas(atlasWidth, std::max(atlasHeight * 2, PowerOfTwoAtLeast(atlasY_ + slotHeight)));
        } else {
            *sourceX = atlasX_;
            *sourceY = atlasY_;
            atlasX_ += slotWidth;
            shelfHeight_ = std::max(shelfHeight_, slotHeight);
            return true;
        }
        if (!grown) {
            // Full at its largest: the next letters share a new picture.
            if (fresh) return false;
            // Dropping the full atlas makes the next pass create a new one, where the loop places
            // the slot.
            atlas_.reset();
        }
    }
}

bool Text::PlaceLetter(std::string_view letter, std::uint8_t alpha, std::string_view fontKey,
                       std::uint32_t vertexColor, int withShadow, int withOutline, std::uint32_t foreColor,
                       std::uint32_t shadowColor, std::uint32_t outlineColor)
{
    if (letter.empty()) return false;
    Drawing::TextureBoardManager* manager = Drawing::TextureBoardManager::GetInstance();
    if (!manager) return false;
    const FontKey key = ParseFontKey(fontKey);
    const GlyphCell cell = MeasureGlyphCell(key.face, key.size, letter);
    if (cell.width <= 0 || cell.height <= 0) return false;
    auto made = std::make_unique<TextLetter>();
    if (!ReserveGlyphRect(cell.width, cell.height, &made->sourceX, &made->sourceY)) return false;
    made->board = manager->CreateBoard(cell.width, cell.height, 0);
    if (!made->board || !made->board->vertex) return false;
    made->board->SetTexture(atlas_);

    // The glyph is painted straight into its rectangle, cleared with its spare texels first (a
    // picture used again holds the letters of the text before).
    Platform::Graphics::Texture& texture = *atlas_->texture;
    Platform::Graphics::LockedRect rect;
    if (texture.Lock(&rect)) {
        // Only the letter's own slot is cleared, clipped to the texture, so the texels of the
        // letters placed before stay as they are.
        const int slotRight = std::min(texture.Width(), made->sourceX + RoundUp(cell.width + 1, GlyphAlign));
        const int slotBottom = std::min(texture.Height(), made->sourceY + RoundUp(cell.height + 1, GlyphAlign));
        for (int y = made->sourceY; y < slotBottom; ++y) {
            std::memset(rect.bits + static_cast<std::ptrdiff_t>(y) * rect.pitch + made->sourceX * 4, 0,
                        static_cast<std::size_t>(slotRight - made->sourceX) * 4);
        }
        Platform::GlyphStyle style;
        style.size = key.size;
        style.foreColor = foreColor;
        style.shadowColor = shadowColor;
        style.outlineColor = outlineColor;
        style.withShadow = withShadow != 0;
        style.withOutline = withOutline != 0;
        auto* origin =
            reinterpret_cast<std::uint32_t*>(rect.bits + static_cast<std::ptrdiff_t>(made->sourceY) * rect.pitch) +
            made->sourceX;
        // The glyph is painted into the cell, clipped to the texture, with the row stride given in
        // texels (pitch / 4).
        Platform::RenderPathText(key.face, letter, style, origin, std::min(cell.width, texture.Width() - made->sourceX),
                                 std::min(cell.height, texture.Height() - made->sourceY), rect.pitch / 4);
        // Unlocking with the slot's rectangle limits the changed area to that one letter.
        texture.Unlock(Platform::Graphics::TexelRect{made->sourceX, made->sourceY, slotRight, slotBottom});
    }
    made->board->SetSourcePosition(static_cast<float>(made->sourceX), static_cast<float>(made->sourceY));
    // All the corners of the quad get the same vertex colour, which SetLettersColor can replace
    // later.
    for (std::uint32_t& color : made->board->vertex->colors) color = vertexColor;
    made->x = penX;
    made->y = penY;
    // Hidden letters start at alpha 0, and AdvanceReveal raises the alpha once revealedCount
    // passes them.
    made->board->vertex->alpha = alpha;
    // The pen moves past the board width plus letterSpacing, and RemoveLastLetter takes back
    // exactly this amount.
    penX += made->board->vertex->width + letterSpacing;
    letters.push_back(std::move(made));
    return true;
}

void Text::AddLetter(std::string_view letter, std::string_view fontKey, std::uint32_t vertexColor, int withShadow,
                     int withOutline, std::uint32_t foreColor, std::uint32_t shadowColor, std::uint32_t outlineColor)
{
    // A line break only moves the pen, so it adds no letter and nothing to `text`.
    if (letter == TextTags::LineBreak) {
        LineFeed();
        return;
    }
    // A letter that gets no board is not added, and then not recorded in the text either, so that
    // the letters and the text stay one for one.
    if (PlaceLetter(letter, 0, fontKey, vertexColor, withShadow, withOutline, foreColor, shadowColor, outlineColor)) {
        text += letter;
    }
}

bool Text::AddShownLetter(std::string_view letter, std::string_view fontKey, std::uint32_t vertexColor,
                          int withShadow, int withOutline, std::uint32_t foreColor, std::uint32_t shadowColor,
                          std::uint32_t outlineColor)
{
    // Alpha 255 makes the letter opaque at once, so IsFullyShown needs only revealedCount to count
    // it.
    return PlaceLetter(letter, 255, fontKey, vertexColor, withShadow, withOutline, foreColor, shadowColor,
                       outlineColor);
}

void Text::SetText(std::string_view newText, std::string_view fontKey, std::uint32_t vertexColor, int withShadow,
                   int withOutline, std::uint32_t foreColor, std::uint32_t shadowColor, std::uint32_t outlineColor)
{
    // `text` takes the whole input as given, while letters are made only from the pieces
    // ReadPlainText returns.
    text = std::string(newText);
    for (const TextPiece& piece : ReadPlainText(newText)) {
        if (piece.kind == TextPiece::Kind::LineFeed) {
            LineFeed();
        } else {
            AddShownLetter(piece.text, fontKey, vertexColor, withShadow, withOutline, foreColor, shadowColor,
                           outlineColor);
        }
    }
}

void Text::Clear()
{
    letters.clear();
    // The letters' picture is filled again from its start when nothing else shows it (letters
    // kept elsewhere, as the backlog keeps rows, keep theirs).
    if (atlas_ && atlas_.use_count() > 1) atlas_.reset();
    // The atlas cursor restarts at the origin, so a kept atlas is painted over from its first
    // slot.
    atlasX_ = atlasY_ = shelfHeight_ = 0;
    penX = 0;
    penY = 0;
    revealedCount = 0;
    revealClock = 0;
    text.clear();
}

void Text::RemoveLastLetter()
{
    if (letters.empty()) return;
    const TextLetter& last = *letters.back();
    const int width = last.board && last.board->vertex ? last.board->vertex->width : 0;
    // The pen goes back by the same amount PlaceLetter advanced it.
    penX -= width + letterSpacing;
    // The last rectangle of the open shelf is free again (the text entry's backspace and retyping).
    if (last.board && last.board->texture == atlas_ && last.sourceY == atlasY_ &&
        last.sourceX + RoundUp(width + 1, GlyphAlign) == atlasX_)
        atlasX_ = last.sourceX;
    letters.pop_back();
    // revealedCount is clamped so it never counts more letters than are left.
    revealedCount = std::min(revealedCount, static_cast<int>(letters.size()));
    RemoveLastCharacter(text);
}

void Text::SetLettersColor(std::uint32_t color)
{
    for (const auto& letter : letters) {
        if (letter->board && letter->board->vertex) {
            for (std::uint32_t& corner : letter->board->vertex->colors) corner = color;
        }
    }
}

bool Text::IsFullyShown() const
{
    // A text is fully shown only when every letter is revealed and every board's alpha has reached
    // 255.
    if (revealedCount < static_cast<int>(letters.size())) return false;
    for (const auto& letter : letters) {
        if (letter->board && letter->board->vertex && letter->board->vertex->alpha != 255) return false;
    }
    return true;
}

}  // namespace Objects
