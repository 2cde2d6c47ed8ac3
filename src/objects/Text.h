#pragma once

// Text on the screen: one glyph board per letter, laid out by a pen, revealed letter by letter at
// the player's message speed and faded in (the typewriter of the message window), or set whole.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "objects/Object.h"

namespace Drawing {
class Texture;
class TextureBoard;
}

namespace Objects {

struct GlyphCell;

// One letter: its pen position in the text and its own glyph board (the board's size is the
// glyph cell). The board shows the letter's rectangle of the picture its text's letters share,
// from (sourceX, sourceY); it goes back to the board manager with the letter.
class TextLetter {
public:
    TextLetter() = default;
    virtual ~TextLetter();
    TextLetter(const TextLetter&) = delete;
    TextLetter& operator=(const TextLetter&) = delete;

    int x = 0;
    int y = 0;
    int sourceX = 0;
    int sourceY = 0;
    Drawing::TextureBoard* board = nullptr;
};

class Text : public Object {
public:
    Text();
    ~Text() override;

    int GetWidth() override;
    int GetHeight() override;
    // Back to the defaults (position, pen, reveal, constants, switches); the letters stay.
    void Initialize() override;
    // As Clear, and the letters' shared picture goes too.
    void Finalize() override;
    // Fade step, then reveal step.
    void Update() override;
    void DrawWithParent(const Transform* parent) override;
    void Draw() override;

    // Appends one hidden letter ("<br>": a line feed, nothing else) and the letter to `text`.
    virtual void AddLetter(std::string_view letter, std::string_view fontKey, std::uint32_t vertexColor,
                           int withShadow, int withOutline, std::uint32_t foreColor, std::uint32_t shadowColor,
                           std::uint32_t outlineColor);
    // Appends a whole text, fully shown, after the letters present; "<br>" tags are line feeds.
    virtual void SetText(std::string_view text, std::string_view fontKey, std::uint32_t vertexColor, int withShadow,
                         int withOutline, std::uint32_t foreColor, std::uint32_t shadowColor,
                         std::uint32_t outlineColor);
    // Deletes every letter; pen, reveal count, clock and text back to empty.
    virtual void Clear();

    // As AddLetter, but shown at once and without touching `text`. False when no board was made.
    bool AddShownLetter(std::string_view letter, std::string_view fontKey, std::uint32_t vertexColor, int withShadow,
                        int withOutline, std::uint32_t foreColor, std::uint32_t shadowColor,
                        std::uint32_t outlineColor);
    // The text entry's backspace: the last letter and the last character of `text` go.
    void RemoveLastLetter();
    void SetLettersColor(std::uint32_t color);
    bool IsFullyShown() const;

    int revealedCount = 0;
    std::uint32_t revealClock = 0;
    int penX = 0;
    int penY = 0;
    std::string text;
    std::uint8_t fadeStep = 24;
    int letterSpacing = -8;
    int lineHeight = 30;
    std::vector<std::unique_ptr<TextLetter>> letters;
    std::uint32_t shadowColor = 0;
    std::uint32_t outlineColor = 0;
    int withShadow = 1;
    int withOutline = 1;

protected:
    // A new letter at the pen with the given board alpha; the pen advances. False without a board.
    bool PlaceLetter(std::string_view letter, std::uint8_t alpha, std::string_view fontKey, std::uint32_t vertexColor,
                     int withShadow, int withOutline, std::uint32_t foreColor, std::uint32_t shadowColor,
                     std::uint32_t outlineColor);
    void LineFeed();
    // A rectangle of width x height texels in the letters' shared picture, with a transparent
    // texel to spare right and below, made larger or new as needed; false when no picture can
    // hold it.
    bool ReserveGlyphRect(int width, int height, int* sourceX, int* sourceY);
    // Moves the shared picture's contents into a larger one that the letters then show.
    bool GrowAtlas(int width, int height);
    // The fade and reveal steps of Update, at the player's message speed.
    void AdvanceReveal();
    // The text's own letters under the parent transform.
    void DrawLetters(const Transform* parent);

private:
    // The picture the text's letters share, each glyph in a rectangle of its own, filled shelf by
    // shelf: a new letter changes (and uploads) only its rectangle, and the letters are drawn in
    // a few runs of quads instead of one picture each.
    std::shared_ptr<Drawing::Texture> atlas_;
    int atlasX_ = 0;  // where the next rectangle goes on the open shelf
    int atlasY_ = 0;  // the open shelf's top
    int shelfHeight_ = 0;
};

}  // namespace Objects
