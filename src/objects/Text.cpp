#include "objects/Text.h"

#include <algorithm>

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

bool TextLetter::Create(std::string_view fontKey, std::string_view letter, std::uint32_t vertexColor, int withShadow,
                        int withOutline, std::uint32_t foreColor, std::uint32_t shadowColor,
                        std::uint32_t outlineColor)
{
    if (letter.empty()) return false;
    Drawing::TextureBoardManager* manager = Drawing::TextureBoardManager::GetInstance();
    if (!manager) return false;
    const FontKey key = ParseFontKey(fontKey);
    const GlyphCell cell = MeasureGlyphCell(key.face, key.size, letter);
    if (cell.width <= 0 || cell.height <= 0) return false;
    board = manager->CreateBoardWithBlankTexture(cell.width, cell.height, cell.width, cell.height);
    if (!board) return false;

    // The glyph is painted straight into the board's texture.
    if (board->texture && board->texture->texture) {
        Platform::Graphics::Texture& texture = *board->texture->texture;
        Platform::Graphics::LockedRect rect;
        if (texture.Lock(&rect)) {
            Platform::GlyphStyle style;
            style.size = key.size;
            style.foreColor = foreColor;
            style.shadowColor = shadowColor;
            style.outlineColor = outlineColor;
            style.withShadow = withShadow != 0;
            style.withOutline = withOutline != 0;
            Platform::RenderPathText(key.face, letter, style, reinterpret_cast<std::uint32_t*>(rect.bits),
                                     std::min(texture.Width(), cell.width), std::min(texture.Height(), cell.height),
                                     rect.pitch / 4);
            texture.Unlock();
        }
    }
    board->SetSourcePosition(0.0f, 0.0f);
    if (board->vertex) {
        for (std::uint32_t& color : board->vertex->colors) color = vertexColor;
    }
    return true;
}

Text::Text() : revealClock(Platform::timeGetTime()) {}

Text::~Text() { Clear(); }

int Text::GetWidth()
{
    LetterExtent extent;
    for (const auto& letter : letters) {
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
    letterSpacing = -8;
    lineHeight = 30;
    withShadow = 1;
    withOutline = 1;
}

void Text::Finalize() { Clear(); }

void Text::Update() { AdvanceReveal(); }

void Text::AdvanceReveal()
{
    const int count = static_cast<int>(letters.size());
    for (int i = 0; i < revealedCount && i < count; ++i) {
        Drawing::TextureBoard* board = letters[static_cast<std::size_t>(i)]->board;
        if (board && board->vertex && board->vertex->alpha < 255) {
            board->vertex->alpha = FadeInStep(board->vertex->alpha, fadeStep);
        }
    }
    RevealStep(revealedCount, revealClock, count, MessageSpeed(), Platform::timeGetTime());
}

void Text::DrawWithParent(const Transform* parent) { DrawLetters(parent); }

void Text::Draw() { DrawWithParent(nullptr); }

void Text::DrawLetters(const Transform* parent)
{
    const Transform own = WorldTransform(*this, parent);
    for (const auto& letter : letters) {
        if (!letter->board) continue;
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

bool Text::PlaceLetter(std::string_view letter, std::uint8_t alpha, std::string_view fontKey,
                       std::uint32_t vertexColor, int withShadow, int withOutline, std::uint32_t foreColor,
                       std::uint32_t shadowColor, std::uint32_t outlineColor)
{
    auto made = std::make_unique<TextLetter>();
    if (!made->Create(fontKey, letter, vertexColor, withShadow, withOutline, foreColor, shadowColor, outlineColor)) {
        return false;
    }
    made->x = penX;
    made->y = penY;
    if (made->board->vertex) made->board->vertex->alpha = alpha;
    penX += made->board->vertex ? made->board->vertex->width + letterSpacing : letterSpacing;
    letters.push_back(std::move(made));
    return true;
}

void Text::AddLetter(std::string_view letter, std::string_view fontKey, std::uint32_t vertexColor, int withShadow,
                     int withOutline, std::uint32_t foreColor, std::uint32_t shadowColor, std::uint32_t outlineColor)
{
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
    return PlaceLetter(letter, 255, fontKey, vertexColor, withShadow, withOutline, foreColor, shadowColor,
                       outlineColor);
}

void Text::SetText(std::string_view newText, std::string_view fontKey, std::uint32_t vertexColor, int withShadow,
                   int withOutline, std::uint32_t foreColor, std::uint32_t shadowColor, std::uint32_t outlineColor)
{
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
    penX -= (last.board && last.board->vertex ? last.board->vertex->width : 0) + letterSpacing;
    letters.pop_back();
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
    if (revealedCount < static_cast<int>(letters.size())) return false;
    for (const auto& letter : letters) {
        if (letter->board && letter->board->vertex && letter->board->vertex->alpha != 255) return false;
    }
    return true;
}

}  // namespace Objects
