/*
 * Tests the PNG header reader, decoder, encoder and resizer against files written on the spot with
 * libpng, so each case controls the colour type, bit depth, palette, transparency and interlacing.
 * WriteRaw builds those files, and GradientRows gives a picture whose every byte differs, so a
 * misplaced row or channel changes the result. Decoded pixels are compared as A8R8G8B8 words:
 * alpha in the top byte, then red, green and blue. The cases cover every colour type, refusal of
 * damaged, foreign or oversized input, decoding into a caller's rows, memory after failed decodes,
 * encode round trips and area-averaged resizing.
 */
#include <gtest/gtest.h>

#include <malloc.h>
#include <png.h>

#include <cstring>

#include "platform/image/Png.h"

using namespace Platform::Image;

namespace {

// Writes a 2 x 2 PNG of the given colour type and bit depth from raw row bytes with libpng.
std::string WriteRaw(int colorType, int bitDepth, const std::vector<std::vector<std::uint8_t>>& rows,
                     const std::vector<png_color>& palette = {}, const std::vector<std::uint8_t>& trns = {},
                     int width = 2, int interlace = PNG_INTERLACE_NONE)
{
    // libpng writes into this string through the callback below.
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // The write callback appends each block libpng hands it to the string given as the io pointer;
    // no flush callback is needed for a string.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(data), n);
        },
        nullptr);
    // The height is the number of rows given and the width comes from the argument, so one row of
    // two pixels makes the 2 x 1 picture the decode test expects.
    png_set_IHDR(png, info, width, static_cast<png_uint_32>(rows.size()), bitDepth, colorType, interlace,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    // With a palette, tRNS gives alpha to the first palette entries in order; {0} makes entry 0
    // fully transparent and leaves entry 1 opaque.
    if (!trns.empty()) png_set_tRNS(png, info, trns.data(), static_cast<int>(trns.size()), nullptr);
    png_write_info(png, info);
    // This returns the number of passes, 7 for Adam7 and 1 otherwise; libpng takes every row in
    // each pass and keeps only the pixels that pass needs.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (auto row : rows) png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// 7 x 9 RGB rows, every byte different.
std::vector<std::vector<std::uint8_t>> GradientRows()
{
    std::vector<std::vector<std::uint8_t>> rows;
    for (int y = 0; y < 9; ++y) {
        rows.emplace_back();
        for (int x = 0; x < 7; ++x)
            for (int c = 0; c < 3; ++c) rows.back().push_back(static_cast<std::uint8_t>(y * 13 + x * 7 + c));
    }
    return rows;
}

}  // namespace

// Grey spreads one sample over red, green and blue, pictures without alpha get 0xFF, and 16-bit
// samples keep their high byte, so AB CD, 12 34, 56 78 becomes 0xFFAB1256.
TEST(PngTest, DecodesEveryColourTypeToA8R8G8B8)
{
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::uint32_t> expected;
        bool alpha;
    };
    const Case cases[] = {
        {"rgba", WriteRaw(PNG_COLOR_TYPE_RGB_ALPHA, 8, {{255, 0, 0, 128, 0, 255, 0, 255}}), {0x80FF0000, 0xFF00FF00}, true},
        {"rgb", WriteRaw(PNG_COLOR_TYPE_RGB, 8, {{1, 2, 3, 4, 5, 6}}), {0xFF010203, 0xFF040506}, false},
        {"grey", WriteRaw(PNG_COLOR_TYPE_GRAY, 8, {{0x40, 0xC0}}), {0xFF404040, 0xFFC0C0C0}, false},
        {"grey alpha", WriteRaw(PNG_COLOR_TYPE_GRAY_ALPHA, 8, {{0x40, 0x10, 0xC0, 0xFF}}), {0x10404040, 0xFFC0C0C0}, true},
        {"16-bit", WriteRaw(PNG_COLOR_TYPE_RGB, 16, {{0xAB, 0xCD, 0x12, 0x34, 0x56, 0x78, 0, 0, 0xFF, 0xFF, 0, 0}}),
         {0xFFAB1256, 0xFF00FF00}, false},
        {"palette with tRNS",
         WriteRaw(PNG_COLOR_TYPE_PALETTE, 8, {{0, 1}}, {{10, 20, 30}, {40, 50, 60}}, {0}),
         {0x000A141E, 0xFF28323C}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageInfo info;
        ASSERT_TRUE(ReadPngInfo(c.file.data(), c.file.size(), &info));
        EXPECT_EQ(info.width, 2);
        EXPECT_EQ(info.height, 1);
        EXPECT_EQ(info.hasAlpha, c.alpha);
        Picture picture;
        ASSERT_TRUE(DecodePng(c.file.data(), c.file.size(), &picture));
        EXPECT_EQ(picture.pixels, c.expected);
    }
}

