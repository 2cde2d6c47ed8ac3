// Boards and the screen target drawn on the GL device and read back.

#include <cmath>
#include <cstring>

#include "support/DrawingFixture.h"
#include "drawing/Camera.h"
#include "drawing/Screen.h"

using namespace Platform::Graphics;
using Drawing::TextureBoard;

namespace {

// 64 x 36 keeps the 16:9 shape; 30 times it is 1920 x 1080, used in the full-HD test.
constexpr int kWidth = 64;
constexpr int kHeight = 36;

class GlDrawingTest : public DrawingTesting::DrawingFixture {
protected:
    // Start gets the gl flag; RecordedSceneTest clears it first to draw the same scene on the
    // recording device.
    void SetUp() override { Start(kWidth, kHeight, gl); }

    // One frame into the screen target as the scene manager draws it.
    template <class DrawScene>
    void DrawIntoScreen(DrawScene drawScene)
    {
        Device& device = *graphics->device;
        device.BeginScene();
        // From here on the boards draw into the screen texture with a camera for the game size;
        // EndRender and EndScene close the frame in the same nesting.
        ASSERT_TRUE(graphics->screen->BeginRender(&device));
        Drawing::Camera camera;
        camera.SetupScreen(kWidth, kHeight);
        camera.Apply(device);
        drawScene();
        graphics->screen->EndRender(&device);
        device.EndScene();
    }

    std::vector<std::uint32_t> Capture()
    {
        const TexturePtr capture = graphics->CaptureScreen(0);
        EXPECT_TRUE(capture);
        if (!capture) return {};
        // The capture's rows are copied one by one by its pitch into a tight array of kWidth
        // pixels per row.
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(&pixels[static_cast<std::size_t>(y) * kWidth], capture->Bits() + y * capture->Pitch(), kWidth * 4);
        return pixels;
    }

    // A sprite sheet of four 8 x 8 cells, a plain board turned by 90 degrees and an additive board.
    void SampleScene()
    {
        std::vector<std::uint32_t> sheet(32 * 8);
        const std::uint32_t cells[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF808080};
        // Column i % 32 divided by 8 gives the cell 0 to 3, so columns 16 to 23 hold cell 2, blue.
        for (int i = 0; i < 32 * 8; ++i) sheet[i] = cells[(i % 32) / 8];
        const std::string path = WritePng("sheet.png", 32, 8, 0, sheet);
        TextureBoard* sprite = boards->CreateBoardFromFile(8, 8, path);
        ASSERT_NE(sprite, nullptr);
        // Source x 16 selects cell 2, to be drawn over pixels 3 to 10 and 4 to 11.
        sprite->SetSourcePosition(16, 0);
        sprite->x = 3;
        sprite->y = 4;
        TextureBoard* turned = boards->CreateBoard(20, 10, 0);
        turned->x = 30;
        turned->y = 10;
        // 20 x 10 at (30, 10) turned a quarter turn about its centre (40, 15).
        turned->rotationZ = static_cast<float>(M_PI / 2);
        for (auto& c : turned->vertex->colors) c = 0xFFFFFFFF;
        TextureBoard* light = boards->CreateBoard(10, 10, 0);
        light->x = 50;
        light->y = 20;
        // Blend mode 1 is additive (destination blend One in the recorded test); alpha 128 halves
        // the 0x40 colour.
        light->blendMode = 1;
        light->vertex->alpha = 128;
        for (auto& c : light->vertex->colors) c = 0xFF404040;
        DrawIntoScreen([&] {
            sprite->Draw();
            turned->Draw();
            light->Draw();
        });
    }

    bool gl = true;
};

class RecordedSceneTest : public GlDrawingTest {
protected:
    void SetUp() override
    {
        // gl must be false before the base SetUp, which calls Start.
        gl = false;
        GlDrawingTest::SetUp();
    }
};

}  // namespace

TEST_F(GlDrawingTest, EmptySceneIsBlackAndBoardsLandOnTheirPixels)
{
    DrawIntoScreen([] {});
    // An empty frame captures as opaque black everywhere.
    for (std::uint32_t p : Capture()) ASSERT_EQ(p, 0xFF000000u);

    SampleScene();
    const auto pixels = Capture();
    auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * kWidth + x]; };
    // The sprite's cell 2, texel for pixel, nothing of its neighbours.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < 24; ++x)
            ASSERT_EQ(at(x, y), (x >= 3 && x < 11 && y >= 4 && y < 12) ? 0xFF0000FFu : 0xFF000000u) << x << "," << y;
    // 20 x 10 at (30, 10) turned about its centre (40, 15): now 10 x 20 from (35, 5).
    EXPECT_EQ(at(36, 6), 0xFFFFFFFFu);
    EXPECT_EQ(at(44, 24), 0xFFFFFFFFu);
    // The turned board covers x 35 to 44 and y 5 to 24, so 33, 46, y 4 and y 25 lie just outside
    // it.
    EXPECT_EQ(at(33, 15), 0xFF000000u);
    EXPECT_EQ(at(46, 15), 0xFF000000u);
    EXPECT_EQ(at(40, 4), 0xFF000000u);
    EXPECT_EQ(at(40, 25), 0xFF000000u);
    // Additive over black: the board's colour at its alpha, half of 0x40 in each channel.
    for (int shift : {0, 8, 16}) EXPECT_NEAR(static_cast<int>((at(55, 25) >> shift) & 0xFF), 0x20, 1) << shift;
}

