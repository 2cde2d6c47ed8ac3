// The sample game's logo movie played into a board over the writer's texture, drawn on the GL
// device and read back at known movie times.

#include <atomic>
#include <cmath>
#include <cstring>

#include "support/TestMovies.h"
#include "support/DrawingFixture.h"
#include "drawing/Camera.h"
#include "drawing/MovieRenderer.h"
#include "drawing/Screen.h"
#include "platform/system/Clock.h"

namespace {

constexpr int kWidth = 512;
constexpr int kHeight = 288;

std::atomic<std::uint32_t> now{0};

class MovieOnGlTest : public DrawingTesting::DrawingFixture {
protected:
    void SetUp() override
    {
        now = 1000;
        Platform::SetClockForTesting([] { return now.load(); });
        Start(kWidth, kHeight, true);
    }
    void TearDown() override
    {
        renderer.Close();
        if (board) boards->ReleaseBoard(board);
        DrawingFixture::TearDown();
        Platform::SetClockForTesting({});
    }

    // One frame as an owner draws its movie: the board under the movie's lock.
    std::vector<std::uint32_t> DrawFrame()
    {
        Platform::Graphics::Device& device = *graphics->device;
        device.BeginScene();
        EXPECT_TRUE(graphics->screen->BeginRender(&device));
        Drawing::Camera camera;
        camera.SetupScreen(kWidth, kHeight);
        camera.Apply(device);
        {
            std::lock_guard owner(lock);
            board->Draw();
        }
        graphics->screen->EndRender(&device);
        device.EndScene();
        const auto capture = graphics->CaptureScreen(0);
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
        if (!capture) return pixels;
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(&pixels[static_cast<std::size_t>(y) * kWidth], capture->Bits() + y * capture->Pitch(), kWidth * 4);
        return pixels;
    }

    MovieLock lock;
    Drawing::MovieRenderer renderer;
    Drawing::TextureBoard* board = nullptr;
};

bool Near(std::uint32_t pixel, int r, int g, int b, int tolerance)
{
    return std::abs(int((pixel >> 16) & 0xFF) - r) <= tolerance && std::abs(int((pixel >> 8) & 0xFF) - g) <= tolerance &&
           std::abs(int(pixel & 0xFF) - b) <= tolerance;
}

TEST_F(MovieOnGlTest, LogoMovieShowsItsPicturesAtTheirTimes)
{
    const std::string path = std::string(ZANDREL_BINARY_DIR) + "/game/Resource/Movie/Vornak_logo.dat";
    renderer.lock = &lock;
    ASSERT_TRUE(renderer.Open(graphics->device.get(), path));
    ASSERT_EQ(renderer.videoWidth, 1024);
    ASSERT_EQ(renderer.videoHeight, 576);
    // Stretched over the whole window whatever the movie's own size.
    board = boards->CreateBoardFromD3DTexture(kWidth, kHeight, kWidth, kHeight, renderer.writerFilter->texture);
    ASSERT_NE(board, nullptr);
    renderer.mediaControl->Run();

    auto at = [](const std::vector<std::uint32_t>& p, int x, int y) { return p[static_cast<std::size_t>(y) * kWidth + x]; };
    auto shownAt = [&](int frame, auto check) {
        now = 1000 + std::uint32_t(std::ceil(frame * 1000.0 / 30));
        return TestSupport::WaitUntil([&] { return check(DrawFrame()); });
    };
    // First picture: the dark ground, the ring's hole at the centre.
    EXPECT_TRUE(shownAt(0, [&](const auto& p) {
        return Near(at(p, 10, 10), 12, 16, 36, 10) && Near(at(p, kWidth / 2, kHeight / 2), 12, 16, 36, 10) &&
               Near(at(p, kWidth / 2 + 33 / 2, kHeight / 2), 236, 196, 92, 40);
    }));
    // Two seconds in: the white disc fills the centre.
    EXPECT_TRUE(shownAt(60, [&](const auto& p) {
        return Near(at(p, kWidth / 2, kHeight / 2), 250, 248, 240, 12) && Near(at(p, 10, 10), 12, 16, 36, 10);
    }));
    ASSERT_TRUE(TestSupport::WaitUntil([&] {
        now += 100;
        return renderer.writerFilter->EndOfStreamDelivered();
    }));
}

}  // namespace
