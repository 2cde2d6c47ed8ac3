/*
 * Finds the pixels of a target that a quad can change. Bounds projects the four clip-space corners
 * through the viewport and boxes them with a margin. MapRect falls back to that box. For an
 * unprojected, axis-aligned quad whose texture runs along its edges, MapRect narrows the box to
 * the pixels able to show a given texel rectangle.
 */
#include "platform/graphics/QuadDamage.h"

#include <algorithm>
#include <cmath>

namespace Platform::Graphics {

TexelRect Bounds(const ClipVertex* corners, const Viewport& viewport, int width, int height)
{
    const TexelRect whole{0, 0, width, height};
    float left = 0, top = 0, right = 0, bottom = 0;
    for (int i = 0; i < 4; ++i) {
        const ClipVertex& v = corners[i];
        // A corner with w of zero or less, or NaN, cannot be projected, so the whole target counts
        // as touched.
        if (!(v.w > 0.0f)) return whole;  // behind the eye or not a number: be safe
        // Clip space to pixels with y flipped: x/w = 0 in a viewport 800 wide at x = 0 lands at
        // pixel 400.
        const float x = (v.x / v.w + 1.0f) * 0.5f * static_cast<float>(viewport.width) + static_cast<float>(viewport.x);
        const float y = (1.0f - v.y / v.w) * 0.5f * static_cast<float>(viewport.height) + static_cast<float>(viewport.y);
        if (!std::isfinite(x) || !std::isfinite(y)) return whole;
        left = i == 0 ? x : std::min(left, x), right = i == 0 ? x : std::max(right, x);
        top = i == 0 ? y : std::min(top, y), bottom = i == 0 ? y : std::max(bottom, y);
    }
    auto clampTo = [](float value, int low, int high) {
        return static_cast<int>(std::clamp(value, static_cast<float>(low), static_cast<float>(high)));
    };
    // Widened by one pixel before the left and top edges and two past the right and bottom edges,
    // then clamped to the target rather than the viewport.
    return {clampTo(std::floor(left) - 1.0f, 0, whole.x1), clampTo(std::floor(top) - 1.0f, 0, whole.y1),
            clampTo(std::ceil(right) + 2.0f, 0, whole.x1), clampTo(std::ceil(bottom) + 2.0f, 0, whole.y1)};
}

TexelRect MapRect(const ClipVertex* c, const TexelRect& texels, int pictureWidth, int pictureHeight,
                  const Viewport& viewport, int width, int height)
{
    const TexelRect whole = Bounds(c, viewport, width, height);
    for (int i = 0; i < 4; ++i) {
        // Any w other than 1 means a perspective divide, where the linear texel-to-pixel mapping
        // below would not hold.
        if (c[i].w != 1.0f) return whole;
    }
    auto px = [&](const ClipVertex& v) { return (v.x + 1.0f) * 0.5f * viewport.width + viewport.x; };
    auto py = [&](const ClipVertex& v) { return (1.0f - v.y) * 0.5f * viewport.height + viewport.y; };
    const float tw = static_cast<float>(pictureWidth), th = static_cast<float>(pictureHeight);
    // Corner 2 is s = t = 0, corner 0 is s = 1, corner 3 is t = 1, corner 1 both.
    const float x0 = px(c[2]), y0 = py(c[2]);
    const float sx = px(c[0]) - x0, sy = py(c[0]) - y0, tx = px(c[3]) - x0, ty = py(c[3]) - y0;
    const float su = (c[0].u - c[2].u) * tw, sv = (c[0].v - c[2].v) * th;
    const float tu = (c[3].u - c[2].u) * tw, tv = (c[3].v - c[2].v) * th;
    auto near = [](float a, float b) { return std::fabs(a - b) <= 1e-3f; };
    // Accepted only when corner 1 closes the parallelogram, the edges are horizontal and vertical,
    // u changes only along the s edge and v only along t, and both edges span at least a
    // thousandth of a texel.
    if (!near(px(c[1]), x0 + sx + tx) || !near(py(c[1]), y0 + sy + ty) || !near(sy, 0) || !near(tx, 0) ||
        !near(sv, 0) || !near(tu, 0) || std::fabs(su) < 1e-3f || std::fabs(tv) < 1e-3f)
        return whole;
    const float u0 = c[2].u * tw, v0 = c[2].v * th;
    // Only texels the quad spans can show, and their neighbours through filtering: a quad
    // showing one letter of a page's picture shows nothing of a letter beside it.
    const float spanX0 = std::floor(std::min(u0, u0 + su)) - 1.0f;
    const float spanX1 = std::ceil(std::max(u0, u0 + su)) + 1.0f;
    const float spanY0 = std::floor(std::min(v0, v0 + tv)) - 1.0f;
    const float spanY1 = std::ceil(std::max(v0, v0 + tv)) + 1.0f;
    const float tx0 = std::max(static_cast<float>(texels.x0), spanX0);
    const float tx1 = std::min(static_cast<float>(texels.x1), spanX1);
    const float ty0 = std::max(static_cast<float>(texels.y0), spanY0);
    const float ty1 = std::min(static_cast<float>(texels.y1), spanY1);
    // The requested texels lie outside what the quad shows, so it changes nothing and an empty
    // rectangle is returned.
    if (!(tx0 < tx1) || !(ty0 < ty1)) return {};
    // Texel edges map back linearly: with sx = 100 pixels over su = 50 texels starting at u0 = 10,
    // texel 20 lands at x0 + 10 * 2 = x0 + 20.
    const float xa = x0 + (tx0 - u0) * sx / su;
    const float xb = x0 + (tx1 - u0) * sx / su;
    const float ya = y0 + (ty0 - v0) * ty / tv;
    const float yb = y0 + (ty1 - v0) * ty / tv;
    // The spare is one texel's width in pixels plus two, which is 2 + 2 = 4 in that example, for
    // filtering that reaches the next texel.
    const float spareX = std::fabs(sx / su) + 2.0f, spareY = std::fabs(ty / tv) + 2.0f;
    const float left = std::floor(std::min(xa, xb) - spareX), right = std::ceil(std::max(xa, xb) + spareX);
    const float top = std::floor(std::min(ya, yb) - spareY), bottom = std::ceil(std::max(ya, yb) + spareY);
    if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(top) || !std::isfinite(bottom)) return whole;
    auto clampTo = [](float value, int low, int high) {
        return static_cast<int>(std::clamp(value, static_cast<float>(low), static_cast<float>(high)));
    };
    // Clamped into the rectangle from Bounds, so the result never reaches past what the quad
    // covers.
    TexelRect mapped{clampTo(left, whole.x0, whole.x1), clampTo(top, whole.y0, whole.y1), clampTo(right, whole.x0, whole.x1),
                clampTo(bottom, whole.y0, whole.y1)};
    return mapped;
}

}  // namespace Platform::Graphics
