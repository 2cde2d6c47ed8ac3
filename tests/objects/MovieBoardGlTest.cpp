// The sample game's movies on a movie board in the object manager, drawn on the GL device and
// read back at known movie times on a fixed clock: the logo played once, the opening looping.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>

#include "support/GlDevice.h"
#include "support/TestMovies.h"
#include "debug/DebugManager.h"
#include "drawing/Camera.h"
#include "drawing/DirectXGraphics.h"
#include "drawing/Screen.h"
#include "drawing/TextureBoard.h"
#include "io/FileManager.h"
#include "objects/MovieBoard.h"
#include "objects/ObjectManager.h"
#include "platform/system/Clock.h"
#include "setting/SettingManager.h"

namespace {

// Half the movies' own 1024 x 576: the board stretches (here shrinks) them to the window.
constexpr int W = 512;
constexpr int H = 288;
const std::string Game = std::string(ZANDREL_BINARY_DIR) + "/game";

std::atomic<std::uint32_t> now{0};

struct Rgb {
    int r, g, b;
};

bool Near(std::uint32_t pixel, Rgb c, int tolerance)
{
    return std::abs(int((pixel >> 16) & 0xFF) - c.r) <= tolerance && std::abs(int((pixel >> 8) & 0xFF) - c.g) <= tolerance &&
           std::abs(int(pixel & 0xFF) - c.b) <= tolerance;
}

class MovieBoardOnGl : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::ifstream(Game + "/Resource/Movie/HXR_OP.dat")) GTEST_SKIP() << "no sample movies";
        now = 1000;
        Platform::SetClockForTesting([] { return now.load(); });
        debug = std::make_unique<Debug::DebugManager>();
        files = std::make_unique<IO::FileManager>(
            IO::FileManager::Locations{Game + "/System/zandrel", Game + "/user", Game + "/tmp"});
        settings = std::make_unique<Setting::SettingManager>();
        settings->system.window.size.width = W;
        settings->system.window.size.height = H;
        graphics = TestSupport::CreateGlGraphics(W, H);
        if (!graphics) GTEST_SKIP() << "no GL device";
        boards = std::make_unique<Drawing::TextureBoardManager>();
        manager = std::make_unique<Objects::ObjectManager>();
    }
    void TearDown() override
    {
        manager.reset();  // finalises and deletes the movie board
        boards.reset();
        TestSupport::ReleaseGlGraphics(graphics);
        settings.reset();
        files.reset();
        debug.reset();
        Platform::SetClockForTesting({});
    }

    // Placed as a script places a movie background: opened, given its loop flag and run.
    Objects::MovieBoard* Place(const std::string& name, int loop)
    {
        auto* movie = new Objects::MovieBoard();
        movie->Open(files->GetPath(IO::FileManager::Movie) + name);
        if (movie->board == nullptr) {
            delete movie;
            return nullptr;
        }
        movie->name = name;
        movie->loop = loop;
        movie->renderer.mediaControl->Run();
        manager->AddObject(movie, 0);
        return movie;
    }

    // One frame of the scene: update, then draw every layer into the screen target.
    std::vector<std::uint32_t> Frame()
    {
        manager->Update();
        auto& device = *graphics->device;
        device.BeginScene();
        EXPECT_TRUE(graphics->screen->BeginRender(&device));
        Drawing::Camera camera;
        camera.SetupScreen(W, H);
        camera.Apply(device);
        manager->Draw();
        graphics->screen->EndRender(&device);
        device.EndScene();
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(W) * H);
        const auto capture = graphics->CaptureScreen(0);
        if (!capture) return pixels;
        for (int y = 0; y < H; ++y)
            std::memcpy(&pixels[static_cast<std::size_t>(y) * W], capture->Bits() + y * capture->Pitch(), W * 4);
        return pixels;
    }

    // Sets the clock to the movie's picture `frame` (at 30 a second, from `start`) and waits until
    // the screen shows what `expected` wants.
    bool ShowsAt(std::uint32_t start, int frame, const std::function<bool(const std::vector<std::uint32_t>&)>& expected)
    {
        now = start + std::uint32_t(std::ceil(frame * 1000.0 / 30));
        return TestSupport::WaitUntil([&] { return expected(Frame()); });
    }

    static std::uint32_t At(const std::vector<std::uint32_t>& p, int x, int y) { return p[static_cast<std::size_t>(y) * W + x]; }

    std::unique_ptr<Debug::DebugManager> debug;
    std::unique_ptr<IO::FileManager> files;
    std::unique_ptr<Setting::SettingManager> settings;
    std::unique_ptr<Drawing::DirectXGraphics> graphics;
    std::unique_ptr<Drawing::TextureBoardManager> boards;
    std::unique_ptr<Objects::ObjectManager> manager;
};

