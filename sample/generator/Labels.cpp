#include "Labels.h"

#include <algorithm>

#include "platform/text/Font.h"

namespace Sample {
namespace {

struct Inked {
    Platform::Image::Picture picture;
    int left = 0, top = 0, right = -1, bottom = -1;  // the painted pixels' bounds
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
};

Inked Render(std::string_view text, int size, std::uint32_t color)
{
    Inked inked;
    // Room for every letter at a full em and for the descenders.
    inked.picture.width = static_cast<int>(text.size()) * size + 2 * size;
    inked.picture.height = 2 * size;
    Platform::GlyphStyle style;
    style.size = size;
    style.foreColor = color & 0xFFFFFFu;
    style.outlineColor = color & 0xFFFFFFu;
    style.withShadow = false;
    style.withOutline = false;
    Platform::RenderPathText(LabelFace, text, style, inked.picture);
    inked.left = inked.picture.width;
    inked.top = inked.picture.height;
    for (int y = 0; y < inked.picture.height; ++y)
        for (int x = 0; x < inked.picture.width; ++x)
            if ((inked.picture.pixels[static_cast<std::size_t>(y) * inked.picture.width + x] >> 24) != 0) {
                inked.left = std::min(inked.left, x);
                inked.right = std::max(inked.right, x);
                inked.top = std::min(inked.top, y);
                inked.bottom = std::max(inked.bottom, y);
            }
    return inked;
}

// The largest size up to the style's whose letters fit the box (less a pixel of rim each side).
Inked Fit(std::string_view text, int w, int h, const LabelStyle& style, int& size)
{
    for (size = style.size; size >= 6; --size) {
        Inked inked = Render(text, size, style.color);
        if (inked.right < inked.left) return inked;
        if (inked.Width() + 2 <= w && inked.Height() + 2 <= h) return inked;
    }
    size = 0;
    return {};
}

// Pixel (px, py) of the rendering goes to (originX + px, originY + py).
void Stamp(Canvas& canvas, const Inked& inked, int originX, int originY, const LabelStyle& style)
{
    const std::uint32_t haloAlpha = style.halo >> 24;
    for (int y = inked.top; y <= inked.bottom; ++y)
        for (int x = inked.left; x <= inked.right; ++x) {
            const std::uint32_t p = inked.picture.pixels[static_cast<std::size_t>(y) * inked.picture.width + x];
            const std::uint32_t a = p >> 24;
            if (a == 0 || haloAlpha == 0) continue;
            const std::uint32_t rim = ((a * haloAlpha / 255) << 24) | (style.halo & 0xFFFFFFu);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (dx != 0 || dy != 0) canvas.Blend(originX + x + dx, originY + y + dy, rim);
        }
    for (int y = inked.top; y <= inked.bottom; ++y)
        for (int x = inked.left; x <= inked.right; ++x) {
            const std::uint32_t p = inked.picture.pixels[static_cast<std::size_t>(y) * inked.picture.width + x];
            if ((p >> 24) != 0) canvas.Blend(originX + x, originY + y, p);
        }
}

// Where the rendering's rows go so that a full-height letter stands centred in (y, h): every
// caption of a row of buttons then shares one baseline, whatever its letters.
int OriginY(int y, int h, int size)
{
    const Inked tall = Render("国", size, 0xFFFFFFFFu);
    if (tall.right < tall.left) return y;
    return y + (h - tall.Height()) / 2 - tall.top;
}

int Paint(Canvas& canvas, int x, int y, int w, int h, std::string_view text, const LabelStyle& style, bool centred)
{
    int size = 0;
    const Inked inked = Fit(text, w, h, style, size);
    if (size == 0 || inked.right < inked.left) return 0;
    const int originX = (centred ? x + (w - inked.Width()) / 2 : x + 1) - inked.left;
    Stamp(canvas, inked, originX, OriginY(y, h, size), style);
    return size;
}

}  // namespace

int PaintLabel(Canvas& canvas, int x, int y, int w, int h, std::string_view text, const LabelStyle& style)
{
    return Paint(canvas, x, y, w, h, text, style, true);
}

int PaintLabelLeft(Canvas& canvas, int x, int y, int w, int h, std::string_view text, const LabelStyle& style)
{
    return Paint(canvas, x, y, w, h, text, style, false);
}

}  // namespace Sample