TEST_F(GlDrawingTest, ScreenTargetScaledToAFullHdDisplay)
{
    DrawIntoScreen([&] {
        // The left half is red and the bottom 4 rows are blue on top of it.
        TextureBoard* left = boards->CreateBoard(kWidth / 2, kHeight, 0);
        for (auto& c : left->vertex->colors) c = 0xFFFF0000;
        left->Draw();
        TextureBoard* bottom = boards->CreateBoard(kWidth, 4, 0);
        bottom->y = kHeight - 4;
        for (auto& c : bottom->vertex->colors) c = 0xFF0000FF;
        bottom->Draw();
    });
    // The display as full screen would have it, drawn into a texture of its size.
    fullScreen = true;
    graphics->displayWidth = 1920;
    graphics->displayHeight = 1080;
    Device& device = *graphics->device;
    TexturePtr display;
    ASSERT_EQ(device.CreateTexture(1920, 1080, Format::X8R8G8B8, Usage::RenderTarget, &display), Result::Ok);
    ASSERT_EQ(device.SetRenderTarget(display), Result::Ok);
    // The display texture is cleared to green, so any part the screen leaves uncovered would show
    // green.
    device.Clear(0xFF00FF00);
    Drawing::Camera camera;
    camera.SetupScreen(1920, 1080);
    camera.Apply(device);
    graphics->screen->Draw(&device);
    Texture copy(1920, 1080, Format::A8R8G8B8, Usage::None, 1920 * 4);
    ASSERT_EQ(device.GetRenderTargetData(display, copy), Result::Ok);
    auto at = [&](int x, int y) { return reinterpret_cast<const std::uint32_t*>(copy.Bits() + y * copy.Pitch())[x]; };
    EXPECT_EQ(at(0, 0), 0xFFFF0000u);
    // At scale 30 the red half ends at x 959, so 900 is red and 1000 black.
    EXPECT_EQ(at(900, 500), 0xFFFF0000u);
    EXPECT_EQ(at(1000, 500), 0xFF000000u);
    EXPECT_EQ(at(1919, 0), 0xFF000000u);
    EXPECT_EQ(at(10, 1079), 0xFF0000FFu);   // scale 30: the last 4 rows are the last 120
    EXPECT_EQ(at(10, 990), 0xFF0000FFu);
    // Rows 960 to 1079 are the last 4 game rows, so row 930 is still red.
    EXPECT_EQ(at(10, 930), 0xFFFF0000u);
}

TEST_F(RecordedSceneTest, TheSameSceneLeavesItsDrawLogOnTheRecordingDevice)
{
    // Only the three quads of SampleScene are kept.
    Recording().draws.clear();
    SampleScene();
    const auto& draws = Recording().draws;
    ASSERT_EQ(draws.size(), 3u);
    for (const auto& d : draws) {
        EXPECT_EQ(d.target, graphics->screen->texture);
        EXPECT_EQ(d.viewport, (Viewport{0, 0, kWidth, kHeight, 0, 1}));
        EXPECT_EQ(d.projection, MatrixOrthoOffCenterLH(0, kWidth, kHeight, 0, 0, 1000));
    }
    // The board's scaling flattens z; x and y are a plain move to (3, 4).
    EXPECT_EQ(draws[0].world, MatrixMultiply(MatrixScaling(1, 1, 0), MatrixTranslation(3, 4, 0)));
    // Cell 2 starts 16 texels into the 32-wide sheet, so u is 16 / 32 = 0.5 at this vertex.
    EXPECT_FLOAT_EQ(draws[0].vertices[2].u, 0.5f);
    EXPECT_EQ(draws[0].colorSource, ColorSource::TextureTimesDiffuse);
    // The plain board has no texture, so only its diffuse colour is used.
    EXPECT_EQ(draws[1].colorSource, ColorSource::Diffuse);
    EXPECT_EQ(draws[1].vertices[0].diffuse, 0xFFFFFFFFu);
    EXPECT_EQ(draws[2].destinationBlend, BlendFactor::One);
    // Alpha 128 (0x80) goes into the top byte of the 0x404040 colour.
    EXPECT_EQ(draws[2].vertices[0].diffuse, 0x80404040u);
    const std::vector<std::string> frame = {"BeginScene", "EndScene", "SetRenderTarget texture", "Clear 00000000",
                                            "BeginScene", "DrawQuad",  "DrawQuad",                "DrawQuad",
                                            "EndScene",   "SetRenderTarget backbuffer", "BeginScene", "EndScene"};
    // The frame's last 12 calls: device.BeginScene, BeginRender's four calls, three quads,
    // EndRender's three calls and the closing EndScene.
    EXPECT_EQ(std::vector<std::string>(Recording().calls.end() - frame.size(), Recording().calls.end()), frame);
}
