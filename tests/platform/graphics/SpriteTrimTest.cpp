// The block coverage of a sprite's picture and the rectangles of its texels that show: what the
// GL device draws of a quad that shows its picture texel for pixel. No GL context.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <vector>

#include "platform/graphics/SpriteTrim.h"

namespace Platform::Graphics {
void PrintTo(const TexelSpan& s, std::ostream* os) { *os << "[" << s.u0 << "," << s.v0 << " - " << s.u1 << "," << s.v1 << ")"; }
}  // namespace Platform::Graphics

using namespace Platform::Graphics;

namespace {

// An A8R8G8B8 picture, transparent but for the rectangles painted into it.
struct Picture {
    int width, height;
    std::vector<std::uint32_t> texels;
    Picture(int w, int h) : width(w), height(h), texels(static_cast<std::size_t>(w) * h, 0x00FFFFFFu) {}
    void Paint(int x0, int y0, int x1, int y1, std::uint32_t argb)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) texels[static_cast<std::size_t>(y) * width + x] = argb;
    }
    const std::uint8_t* Bits() const { return reinterpret_cast<const std::uint8_t*>(texels.data()); }
    int Pitch() const { return width * 4; }
};

BlockCoverage Scan(const Picture& picture, std::uint64_t version = 1)
{
    BlockCoverage coverage;
    ScanCoverage(picture.Bits(), picture.Pitch(), picture.width, picture.height, nullptr, version, coverage);
    return coverage;
}

std::vector<TexelSpan> Spans(const BlockCoverage& coverage, float u0, float u1, float v0, float v1)
{
    std::vector<TexelSpan> spans;
    VisibleSpans(coverage, u0, u1, v0, v1, spans);
    return spans;
}

TEST(SpriteTrim, TheCoverageMarksTheColumnsAndRowsThatShowAndWhetherThePictureIsOpaque)
{
    Picture picture(20, 10);  // 3 x 2 blocks, the last ones cut short
    picture.Paint(3, 2, 5, 3, 0x01000000u);   // alpha 1 shows
    picture.Paint(17, 9, 18, 10, 0xFF00FF00u);
    const BlockCoverage coverage = Scan(picture, 7);
    ASSERT_EQ(coverage.blocksX, 3);
    ASSERT_EQ(coverage.blocksY, 2);
    EXPECT_EQ(coverage.version, 7u);
    const std::vector<std::uint8_t> columns = {0b00011000, 0, 0, 0, 0, 0b00000010};
    const std::vector<std::uint8_t> rows = {0b00000100, 0, 0, 0, 0, 0b00000010};
    EXPECT_EQ(coverage.columns, columns);
    EXPECT_EQ(coverage.rows, rows);
    EXPECT_FALSE(coverage.opaque);

    Picture solid(9, 9);
    solid.Paint(0, 0, 9, 9, 0xFF123456u);
    EXPECT_TRUE(Scan(solid).opaque);
}

TEST(SpriteTrim, ARescanOfAChangedRectangleGivesWhatAWholeScanGives)
{
    Picture picture(32, 24);
    picture.Paint(2, 2, 6, 6, 0xFF000000u);
    picture.Paint(20, 10, 30, 20, 0x80000000u);
    BlockCoverage coverage = Scan(picture, 1);
    // A letter added, another wiped: only their blocks are scanned again.
    picture.Paint(2, 2, 6, 6, 0x00000000u);
    picture.Paint(9, 17, 12, 23, 0xFF000000u);
    const TexelRect changed{2, 2, 12, 23};
    ScanCoverage(picture.Bits(), picture.Pitch(), picture.width, picture.height, &changed, 2, coverage);
    const BlockCoverage whole = Scan(picture, 2);
    EXPECT_EQ(coverage.columns, whole.columns);
    EXPECT_EQ(coverage.rows, whole.rows);
    EXPECT_EQ(coverage.opaque, whole.opaque);
    EXPECT_EQ(coverage.version, 2u);
}

TEST(SpriteTrim, OnlyTheTexelsThatShowAreDrawn)
{
    Picture picture(40, 32);
    picture.Paint(3, 5, 13, 11, 0xFFFF0000u);   // a blob across two block columns
    picture.Paint(30, 20, 33, 30, 0x40FFFFFFu);  // another, across two block rows
    const BlockCoverage coverage = Scan(picture);
    struct Case {
        const char* name;
        float u0, u1, v0, v1;
        std::vector<TexelSpan> expected;
    };
    const Case cases[] = {
        {"whole picture", 0, 40, 0, 32, {{3, 5, 13, 11}, {30, 20, 33, 30}}},
        {"the span cuts a blob", 5, 31, 0, 25, {{5, 5, 13, 11}, {30, 20, 31, 25}}},
        {"only transparent texels", 14, 29, 0, 32, {}},
        {"the span ends before a block's visible texels", 0, 2, 0, 32, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Spans(coverage, c.u0, c.u1, c.v0, c.v1), c.expected) << c.name;
}

TEST(SpriteTrim, BlocksOfOneRunJoinTheRunAboveThatSpansTheSameBlocks)
{
    // An L: its upright spans block column 0 over three block rows, its foot two block columns.
    Picture picture(24, 24);
    picture.Paint(1, 1, 4, 20, 0xFF0000FFu);
    picture.Paint(1, 17, 15, 20, 0xFF0000FFu);
    const std::vector<TexelSpan> expected = {{1, 1, 4, 16}, {1, 16, 15, 20}};
    EXPECT_EQ(Spans(Scan(picture), 0, 24, 0, 24), expected);
}

}  // namespace
