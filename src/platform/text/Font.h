#pragma once

// Text measuring and glyph rendering with the installed fonts (FreeType outlines, fontconfig
// lookup). Face names are the Windows names that content uses ("メイリオ", "ＭＳ ゴシック", ...);
// they are mapped to installed fonts, and a face that is not installed falls back to the best
// installed match (logged once per face), so text never comes out blank. Texts are UTF-8.
// Safe from any thread; fonts and sizes are cached for the life of the process.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/image/Png.h"

namespace Platform {

// The extent of a text as the desktop's text measuring gives it: the sum of the whole-pixel
// advances of its letters and the font's cell height, for a regular-weight font of `pointSize`
// points on a 96 dpi screen.
struct TextExtent {
    int cx = 0;
    int cy = 0;
};
TextExtent MeasureTextExtent(std::string_view face, int pointSize, std::string_view text);

// The largest font size text is measured and painted at, which bounds the memory one glyph may
// take: a larger size is measured as this many points and painted this many pixels high.
inline constexpr int MaxFontSize = 1024;
// `size` as text is measured and painted at: capped at MaxFontSize (logged the first time).
int CappedFontSize(int size);

// The pixel em that text of `pointSize` points is measured at (96 dpi; 0 or less: the default).
int PointSizeToPixels(int pointSize);

// Whether the face gives every half-width Latin letter one width, as a fixed-pitch face does (a
// Japanese gothic whose Latin letters sit on its half-width grid counts); false for a
// proportional face, whose "i" is narrower than its "W", and when no font can be loaded.
bool HasFixedPitchLatin(std::string_view face);

// How path text is painted: bold outlines of `size` pixels em, laid out from the origin as the
// default string format does (a sixth of the em of leading space, baseline at the cell ascent).
// Layers, in order: the shadow (the text offset by size / 10 down and right, shadow RGB at alpha
// 0x40), the fill (fore RGB at 0xFF), then a one-pixel stroke along the outline (outline RGB at
// 0xC0 with the outline on, else fore RGB at 0xFF). The alpha bytes of the colours are ignored.
struct GlyphStyle {
    int size = 0;
    std::uint32_t foreColor = 0xFFFFFF;
    std::uint32_t shadowColor = 0;
    std::uint32_t outlineColor = 0;
    bool withShadow = true;
    bool withOutline = true;
};

// Paints `text` into a width x height A8R8G8B8 area (`stride` pixels per row), such as a locked
// texture. Every pixel of the area is written: transparent where nothing was painted. A size of
// 0 or less paints nothing.
void RenderPathText(std::string_view face, std::string_view text, const GlyphStyle& style,
                    std::uint32_t* pixels, int width, int height, std::ptrdiff_t stride);
void RenderPathText(std::string_view face, std::string_view text, const GlyphStyle& style, Image::Picture& picture);

// Draws text as the desktop's plain text output does: the face's regular weight at `pointSize`
// points (96 dpi), the text's cell top at `y`, its first letter at `x`, each letter advancing as
// MeasureTextExtent counts it; composited over the area's pixels and clipped to it.
void DrawPlainText(std::string_view face, int pointSize, std::string_view text, std::uint32_t color,
                   std::uint32_t* pixels, int width, int height, std::ptrdiff_t stride, int x, int y);

// Whether an installed font family's name contains `face` (the Windows-name aliases count).
bool IsFontInstalled(std::string_view face);

// The installed font a face name resolves to.
struct FontMatch {
    std::string family;          // the matched font's first family name
    std::string file;            // font file, empty when no font at all is installed
    int index = 0;               // face index inside the file
    bool installed = false;      // the face (or its alias) is installed; false: best-match fallback
    bool emboldened = false;     // bold asked of a regular font: outlines are emboldened
};
FontMatch ResolveFont(std::string_view face, bool bold);

}  // namespace Platform