TEST(PngTest, RejectsTruncatedAndForeignData)
{
    std::string file = WriteRaw(PNG_COLOR_TYPE_RGB, 8, {{1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}});
    Picture picture;
    std::string error;
    // Dropping the last 20 bytes cuts into the end of the file, and the failure must carry a
    // message.
    EXPECT_FALSE(DecodePng(file.data(), file.size() - 20, &picture, &error));
    EXPECT_FALSE(error.empty());
    ImageInfo info;
    EXPECT_FALSE(ReadPngInfo("GIF89a....", 10, &info, &error));
    EXPECT_EQ(error, "no PNG header");
    // A picture 16385 pixels wide is one the encoder still writes but both the reader and the
    // decoder refuse.
    std::uint32_t row[16385] = {};
    std::string wide;
    ASSERT_TRUE(EncodePng(row, 16385, 1, sizeof row, false, &wide));
    EXPECT_FALSE(ReadPngInfo(wide.data(), wide.size(), &info, &error));
    EXPECT_EQ(error, "picture too large");
    EXPECT_FALSE(DecodePng(wide.data(), wide.size(), &picture, &error));
    EXPECT_EQ(error, "picture too large");
    // Twelve bytes hold the signature and only part of the first chunk.
    EXPECT_FALSE(DecodePng(file.data(), 12, &picture));
    EXPECT_FALSE(DecodePng(nullptr, 0, &picture));
}

TEST(PngTest, InterlacedPicturesDecodeLikePlainOnes)
{
    const std::vector<std::vector<std::uint8_t>> rows = GradientRows();
    const std::string plain = WriteRaw(PNG_COLOR_TYPE_RGB, 8, rows, {}, {}, 7);
    const std::string interlaced = WriteRaw(PNG_COLOR_TYPE_RGB, 8, rows, {}, {}, 7, PNG_INTERLACE_ADAM7);
    // Makes sure interlacing really changed the file, so the comparison below is not between
    // identical bytes.
    ASSERT_NE(plain, interlaced);
    Picture a, b;
    ASSERT_TRUE(DecodePng(plain.data(), plain.size(), &a));
    ASSERT_TRUE(DecodePng(interlaced.data(), interlaced.size(), &b));
    EXPECT_EQ(a.pixels, b.pixels);
    // Pixel (6, 8) has bytes 8 * 13 + 6 * 7 = 146, then 147 and 148.
    EXPECT_EQ(b.pixels[8 * 7 + 6], 0xFF000000u | (146u << 16) | (147u << 8) | 148u);
}

