/*
 * Builds the message-box glyph set from the font layer at MessageBoxFont's face and size, then
 * hands it to the window layer; width and draw call the font layer on every use.
 */
#include "app/MessageBoxGlyphs.h"

#include "platform/text/Font.h"

namespace App {

Platform::MessageBoxGlyphs MessageBoxGlyphs()
{
    Platform::MessageBoxGlyphs glyphs;
    glyphs.width = [](std::string_view text) {
        return Platform::MeasureTextExtent(MessageBoxFont::Face, MessageBoxFont::PointSize, text).cx;
    };
    glyphs.draw = [](std::string_view text, std::uint32_t color, std::uint32_t* pixels, int width, int height,
                     std::ptrdiff_t stride, int x, int y) {
        Platform::DrawPlainText(MessageBoxFont::Face, MessageBoxFont::PointSize, text, color, pixels, width, height, stride, x, y);
    };
    // Measured once, when the set is built; "Ag" has a tall capital and a descender, so the height
    // covers both.
    glyphs.lineHeight = Platform::MeasureTextExtent(MessageBoxFont::Face, MessageBoxFont::PointSize, "Ag").cy;
    return glyphs;
}

void InstallMessageBoxGlyphs() { Platform::SetMessageBoxGlyphs(MessageBoxGlyphs()); }

}  // namespace App