constexpr Rgb LogoGround{12, 16, 36};
constexpr Rgb Gold{236, 196, 92};
constexpr Rgb White{250, 248, 240};

TEST_F(MovieBoardOnGl, LogoPlaysOnceAndEnds)
{
    Objects::MovieBoard* logo = Place("Vornak_logo", 0);
    ASSERT_NE(logo, nullptr);
    logo->x = 200;  // the object's place does not move the movie
    // First picture: the dark ground, the ring's hole at the centre, the ring around it.
    EXPECT_TRUE(ShowsAt(1000, 0, [&](const auto& p) {
        return Near(At(p, 10, 10), LogoGround, 10) && Near(At(p, W / 2, H / 2), LogoGround, 10) &&
               Near(At(p, W / 2 + 17, H / 2), Gold, 40);
    }));
    // Two seconds in: the white disc fills the centre.
    EXPECT_TRUE(ShowsAt(1000, 60, [&](const auto& p) {
        return Near(At(p, W / 2, H / 2), White, 12) && Near(At(p, 10, 10), LogoGround, 10);
    }));
    // Played once: it ends after three seconds and stays ended through further updates.
    now = 1000 + 3500;
    ASSERT_TRUE(TestSupport::WaitUntil([&] { return logo->renderer.writerFilter->EndOfStreamDelivered(); }));
    Frame();
    EXPECT_TRUE(logo->renderer.writerFilter->EndOfStreamDelivered());
}

constexpr Rgb Black{0, 0, 0};
constexpr Rgb Hill{20, 18, 40};
constexpr Rgb Sky{146, 95, 106};  // the evening sky at 420 of 576 rows

TEST_F(MovieBoardOnGl, OpeningLoopsAsABackground)
{
    Objects::MovieBoard* opening = Place("HXR_OP", 1);
    ASSERT_NE(opening, nullptr);
    // It fades in from black.
    EXPECT_TRUE(ShowsAt(1000, 0, [&](const auto& p) {
        return Near(At(p, W / 2, H / 2), Black, 6) && Near(At(p, 5, H - 3), Black, 6);
    }));
    EXPECT_TRUE(ShowsAt(1000, 60, [&](const auto& p) {
        return Near(At(p, W / 2, 210), Sky, 12) && Near(At(p, 5, H - 3), Hill, 10);
    }));
    // At its end the next update starts it again: black once more, and the sky two seconds later.
    now = 1000 + 6200;
    ASSERT_TRUE(TestSupport::WaitUntil([&] {
        return opening->renderer.mediaPosition->GetStopTime() <= opening->renderer.mediaPosition->GetCurrentPosition();
    }));
    const std::uint32_t restart = now;
    EXPECT_TRUE(TestSupport::WaitUntil([&] { return Near(At(Frame(), W / 2, H / 2), Black, 6); }));
    EXPECT_LT(opening->renderer.mediaPosition->GetCurrentPosition(), 0.1);
    EXPECT_TRUE(ShowsAt(restart, 60, [&](const auto& p) { return Near(At(p, W / 2, 210), Sky, 12); }));
    EXPECT_FALSE(opening->renderer.writerFilter->EndOfStreamDelivered());
}

}  // namespace
