#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/ChildView.h"
#include "app/MessageBoxGlyphs.h"
#include "app/ZandrelApp.h"
#include "platform/system/Utf8.h"
#include "platform/text/Font.h"

namespace {

// What the player must be able to read in a box: the program's own messages, the damaged-save
// notice among them.
const char* const Messages[] = {
    CZandrelApp::NoWindowMessage,
    CZandrelApp::NoStartSceneMessage,
    CZandrelApp::UnreadableSettingsMessage,
    CChildView::NoDeviceMessage,
    "セーブデータが壊れていたため、新しく作り直しました。元のセーブデータは次の名前で残してあります。",
    "OK",
};

// The box's font is an installed Japanese font, and every letter of the messages has a glyph of
// its own in it: drawn alone, each leaves ink and differs from what a letter no font has leaves.
TEST(MessageBoxLetters, EveryLetterOfTheProgramsMessagesHasAGlyphOfItsOwn)
{
    const Platform::FontMatch font = Platform::ResolveFont(App::MessageBoxFont::Face, false);
    EXPECT_TRUE(font.installed) << font.family;
    EXPECT_NE(font.family.find("IPA"), std::string::npos) << font.family;

    const Platform::MessageBoxGlyphs glyphs = App::MessageBoxGlyphs();
    ASSERT_GE(glyphs.lineHeight, 12) << "legible at the box's size";
    constexpr int Side = 48;
    auto drawn = [&](std::string_view letter) {
        std::vector<std::uint32_t> pixels(Side * Side, 0xFFFFFFFF);
        glyphs.draw(letter, 0xFF000000, pixels.data(), Side, Side, Side, 4, 4);
        return pixels;
    };
    const std::vector<std::uint32_t> blank(Side * Side, 0xFFFFFFFF);
    const std::vector<std::uint32_t> missing = drawn("\U000F0000");  // a private-use letter
    for (const char* message : Messages) {
        const std::string_view text = message;
        for (std::size_t pos = 0; pos < text.size();) {
            const std::size_t start = pos;
            Platform::NextCodePoint(text, pos);
            const std::string_view letter = text.substr(start, pos - start);
            const std::vector<std::uint32_t> pixels = drawn(letter);
            EXPECT_NE(pixels, blank) << letter;
            EXPECT_NE(pixels, missing) << letter;
            EXPECT_GT(glyphs.width(letter), 0) << letter;
        }
    }
}

// The most letters a line holds meet only letters that take no room: a line of that many of the
// narrowest printable letter, the space among them, is wider than a box's line.
TEST(MessageBoxLetters, ALineOfTheMostLettersThatTakeRoomIsFullByWidth)
{
    const Platform::MessageBoxGlyphs glyphs = App::MessageBoxGlyphs();
    int narrowest = Platform::MessageBoxTextWidth;
    for (char c = ' '; c <= '~'; ++c) narrowest = std::min(narrowest, glyphs.width(std::string(1, c)));
    EXPECT_GT(narrowest * Platform::MessageBoxMaxLineLetters, Platform::MessageBoxTextWidth) << narrowest << " px";
    for (const char* none : {"\u200B", "\u200D", "\u2060", "\uFE0F", "\uFEFF", "\u034F"}) EXPECT_EQ(glyphs.width(none), 0) << none;
}

// The picture of a box with the program's glyphs: the title and each line of the text are a band
// of glyph pixels of their own in the body, above the button.
TEST(MessageBoxLetters, ABoxPictureCarriesItsTextsGlyphs)
{
    const Platform::MessageBoxGlyphs glyphs = App::MessageBoxGlyphs();
    const std::string text = std::string(CZandrelApp::NoStartSceneMessage) + "\n(StartSceneName \"TitleScen\")";
    const Platform::MessageBoxPicture box = Platform::PaintMessageBox("サンプルゲーム", text, glyphs);
    ASSERT_GT(box.width, 0);
    int bands = 0;
    bool inBand = false;
    for (int y = 0; y < box.button.y; ++y) {
        bool ink = false;
        for (int x = 0; x < box.width && !ink; ++x) {
            const std::uint32_t p = box.pixels[static_cast<std::size_t>(y) * box.width + x];
            ink = ((p >> 16) & 0xFF) < 0x80 && ((p >> 8) & 0xFF) < 0x80;
        }
        bands += ink && !inBand;
        inBand = ink;
    }
    EXPECT_EQ(bands, 3) << "the title, the message, the name";
}

}  // namespace
