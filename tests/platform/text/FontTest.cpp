#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "debug/DebugManager.h"
#include "platform/text/Font.h"

namespace {

constexpr std::uint32_t Fore = 0xFFFFFF;
constexpr std::uint32_t Shadow = 0x102030;
constexpr std::uint32_t Outline = 0x0000FF;

std::uint32_t Alpha(std::uint32_t pixel) { return pixel >> 24; }
std::uint32_t Rgb(std::uint32_t pixel) { return pixel & 0xFFFFFF; }

Platform::Image::Picture Blank(int width, int height)
{
    Platform::Image::Picture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(static_cast<std::size_t>(width) * height, 0u);
    return picture;
}

std::uint32_t At(const Platform::Image::Picture& picture, int x, int y)
{
    return picture.pixels[static_cast<std::size_t>(y) * picture.width + x];
}

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool Empty() const { return right < 0; }
};

// Bounds of the pixels that are fully painted in the fore colour.
Box SolidFill(const Platform::Image::Picture& image)
{
    Box box;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (At(image, x, y) == (0xFF000000u | Fore)) {
                box.left = std::min(box.left, x), box.right = std::max(box.right, x);
                box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
            }
        }
    }
    return box;
}

Platform::Image::Picture Render(std::string_view face, std::string_view text, int size, bool shadow, bool outline)
{
    Platform::Image::Picture image = Blank(2 * size, 2 * size);
    Platform::GlyphStyle style;
    style.size = size;
    style.foreColor = 0xAB000000u | Fore;  // alpha bytes of the colours are ignored
    style.shadowColor = Shadow;
    style.outlineColor = 0x12000000u | Outline;
    style.withShadow = shadow;
    style.withOutline = outline;
    Platform::RenderPathText(face, text, style, image);
    return image;
}

// A filled square of the gothic face: a large solid inside, straight edges to check the layers on.
constexpr std::string_view Square = "■";
constexpr std::string_view Gothic = "ＭＳ ゴシック";

TEST(GlyphRendering, SquareHasSolidFillStrokedEdgeAndOffsetShadow)
{
    const int size = 40;  // shadow offset 4
    const auto image = Render(Gothic, Square, size, true, true);
    const Box fill = SolidFill(image);
    ASSERT_FALSE(fill.Empty());
    // Laid out after the leading sixth of an em, inside the cell.
    EXPECT_GE(fill.left, size / 6);
    EXPECT_GT(fill.right - fill.left, size / 2);
    EXPECT_GT(fill.bottom - fill.top, size / 2);

    const int midY = (fill.top + fill.bottom) / 2;
    const int midX = (fill.left + fill.right) / 2;
    // The edge just outside the solid fill carries the outline colour.
    const std::uint32_t leftEdge = At(image, fill.left - 1, midY);
    EXPECT_GT(Alpha(leftEdge), 0u);
    EXPECT_GT(leftEdge & 0xFF, (leftEdge >> 16) & 0xFF) << std::hex << leftEdge;
    // Left of the glyph and above it nothing is painted (the shadow falls down and right).
    EXPECT_EQ(At(image, fill.left - 3, midY), 0u);
    EXPECT_EQ(At(image, midX, fill.top - 3), 0u);
    // Two and three pixels right of (and below) the glyph only the shadow lies: its colour at 0x40.
    for (const auto& [x, y] : {std::pair{fill.right + 3, midY}, std::pair{fill.right + 4, midY},
                              std::pair{midX, fill.bottom + 3}, std::pair{midX, fill.bottom + 4}}) {
        EXPECT_EQ(At(image, x, y), 0x40000000u | Shadow) << x << "," << y;
    }
    // The shadow ends size / 10 beyond the glyph's edge.
    EXPECT_EQ(At(image, fill.right + 7, midY), 0u);
    EXPECT_EQ(At(image, midX, fill.bottom + 7), 0u);
}

TEST(GlyphRendering, WithoutOutlineTheEdgeIsForeColourAndWithoutShadowNothingFalls)
{
    const auto image = Render(Gothic, Square, 40, false, false);
    const Box fill = SolidFill(image);
    ASSERT_FALSE(fill.Empty());
    const int midY = (fill.top + fill.bottom) / 2;
    for (int x = 0; x < image.width; ++x) {
        const std::uint32_t pixel = At(image, x, midY);
        if (Alpha(pixel) != 0) {
            EXPECT_EQ(Rgb(pixel), Fore) << x;  // fill and stroke, both fore colour
        }
    }
    EXPECT_EQ(At(image, fill.right + 3, midY), 0u);
    EXPECT_EQ(At(image, (fill.left + fill.right) / 2, fill.bottom + 3), 0u);
}