// Decoding into rows of the caller's gives what the plain decode gives, leaves the padding of
// each row alone, and refuses a file that is not a picture of that size.
TEST(PngTest, DecodesIntoTheCallersRowsOfThePicturesSize)
{
    const std::vector<std::vector<std::uint8_t>> rows = GradientRows();
    for (const int interlace : {PNG_INTERLACE_NONE, PNG_INTERLACE_ADAM7}) {
        SCOPED_TRACE(interlace);
        const std::string file = WriteRaw(PNG_COLOR_TYPE_RGB, 8, rows, {}, {}, 7, interlace);
        Picture expected;
        ASSERT_TRUE(DecodePng(file.data(), file.size(), &expected));
        // 36 bytes per row leave 8 bytes of padding after the 28 of pixels, prefilled with 0xEE so
        // any write into them shows.
        constexpr int Pitch = 7 * 4 + 8;
        std::vector<std::uint8_t> bits(Pitch * 9, 0xEE);
        ASSERT_TRUE(DecodePngInto(file.data(), file.size(), bits.data(), Pitch, 7, 9));
        for (int y = 0; y < 9; ++y) {
            EXPECT_EQ(std::memcmp(bits.data() + y * Pitch, expected.pixels.data() + y * 7, 7 * 4), 0) << "row " << y;
            EXPECT_EQ(bits[y * Pitch + 7 * 4], 0xEE);
            EXPECT_EQ(bits[y * Pitch + Pitch - 1], 0xEE);
        }
    }

    const std::string file = WriteRaw(PNG_COLOR_TYPE_RGB, 8, rows, {}, {}, 7);
    std::vector<std::uint8_t> bits(64 * 64 * 4);
    struct Refused {
        const char* name;
        std::string data;
        int width, height, pitch;
    };
    // Each refusal differs from the 7 x 9 file in one respect: size, a pitch below 28 bytes,
    // truncation or a foreign header.
    const Refused refused[] = {
        {"narrower", file, 6, 9, 6 * 4},
        {"shorter", file, 7, 8, 7 * 4},
        {"larger", file, 8, 10, 8 * 4},
        {"pitch below a row", file, 7, 9, 7 * 4 - 1},
        {"truncated", file.substr(0, file.size() - 20), 7, 9, 7 * 4},
        {"not a PNG", "GIF89a.........", 7, 9, 7 * 4},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        std::string error;
        EXPECT_FALSE(DecodePngInto(r.data.data(), r.data.size(), bits.data(), r.pitch, r.width, r.height, &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(PngTest, DamagedPicturesLeaveNoMemoryBehind)
{
    // A tall picture cut inside its pixel data: the decoder gives up after allocating its rows.
    const std::vector<std::vector<std::uint8_t>> rows(4096, std::vector<std::uint8_t>(2, 0x55));
    // 4096 rows of two grey pixels; the pointer table for them is what a failed decode could lose.
    const std::string file = WriteRaw(PNG_COLOR_TYPE_GRAY, 8, rows);
    const std::string damaged = file.substr(0, file.size() - 30);
    Picture picture;
    ASSERT_FALSE(DecodePng(damaged.data(), damaged.size(), &picture));  // warms the allocator up
    // uordblks is the number of bytes the allocator has handed out and not yet got back.
    const std::size_t before = mallinfo2().uordblks;
    for (int i = 0; i < 64; ++i) ASSERT_FALSE(DecodePng(damaged.data(), damaged.size(), &picture));
    // Each lost row table would be 32 KiB; allow for the allocator's own bookkeeping only.
    EXPECT_LT(mallinfo2().uordblks, before + 16 * 1024);
}

TEST(PngTest, EncodeRoundTripsWithAndWithoutAlphaHonouringPitch)
{
    // Two rows with four bytes of padding each.
    const std::uint32_t rows[2][3] = {{0x80102030, 0xFF405060, 0xDEADBEEF}, {0x00708090, 0xFFA0B0C0, 0xDEADBEEF}};
    std::string file;
    // A pitch of 12 bytes is three words, so the third word of each row is padding the encoder
    // must skip.
    ASSERT_TRUE(EncodePng(&rows[0][0], 2, 2, 12, true, &file));
    Picture picture;
    ASSERT_TRUE(DecodePng(file.data(), file.size(), &picture));
    EXPECT_EQ(picture.pixels, (std::vector<std::uint32_t>{0x80102030, 0xFF405060, 0x00708090, 0xFFA0B0C0}));
    // Without alpha, every pixel is written opaque: 0x80102030 comes back as 0xFF102030.
    ASSERT_TRUE(EncodePng(&rows[0][0], 2, 2, 12, false, &file));
    ASSERT_TRUE(DecodePng(file.data(), file.size(), &picture));
    EXPECT_FALSE(picture.hasAlpha);
    EXPECT_EQ(picture.pixels, (std::vector<std::uint32_t>{0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0}));
}

TEST(PngTest, ResizeAveragesTheCoveredArea)
{
    Picture source{4, 2, false, {0xFF000000, 0xFFFFFFFF, 0xFF202020, 0xFF202020, 0xFF000000, 0xFFFFFFFF, 0xFF404040,
                                 0xFF404040}};
    // Halving averages each 2 x 2 block: the left one has black, white, black and white, so (0 +
    // 255 + 0 + 255) / 4 = 127.5 gives 0x80; the right one has 0x20, 0x20, 0x40 and 0x40, which
    // give 0x30.
    const Picture half = Resize(source, 2, 1);
    ASSERT_EQ(half.pixels.size(), 2u);
    EXPECT_EQ(half.pixels[0], 0xFF808080u);
    EXPECT_EQ(half.pixels[1], 0xFF303030u);
    const Picture same = Resize(source, 4, 2);
    EXPECT_EQ(same.pixels, source.pixels);
    // A zero width gives a picture without pixels.
    EXPECT_TRUE(Resize(source, 0, 3).pixels.empty());
}
