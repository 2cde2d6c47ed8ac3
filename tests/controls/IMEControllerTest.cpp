// The composition picture of the text entry: drawn from compositions given directly (the window's
// input method is not needed), copied into a recording-device texture.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "controls/IMEController.h"
#include "platform/graphics/RecordingDevice.h"
#include "platform/text/Font.h"
#include "utility/TextUtility.h"

namespace {

constexpr std::uint32_t Red = 0xFFFF0000u;

int CountIf(const Platform::Image::Picture& picture, bool (*test)(std::uint32_t))
{
    return static_cast<int>(std::count_if(picture.pixels.begin(), picture.pixels.end(), test));
}

// Painted by the white text (anti-aliased: any clear coverage).
bool WhiteInk(std::uint32_t p) { return (p >> 24) >= 0x40 && (p & 0xFFFFFF) == 0xFFFFFF; }

std::uint32_t At(const Platform::Image::Picture& picture, int x, int y)
{
    return picture.pixels[static_cast<std::size_t>(y) * picture.width + x];
}

TEST(IMEController, NoCompositionIsFullyTransparentAndUploadsSo)
{
    Utility::IMEController ime;
    EXPECT_FALSE(ime.IsOpen());
    ime.Begin();
    ime.Compose(Platform::Composition{}, "");
    EXPECT_EQ(CountIf(ime.Surface(), [](std::uint32_t p) { return p != 0; }), 0);

    Platform::Graphics::PresentParameters parameters;
    parameters.backBufferWidth = 64;
    parameters.backBufferHeight = 64;
    Platform::Graphics::RecordingDevice device(parameters);
    // The extra 16 bytes per row make the texture's pitch wider than 256 pixels × 4 bytes, so the
    // row loop below must step by rect.pitch rather than assume tightly packed rows.
    device.extraPitchBytes = 16;
    Platform::Graphics::TexturePtr texture;
    ASSERT_EQ(device.CreateTexture(256, 64, Platform::Graphics::Format::A8R8G8B8, Platform::Graphics::Usage::None,
                                   &texture),
              Platform::Graphics::Result::Ok);
    // The surface is 256 × 64 pixels, matching the texture, so Upload can copy it row by row.
    ime.Compose(Platform::Composition{"にほん", 0, 0}, "");
    ASSERT_TRUE(ime.Upload(*texture));
    Platform::Graphics::LockedRect rect;
    ASSERT_TRUE(texture->Lock(&rect));
    for (int y = 0; y < 64; ++y) {
        // Each texture row, found at y × pitch, must equal the matching 256-pixel row of the
        // surface.
        ASSERT_EQ(std::memcmp(rect.bits + y * rect.pitch, &ime.Surface().pixels[static_cast<std::size_t>(y) * 256], 256 * 4), 0);
    }
    texture->Unlock();

    ime.End();
    // Once End has been called, Upload returns false.
    EXPECT_FALSE(ime.Upload(*texture));
}

TEST(IMEController, TargetClauseIsUnderlinedInRedBelowTheText)
{
    Utility::IMEController ime;
    ime.Begin();
    // "きょうは" with its last two letters being converted.
    ime.Compose(Platform::Composition{"きょうは", 2, 2}, "");
    const auto& surface = ime.Surface();
    EXPECT_GT(CountIf(surface, WhiteInk), 20);

    // The underline runs from the width of the first two letters to the width of all four, so for
    // start 2 and length 2 it covers columns [from, to).
    const int from = Platform::MeasureTextExtent("ＭＳ ゴシック", 12, "きょ").cx;
    const int to = Platform::MeasureTextExtent("ＭＳ ゴシック", 12, "きょうは").cx;
    // The underline sits on the row just below the text, at the height of the measured extent.
    const int row = Platform::MeasureTextExtent("ＭＳ ゴシック", 12, "きょうは").cy;
    for (int x = 0; x < 256; ++x) {
        EXPECT_EQ(At(surface, x, row) == Red, x >= from && x < to) << x;
    }
    // The red count equals to − from, so the underline is exactly one pixel tall.
    EXPECT_EQ(CountIf(surface, [](std::uint32_t p) { return p == Red; }), to - from);
    EXPECT_EQ(ime.lastComposition, "きょうは");

    // Without a target clause nothing is underlined.
    ime.Compose(Platform::Composition{"きょうは", 0, 0}, "");
    EXPECT_EQ(CountIf(ime.Surface(), [](std::uint32_t p) { return p == Red; }), 0);
}

TEST(IMEController, ConfirmedResultIsDrawnAndTheLastCompositionKept)
{
    Utility::IMEController ime;
    ime.Begin();
    ime.Compose(Platform::Composition{"ゆき", 0, 2}, "");
    // An empty composition with a result string draws the confirmed text, which has no underline,
    // and leaves lastComposition unchanged.
    ime.Compose(Platform::Composition{}, "雪");
    EXPECT_EQ(ime.lastComposition, "ゆき");
    EXPECT_GT(CountIf(ime.Surface(), WhiteInk), 10);
    EXPECT_EQ(CountIf(ime.Surface(), [](std::uint32_t p) { return p == Red; }), 0);

    // A composition beyond the 259-byte buffer keeps whole letters only.
    std::string longer;
    for (int i = 0; i < 200; ++i) longer += "あ";
    ime.Compose(Platform::Composition{longer, 0, 0}, "");
    // 200 letters take 400 bytes in CP932 at 2 bytes each; the largest even count that fits 259
    // bytes is 258, which is 129 letters.
    EXPECT_EQ(Utility::Cp932ByteLength(ime.lastComposition), 258u);
    // Each of these letters is 3 bytes in UTF-8, so a size divisible by 3 means no letter was cut.
    EXPECT_EQ(ime.lastComposition.size() % 3, 0u);
}

}  // namespace