TEST(GlyphRendering, EveryPixelIsWrittenAndSizeZeroPaintsNothing)
{
    Platform::Image::Picture image = Blank(30, 30);
    std::fill(image.pixels.begin(), image.pixels.end(), 0xDEADBEEFu);
    Platform::GlyphStyle style;
    style.size = 0;
    Platform::RenderPathText(Gothic, "あ", style, image);
    EXPECT_TRUE(std::all_of(image.pixels.begin(), image.pixels.end(), [](std::uint32_t p) { return p == 0; }));

    // Into a sub-area of a larger surface: the rows' remainder stays untouched.
    std::vector<std::uint32_t> surface(64 * 40, 0xDEADBEEFu);
    style.size = 24;
    Platform::RenderPathText(Gothic, "あ", style, surface.data(), 32, 40, 64);
    EXPECT_EQ(surface[0 * 64 + 40], 0xDEADBEEFu);
    EXPECT_EQ(surface[39 * 64 + 63], 0xDEADBEEFu);
    EXPECT_TRUE(std::any_of(surface.begin(), surface.end(), [](std::uint32_t p) { return (p >> 24) == 0xFF; }));
}

TEST(TextExtent, WindowsPointSizesAndCellHeight)
{
    // 22 points are 29 pixels at 96 dpi; a full-width letter advances one em.
    const auto wide = Platform::MeasureTextExtent(Gothic, 22, "あ");
    EXPECT_EQ(wide.cx, 29);
    EXPECT_GE(wide.cy, 29);
    // Half-width letters of the fixed-pitch face advance half an em, rounded to whole pixels each.
    const auto one = Platform::MeasureTextExtent(Gothic, 22, "A");
    const auto two = Platform::MeasureTextExtent(Gothic, 22, "AB");
    EXPECT_EQ(one.cx, 15);
    EXPECT_EQ(two.cx, 2 * one.cx);
    EXPECT_EQ(two.cy, wide.cy);
    EXPECT_EQ(Platform::MeasureTextExtent(Gothic, 12, "あ").cx, 16);
    // An empty text has no width but the font's height.
    const auto empty = Platform::MeasureTextExtent(Gothic, 22, "");
    EXPECT_EQ(empty.cx, 0);
    EXPECT_EQ(empty.cy, wide.cy);
}

TEST(FontLookup, WindowsFaceNamesMapToTheIpaFonts)
{
    struct Case {
        std::string_view face;
        std::string_view family;
    };
    for (const Case& c : {Case{"メイリオ", "IPAPGothic"}, Case{"ＭＳ ゴシック", "IPAGothic"},
                          Case{"MS Gothic", "IPAGothic"}, Case{"ＭＳ 明朝", "IPAMincho"},
                          Case{"ＭＳ Ｐ明朝", "IPAPMincho"}, Case{"IPAMincho", "IPAMincho"}}) {
        const auto match = Platform::ResolveFont(c.face, true);
        EXPECT_EQ(match.family, c.family) << c.face;
        EXPECT_TRUE(match.installed) << c.face;
        EXPECT_TRUE(match.emboldened) << c.face;  // the IPA fonts have no bold of their own
    }
    EXPECT_FALSE(Platform::ResolveFont("DejaVu Sans", true).emboldened);
    EXPECT_TRUE(Platform::IsFontInstalled("メイリオ"));
    EXPECT_TRUE(Platform::IsFontInstalled("IPAゴシック"));
    EXPECT_TRUE(Platform::IsFontInstalled("Gothic"));  // a part of an installed family's name
    EXPECT_FALSE(Platform::IsFontInstalled("Zandrel Missing Face"));
    EXPECT_FALSE(Platform::IsFontInstalled(""));
}

TEST(FontLookup, FixedPitchLatinOnlyWhereEveryHalfWidthLetterTakesOneWidth)
{
    struct Case {
        std::string_view face;
        bool fixed;
    };
    for (const Case& c : {Case{"ＭＳ ゴシック", true}, Case{"ＭＳ 明朝", true}, Case{"DejaVu Sans Mono", true},
                          Case{"メイリオ", false}, Case{"ＭＳ Ｐゴシック", false}, Case{"DejaVu Sans", false}}) {
        EXPECT_EQ(Platform::HasFixedPitchLatin(c.face), c.fixed) << c.face;
    }
    EXPECT_EQ(Platform::PointSizeToPixels(22), 29);
    EXPECT_EQ(Platform::PointSizeToPixels(14), 19);
}

