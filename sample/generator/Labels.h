#pragma once

// Text on the sample's pictures: button captions, item labels and names, painted with the
// installed fonts through the engine's own glyph renderer, so that a player reads "はじめから"
// where the engine shows a button.

#include <cstdint>
#include <string_view>

#include "Canvas.h"

namespace Sample {

// The face of every caption (an installed IPA font).
inline constexpr std::string_view LabelFace = "IPAPGothic";

struct LabelStyle {
    int size = 18;                     // em in pixels; shrunk until the text fits the box
    std::uint32_t color = 0xFFFFFFFFu;
    std::uint32_t halo = 0xC0000000u;  // a one-pixel rim around the letters; alpha 0 for none
};

// Paints `text` centred in the box (x, y, w, h). Returns the size used (0: nothing painted).
int PaintLabel(Canvas& canvas, int x, int y, int w, int h, std::string_view text, const LabelStyle& style = {});

// The same, its first letter at the box's left edge, centred vertically.
int PaintLabelLeft(Canvas& canvas, int x, int y, int w, int h, std::string_view text, const LabelStyle& style = {});

}  // namespace Sample
