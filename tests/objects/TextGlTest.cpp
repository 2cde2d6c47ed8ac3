// A message body revealing a Japanese page with ruby letter by letter on the GL device: the
// read-back screen shows each revealed letter's glyph blended at its board alpha, nothing of the
// letters not yet revealed, and the reading over its base once the typewriter reached it.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "support/GlDevice.h"
#include "support/ReferenceCanvas.h"
#include "debug/DebugManager.h"
#include "drawing/Camera.h"
#include "drawing/DirectXGraphics.h"
#include "drawing/Screen.h"
#include "drawing/TextureBoard.h"
#include "objects/DecorativeText.h"
#include "platform/graphics/Device.h"
#include "platform/system/Clock.h"
#include "variable/Preference.h"

namespace {

constexpr int W = 1024;
constexpr int H = 576;
constexpr std::uint32_t Background = 0xFF203050;

class TextOnGl : public ::testing::Test {
protected:
    void SetUp() override
    {
        debug = std::make_unique<Debug::DebugManager>();
        graphics = TestSupport::CreateGlGraphics(W, H);
        if (!graphics) GTEST_SKIP() << "no GL device";
        boards = std::make_unique<Drawing::TextureBoardManager>();
        preference = std::make_unique<Variable::Preference>();
        preference->messagespeed = 2;  // 100 ms a letter
        Platform::SetClockForTesting([this] { return now; });
    }

    void TearDown() override
    {
        Platform::SetClockForTesting(nullptr);
        preference.reset();
        boards.reset();
        TestSupport::ReleaseGlGraphics(graphics);
        debug.reset();
    }

    // One frame: the clock moves 16 ms, the body updates and is drawn into the screen target.
    void Frame(Objects::DecorativeText& body)
    {
        now += 16;
        body.Update();
        auto& device = *graphics->device;
        device.BeginScene();
        ASSERT_TRUE(graphics->screen->BeginRender(&device));
        device.Clear(Background);
        Drawing::Camera camera;
        camera.SetupScreen(W, H);
        camera.Apply(device);
        body.Draw();
        graphics->screen->EndRender(&device);
        device.EndScene();
    }

    // What the screen must show: the background, then every letter of the texts in drawing
    // order, each glyph blended at its board alpha (letters overlap by the negative spacing).
    void ExpectScreen(const std::vector<const Objects::Text*>& texts)
    {
        TestSupport::ReferenceCanvas canvas(W, H);
        canvas.Fill(Background);
        canvas.BlendLetters(texts);
        int left = W, top = H, right = 0, bottom = 0;
        for (const Objects::Text* text : texts) {
            for (const auto& letter : text->letters) {
                const int ox = static_cast<int>(text->x) + letter->x;
                const int oy = static_cast<int>(text->y) + letter->y;
                left = std::min(left, ox), top = std::min(top, oy);
                right = std::max(right, ox + letter->board->vertex->width);
                bottom = std::max(bottom, oy + letter->board->vertex->height);
            }
        }
        // Clearly lighter than the background.
        brightPixels = canvas.ExpectMatches(*capture, left - 4, top - 4, right + 4, bottom + 4,
                                            [](std::uint32_t p) { return ((p >> 16) & 0xFF) > 120; });
    }

    int brightPixels = 0;
    std::uint32_t now = 50000;
    std::unique_ptr<Debug::DebugManager> debug;
    std::unique_ptr<Drawing::DirectXGraphics> graphics;
    std::unique_ptr<Drawing::TextureBoardManager> boards;
    std::unique_ptr<Variable::Preference> preference;
    Platform::Graphics::TexturePtr capture;
};

TEST_F(TextOnGl, JapanesePageWithRubyRevealsLetterByLetter)
{
    Objects::DecorativeText body;
    body.Initialize();
    body.colorStack.push_back(0xFFFFFF);
    body.x = 120.0f;
    body.y = 400.0f;
    const std::uint32_t color = body.CurrentColor();
    for (const char* letter : {"今", "日", "の"}) body.AddLetter(letter, "メイリオ24", color, 1, 1, color, 0, 0x202040);
    body.fontKey = "メイリオ24";
    body.outlineColor = 0x202040;
    body.BeginRuby("てんき");
    body.GetLastRuby()->baseLetters = {"天", "気"};
    body.EndRuby();
    for (const char* letter : {"で", "す"}) body.AddLetter(letter, "メイリオ24", color, 1, 1, color, 0, 0x202040);
    ASSERT_EQ(body.letters.size(), 7u);
    const Objects::Ruby& ruby = *body.GetLastRuby();

    // About a quarter second: two letters revealed, the reading not yet.
    for (int i = 0; i < 14; ++i) Frame(body);
    ASSERT_EQ(body.revealedCount, 2);
    EXPECT_EQ(body.letters[2]->board->vertex->alpha, 0);
    EXPECT_EQ(ruby.readingText.revealedCount, 0);
    capture = graphics->CaptureScreen(0);
    ASSERT_TRUE(capture);
    ExpectScreen({&body, &ruby.readingText});
    const int early = brightPixels;
    EXPECT_GT(early, 20);

    // A second later the page and its reading are all shown.
    for (int i = 0; i < 70; ++i) Frame(body);
    ASSERT_TRUE(body.IsFullyShown());
    ASSERT_TRUE(ruby.readingText.IsFullyShown());
    capture = graphics->CaptureScreen(0);
    ExpectScreen({&body, &ruby.readingText});
    EXPECT_GT(brightPixels, 3 * early);
    // The reading sits above its base letters.
    EXPECT_LT(ruby.readingText.y, body.y);
    EXPECT_GT(ruby.readingText.x, body.x + body.letters[3]->x - 20);
}

// A whole page (more letters than the letters' first picture holds, so that it grows while they
// are added) shares one picture and is drawn in as many draws as a page of three letters; the
// screen shows every glyph where it belongs.
TEST_F(TextOnGl, APagesLettersShareOnePictureAndAreDrawnTogether)
{
    auto drawsFor = [&](Objects::DecorativeText& body, int letters) {
        static const char* const page[] = {"桜", "の", "花", "が", "咲", "い", "た", "頃", "、", "A", "y", "。"};
        body.Initialize();
        body.colorStack.push_back(0xFFFFFF);
        body.x = 40.0f;
        body.y = 300.0f;
        for (int i = 0; i < letters; ++i) {
            if (i > 0 && i % 28 == 0) body.AddLetter("<br>", "メイリオ24", 0xFFFFFF, 1, 1, 0xFFFFFF, 0, 0);
            body.AddLetter(page[i % 12], "メイリオ24", 0xFFFFFFFF, 1, 1, 0xFFFFFF, 0, 0x202040);
        }
        body.ShowAllLetters();
        const std::uint64_t before = graphics->device->DrawCalls();
        Frame(body);
        capture = graphics->CaptureScreen(0);
        return graphics->device->DrawCalls() - before;
    };
    Objects::DecorativeText few;
    const std::uint64_t fewDraws = drawsFor(few, 3);
    Objects::DecorativeText page;
    const std::uint64_t pageDraws = drawsFor(page, 76);
    ASSERT_EQ(page.letters.size(), 76u);
    for (const auto& letter : page.letters) EXPECT_EQ(letter->board->texture, page.letters[0]->board->texture);
    EXPECT_EQ(pageDraws, fewDraws);
    ASSERT_TRUE(capture);
    ExpectScreen({&page});
    EXPECT_GT(brightPixels, 76 * 20);
}

}  // namespace
