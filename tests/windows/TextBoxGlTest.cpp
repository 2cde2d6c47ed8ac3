// The sample game's message window over its stage on the GL device: the window slides open, then
// types a Japanese page with ruby letter by letter. The read-back screen shows the room, the
// window frame blended over it and each revealed glyph at its board alpha, nothing of the page
// while the window moves, and the reading over its base once the typewriter reached it.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "support/GlDevice.h"
#include "support/ReferenceCanvas.h"
#include "debug/DebugManager.h"
#include "drawing/Camera.h"
#include "drawing/DirectXGraphics.h"
#include "drawing/Screen.h"
#include "drawing/TextureBoard.h"
#include "drawing/Vertex.h"
#include "io/FileManager.h"
#include "objects/BoardObject.h"
#include "windows/TextBox.h"
#include "platform/graphics/Device.h"
#include "platform/image/Png.h"
#include "platform/system/Clock.h"
#include "windows/StoryView.h"
#include "io/SettingsFile.h"
#include "setting/SettingManager.h"
#include "variable/Preference.h"

namespace {

constexpr int W = 1024;
constexpr int H = 576;
const std::string Game = std::string(ZANDREL_BINARY_DIR) + "/game";
// The window frame picture stands at this height in the window layout.
constexpr int FrameTop = 416;
// Right of this the window's buttons begin; the comparison stays left of them.
constexpr int ButtonsLeft = 376;

class MessageWindowOnGl : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::ifstream(Game + "/Resource/Layout/TextBoxIcon.qvlay")) GTEST_SKIP() << "no sample game";
        debug = std::make_unique<Debug::DebugManager>();
        files = std::make_unique<IO::FileManager>(
            IO::FileManager::Locations{Game + "/System/zandrel", Game + "/user", Game + "/tmp"});
        settings = std::make_unique<Setting::SettingManager>();
        ASSERT_TRUE(IO::LoadSettings(*settings));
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
        window.reset();
        room.reset();
        preference.reset();
        boards.reset();
        TestSupport::ReleaseGlGraphics(graphics);
        settings.reset();
        files.reset();
        debug.reset();
    }

    void Frame()
    {
        now += 16;
        room->Update();
        window->Update();
        auto& device = *graphics->device;
        device.BeginScene();
        ASSERT_TRUE(graphics->screen->BeginRender(&device));
        device.Clear(0xFF000000);
        Drawing::Camera camera;
        camera.SetupScreen(W, H);
        camera.Apply(device);
        room->Draw();
        window->Draw();
        graphics->screen->EndRender(&device);
        device.EndScene();
    }

    // The room, the window frame over it at the window's alpha, then every letter of the texts
    // in drawing order at its board alpha; compared over the letters' box left of the buttons.
    void ExpectScreen(const std::vector<const Objects::Text*>& texts)
    {
        const int windowY = static_cast<int>(window->y);
        TestSupport::ReferenceCanvas canvas(W, H);
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                canvas.Set(x, y, roomPicture.pixels[static_cast<std::size_t>(y) * W + x]);
                const int fy = y - FrameTop - windowY;
                if (fy >= 0 && fy < 160) canvas.Blend(x, y, framePicture.pixels[static_cast<std::size_t>(fy) * W + x], 255);
            }
        }
        // The page's box (its body and readings), whether or not they are drawn.
        int left = W, top = H, right = 0, bottom = 0;
        std::vector<const Objects::Text*> page = {&window->body};
        for (const auto& ruby : window->body.rubies) page.push_back(&ruby->readingText);
        for (const Objects::Text* text : page) {
            for (const auto& letter : text->letters) {
                const int ox = static_cast<int>(text->x) + letter->x;
                const int oy = static_cast<int>(text->y) + letter->y + windowY;
                left = std::min(left, ox), top = std::min(top, oy);
                right = std::max(right, ox + letter->board->vertex->width);
                bottom = std::max(bottom, oy + letter->board->vertex->height);
            }
        }
        canvas.BlendLetters(texts, windowY);
        // Lighter than the frame.
        brightPixels = canvas.ExpectMatches(*capture, left - 4, top - 4, std::min(right + 4, ButtonsLeft), bottom + 4,
            [](std::uint32_t p) { return ((p >> 16) & 0xFF) > 120 && ((p >> 8) & 0xFF) > 120; });
    }

    void AddLetters(std::initializer_list<const char*> letters)
    {
        Objects::DecorativeText& body = window->body;
        const std::uint32_t color = body.CurrentColor();
        for (const char* letter : letters) {
            body.AddLetter(letter, body.fontKey, color, 1, 1, color, body.shadowColor, body.outlineColor);
        }
    }

    int brightPixels = 0;
    std::uint32_t now = 80000;
    std::unique_ptr<Debug::DebugManager> debug;
    std::unique_ptr<IO::FileManager> files;
    std::unique_ptr<Setting::SettingManager> settings;
    std::unique_ptr<Drawing::DirectXGraphics> graphics;
    std::unique_ptr<Drawing::TextureBoardManager> boards;
    std::unique_ptr<Variable::Preference> preference;
    std::unique_ptr<Objects::Background> room;
    std::unique_ptr<Objects::TextBox> window;
    Scenario::ConductorView conductor;
    Platform::Image::Picture roomPicture;
    Platform::Image::Picture framePicture;
    Platform::Graphics::TexturePtr capture;
};