TEST(FontLookup, SizesAboveTheCapAreMeasuredAndPaintedAtTheCapWithOneLogLine)
{
    auto manager = std::make_unique<Debug::DebugManager>();
    EXPECT_EQ(Platform::CappedFontSize(Platform::MaxFontSize), Platform::MaxFontSize);
    EXPECT_EQ(Platform::CappedFontSize(Platform::MaxFontSize - 1), Platform::MaxFontSize - 1);
    const auto mentions = [&] {
        const auto lines = manager->Lines();
        return std::count_if(lines.begin(), lines.end(),
                             [](const std::string& line) { return line.find("font size") != std::string::npos; });
    };
    EXPECT_EQ(mentions(), 0);
    for (const int size : {Platform::MaxFontSize + 1, 9999}) {
        EXPECT_EQ(Platform::CappedFontSize(size), Platform::MaxFontSize) << size;
        EXPECT_EQ(Platform::PointSizeToPixels(size), Platform::PointSizeToPixels(Platform::MaxFontSize)) << size;
    }
    EXPECT_EQ(mentions(), 1);
}

TEST(FontLookup, MissingFaceFallsBackToAJapaneseFontWithOneLogLine)
{
    auto manager = std::make_unique<Debug::DebugManager>();
    const std::string_view face = "Zandrel No Such Face";
    const auto match = Platform::ResolveFont(face, false);
    EXPECT_FALSE(match.installed);
    EXPECT_FALSE(match.file.empty());

    const auto extent = Platform::MeasureTextExtent(face, 22, "あ");
    EXPECT_EQ(extent.cx, 29);
    const auto image = Render(face, "あ", 24, true, true);
    EXPECT_TRUE(std::any_of(image.pixels.begin(), image.pixels.end(), [](std::uint32_t p) { return p == (0xFF000000u | Fore); }));

    const auto lines = manager->Lines();
    const auto mentions = std::count_if(lines.begin(), lines.end(),
                                        [&](const std::string& line) { return line.find(face) != std::string::npos; });
    EXPECT_EQ(mentions, 1);
}

TEST(FontLookup, LettersMissingFromTheFaceComeFromAFontThatHasThem)
{
    // DejaVu has no kana: the letter is still drawn and measured at a full em.
    const auto image = Render("DejaVu Sans", "あ", 24, false, false);
    EXPECT_TRUE(std::any_of(image.pixels.begin(), image.pixels.end(), [](std::uint32_t p) { return p == (0xFF000000u | Fore); }));
    EXPECT_EQ(Platform::MeasureTextExtent("DejaVu Sans", 22, "あ").cx, 29);
}

}  // namespace

namespace {

TEST(PlainText, DrawsRegularLettersFromTheCellTopAdvancingAsMeasured)
{
    // Two full-width squares of the gothic face at 12 points (16 pixels) from (3, 5).
    Platform::Image::Picture picture = Blank(64, 32);
    Platform::DrawPlainText(Gothic, 12, "■■", 0xFFFFFF, picture.pixels.data(), picture.width, picture.height,
                            picture.width, 3, 5);
    const Platform::TextExtent one = Platform::MeasureTextExtent(Gothic, 12, "■");
    ASSERT_EQ(one.cx, 16);
    const Box solid = SolidFill(picture);
    ASSERT_FALSE(solid.Empty());
    EXPECT_GE(solid.left, 3);
    EXPECT_GE(solid.top, 5);
    EXPECT_LT(solid.bottom, 5 + one.cy);
    // The second square is the first moved by one measured advance.
    for (int y = solid.top; y <= solid.bottom; ++y) {
        for (int x = 3; x < 3 + one.cx; ++x) EXPECT_EQ(At(picture, x, y), At(picture, x + one.cx, y)) << x << "," << y;
    }
    // Regular weight, no stroke and no shadow: only the fore colour, and nothing above the cell.
    for (int x = 0; x < picture.width; ++x) EXPECT_EQ(At(picture, x, 4), 0u);
    for (std::uint32_t pixel : picture.pixels) {
        if (Alpha(pixel) != 0) {
            EXPECT_EQ(Rgb(pixel), 0xFFFFFFu);
        }
    }
}

}  // namespace
