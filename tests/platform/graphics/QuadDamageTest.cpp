// The rectangles of a target that a quad can change: all it touches, or, where only some texels
// of its picture changed, just the pixels that show them. The GL device redraws and shows only
// these; a rectangle too small leaves stale pixels on screen. No GL context.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

#include "platform/graphics/QuadDamage.h"

namespace Platform::Graphics {
void PrintTo(const TexelRect& r, std::ostream* os) { *os << "{" << r.x0 << "," << r.y0 << "," << r.x1 << "," << r.y1 << "}"; }
}  // namespace Platform::Graphics

using namespace Platform::Graphics;

namespace {

constexpr int kWidth = 64, kHeight = 48;
const Viewport kViewport{0, 0, kWidth, kHeight, 0.0f, 1.0f};

// A quad in clip space from its corners in pixels (centres on integers), in the device's corner
// order: 2 is the picture's (0, 0), 0 its (1, 0), 3 its (0, 1), 1 its (1, 1).
struct Quad {
    ClipVertex c[4];
};

ClipVertex At(float px, float py, float u, float v)
{
    return {px / kWidth * 2.0f - 1.0f, 1.0f - py / kHeight * 2.0f, 0.0f, 1.0f, 0xFFFFFFFFu, u, v};
}

Quad Axis(float left, float top, float right, float bottom)
{
    return {{At(right, top, 1, 0), At(right, bottom, 1, 1), At(left, top, 0, 0), At(left, bottom, 0, 1)}};
}

TEST(QuadDamage, AQuadTouchesItsPixelsWithOneToSpareAndNothingOutsideTheTarget)
{
    struct Case {
        const char* name;
        Quad quad;
        TexelRect expected;
    };
    Quad behind = Axis(10, 10, 20, 20);
    behind.c[1].w = 0.0f;
    Quad broken = Axis(10, 10, 20, 20);
    broken.c[0].x = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"inside", Axis(10.5f, 20.5f, 30.5f, 40.5f), {9, 19, 33, 43}},
        {"over the edges", Axis(-20, -5, 70, 30), {0, 0, kWidth, 32}},
        {"behind the eye: all of it", behind, {0, 0, kWidth, kHeight}},
        {"not a number: all of it", broken, {0, 0, kWidth, kHeight}},
    };
    for (const Case& c : cases) EXPECT_EQ(Bounds(c.quad.c, kViewport, kWidth, kHeight), c.expected) << c.name;
}

TEST(QuadDamage, ChangedTexelsMapToThePixelsThatShowThem)
{
    // A 16 x 16 picture drawn texel for pixel from pixel 8, and the same picture doubled.
    const Quad one = Axis(8, 8, 24, 24);
    const Quad doubled = Axis(8, 8, 40, 40);
    Quad turned = one;
    std::swap(turned.c[0], turned.c[3]);  // the picture runs across its edges
    struct Case {
        const char* name;
        const Quad& quad;
        TexelRect texels;
        TexelRect expected;
    };
    const Case cases[] = {
        // Texels 4 and 5 are pixels 12 to 14, with a texel and two pixels to spare.
        {"one to one", one, {4, 4, 6, 6}, {9, 9, 17, 17}},
        {"doubled", doubled, {4, 4, 6, 6}, {12, 12, 24, 24}},
        {"texels beyond the quad's span", one, {20, 20, 30, 30}, {}},
        {"not along its edges: all it covers", turned, {4, 4, 6, 6}, Bounds(turned.c, kViewport, kWidth, kHeight)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MapRect(c.quad.c, c.texels, 16, 16, kViewport, kWidth, kHeight), c.expected) << c.name;
}

}  // namespace