TEST_F(MessageWindowOnGl, SampleWindowSlidesOpenAndRevealsAJapanesePageWithRuby)
{
    room = std::make_unique<Objects::Background>();
    room->imageFile = "Background\\room.png";
    room->source = {0, 0, W, H};
    room->alpha = 255;
    room->Initialize();
    roomPicture = TestSupport::ReadSamplePicture("Texture/Background/room.png");
    framePicture = TestSupport::ReadSamplePicture("Texture/UI/window_frames.png");
    ASSERT_EQ(roomPicture.width, W);

    const Setting::TextBoxSetting::TextBox* entry = settings->textBox.FindFirst("dialogue");
    ASSERT_NE(entry, nullptr);
    window = std::make_unique<Objects::TextBox>();
    window->name = "dialogue";
    window->isSlide = entry->isSlide;
    window->conductor = &conductor;
    window->Initialize(entry->object, entry->iconFile);
    ASSERT_FALSE(window->windowLayout.children.empty());
    ASSERT_FALSE(window->iconLayout.children.empty());

    // The page as the scenario's letter and ruby commands build it.
    AddLetters({"今", "日", "の"});
    window->body.BeginRuby("てんき");
    window->body.GetLastRuby()->baseLetters = {"天", "気"};
    window->body.EndRuby();
    AddLetters({"で", "す"});
    ASSERT_EQ(window->body.letters.size(), 7u);
    const Objects::Ruby& ruby = *window->body.GetLastRuby();

    // Half way through the slide: the frame is lower and no letter is drawn yet.
    window->SetOpenState(Objects::TextBoxOpening);
    for (int i = 0; i < 8; ++i) Frame();
    ASSERT_EQ(window->openState, Objects::TextBoxOpening);
    ASSERT_GT(window->y, 0.0f);
    EXPECT_EQ(window->body.revealedCount, 0);
    capture = graphics->CaptureScreen(0);
    ASSERT_TRUE(capture);
    ExpectScreen({});
    for (int i = 0; i < 8; ++i) Frame();
    ASSERT_EQ(window->openState, Objects::TextBoxOpen);
    ASSERT_EQ(window->y, 0.0f);

    // The typewriter starts: about a quarter second later two letters, no reading.
    window->body.revealClock = now;
    for (int i = 0; i < 14; ++i) Frame();
    ASSERT_EQ(window->body.revealedCount, 2);
    EXPECT_EQ(ruby.readingText.revealedCount, 0);
    EXPECT_EQ(window->iconLayout.visible, 0);
    capture = graphics->CaptureScreen(0);
    ExpectScreen({&window->body, &ruby.readingText});
    const int early = brightPixels;
    EXPECT_GT(early, 20);

    // A second later the page and its reading are shown and the click-wait icon is up.
    for (int i = 0; i < 70; ++i) Frame();
    ASSERT_TRUE(window->body.IsFullyShown());
    ASSERT_TRUE(ruby.readingText.IsFullyShown());
    EXPECT_EQ(window->iconLayout.visible, 1);
    capture = graphics->CaptureScreen(0);
    ExpectScreen({&window->body, &ruby.readingText});
    EXPECT_GT(brightPixels, 3 * early);
    EXPECT_LT(ruby.readingText.y, window->body.y);
}

}  // namespace
