// The scene manager's draw pass on the recording device: the device reset while not ready, the
// frame through the screen target, the cursor last, and a lost device on present.

#include <gtest/gtest.h>

#include <algorithm>

#include "debug/DebugManager.h"
#include "log/Log.h"
#include "drawing/DirectXGraphics.h"
#include "drawing/Screen.h"
#include "drawing/TextureBoard.h"
#include "input/MouseDecorater.h"
#include "platform/graphics/RecordingDevice.h"
#include "scenes/Scene.h"
#include "scenes/SceneManager.h"

using namespace Platform::Graphics;

namespace {

// Renders one board per frame: it is made through the board manager's instance on the first Render
// and drawn again on each later frame, so every frame holds exactly one scene quad.
struct BoardScene : Scenes::Scene {
    void Render() override
    {
        if (board == nullptr) board = Drawing::TextureBoardManager::GetInstance()->CreateBoard(10, 10, 0);
        board->Draw();
    }
    Drawing::TextureBoard* board = nullptr;
};

class SceneDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The factory has to be set before the graphics object is built so that its device is a
        // RecordingDevice, which Device() relies on. TearDown sets it back to nullptr so later
        // tests do not inherit it.
        Drawing::DirectXGraphics::SetAdapterFactoryForTesting([] { return std::make_unique<RecordingAdapter>(); });
        graphics = std::make_unique<Drawing::DirectXGraphics>();
        ASSERT_TRUE(graphics->Initialize(1024, 576));
        // The preference reads the fixture's flag on each call, so a test can set fullScreen
        // before the next reset and have it take effect.
        graphics->fullScreenPreference = [this] { return fullScreen; };
        scenes = std::make_unique<Scenes::SceneManager>();
        // A device that graphics reports as not ready sets deviceReady to 0, and the next Draw
        // then resets the device instead of drawing a frame.
        graphics->onDeviceNotReady = [this] { scenes->deviceReady = 0; };
        boards = std::make_unique<Drawing::TextureBoardManager>();
        cursor = std::make_unique<Input::MouseDecorater>();
        // The scene is handed to the manager as its current scene. The fixture keeps only a
        // borrowed pointer and never deletes it.
        scene = new BoardScene();
        scenes->current = scene;
    }

    void TearDown() override
    {
        // The scene manager goes first and the graphics last, since scenes and boards draw through
        // the graphics. The factory is cleared after the device is gone.
        scenes.reset();
        cursor.reset();
        boards.reset();
        graphics.reset();
        Drawing::DirectXGraphics::SetAdapterFactoryForTesting(nullptr);
    }

    // The static_cast is only valid because SetUp's factory makes a RecordingAdapter.
    RecordingDevice& Device() { return *static_cast<RecordingDevice*>(graphics->device.get()); }

    // Collects the log so a test can read it through Lines() after Logging::Flush.
    Debug::DebugManager log;
    bool fullScreen = false;
    std::unique_ptr<Drawing::DirectXGraphics> graphics;
    std::unique_ptr<Scenes::SceneManager> scenes;
    std::unique_ptr<Drawing::TextureBoardManager> boards;
    std::unique_ptr<Input::MouseDecorater> cursor;
    BoardScene* scene = nullptr;
};

}  // namespace

TEST_F(SceneDrawTest, NotReadyResetsFirstThenFramesGoThroughTheScreenTarget)
{
    scenes->deviceReady = 0;
    // A not-ready manager draws nothing on this call: Draw returns 0, the device is reset once, no
    // quad is drawn, and deviceReady goes back to 1.
    EXPECT_EQ(scenes->Draw(), 0);
    EXPECT_EQ(scenes->deviceReady, 1);
    ASSERT_EQ(Device().resets.size(), 1u);
    EXPECT_TRUE(Device().draws.empty());

    // Giving the cursor an image adds a third quad, drawn after the screen quad.
    cursor->currentImage = boards->CreateBoard(4, 4, 0);
    // Clearing the calls lets the expected sequence cover the second frame alone.
    Device().calls.clear();
    EXPECT_EQ(scenes->Draw(), 1);
    // First an empty begin/end pass on the back buffer, then the scene drawn into the screen
    // texture after a transparent clear, then the screen and the cursor drawn onto the back
    // buffer, then Present.
    const std::vector<std::string> expected = {
        "Clear FF000000", "TestCooperativeLevel Ok", "BeginScene", "EndScene", "SetRenderTarget texture",
        "Clear 00000000", "BeginScene", "DrawQuad", "EndScene", "SetRenderTarget backbuffer", "BeginScene",
        "DrawQuad", "DrawQuad", "EndScene", "Present"};
    EXPECT_EQ(Device().calls, expected);
    const auto& draws = Device().draws;
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].target, graphics->screen->texture);  // the scene, into the screen target
    EXPECT_EQ(draws[0].cullMode, CullMode::CounterClockwise);
    EXPECT_EQ(draws[1].texture, graphics->screen->texture);  // the screen onto the back buffer
    EXPECT_EQ(draws[2].target, nullptr);                     // the cursor, last
    // The cursor board is 4 pixels wide and its corner lies half a pixel in, so 4 − 0.5 = 3.5.
    EXPECT_FLOAT_EQ(draws[2].vertices[1].x, 3.5f);
}

TEST_F(SceneDrawTest, ALostDeviceIsResetOnceItCanBe)
{
    scenes->deviceReady = 1;
    // A lost Present still counts as a drawn frame, so Draw returns 1, but deviceReady drops to 0.
    Device().presentResult = Result::DeviceLost;
    EXPECT_EQ(scenes->Draw(), 1);
    EXPECT_EQ(scenes->deviceReady, 0);

    Device().presentResult = Result::Ok;
    Device().cooperativeLevel = Result::DeviceLost;
    // While the cooperative level stays lost, no reset is tried and each frame returns 0.
    for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(scenes->Draw(), 0);
    EXPECT_EQ(scenes->deviceReady, 0);
    EXPECT_TRUE(Device().resets.empty());
    // The log is flushed first so the folded repeat count has been written before the lines are
    // read.
    Logging::Flush();
    const auto lines = log.Lines();
    // One line a frame, folded into one and its count.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "reset:D3DERR_DEVICELOST\n"), 1);
    // Three identical failures become the first line plus "repeated 2 times".
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "\u2026 repeated 2 times"), 1);

    Device().cooperativeLevel = Result::DeviceNotReset;
    // DeviceNotReset is the state in which the reset happens: deviceReady returns to 1, but this
    // call still draws nothing.
    EXPECT_EQ(scenes->Draw(), 0);
    EXPECT_EQ(scenes->deviceReady, 1);
    Device().cooperativeLevel = Result::Ok;
    Device().draws.clear();
    EXPECT_EQ(scenes->Draw(), 1);
    // The cursor has no image in this test, so only the scene quad and the screen quad are drawn.
    EXPECT_EQ(Device().draws.size(), 2u);

    Device().beginSceneResult = Result::InvalidCall;
    // A failed BeginScene fails the frame and marks the device not ready again.
    EXPECT_EQ(scenes->Draw(), 0);
    EXPECT_EQ(scenes->deviceReady, 0);
}

TEST_F(SceneDrawTest, FullScreenScalesTheScreenOntoTheDesktop)
{
    fullScreen = true;
    scenes->deviceReady = 0;
    scenes->Draw();
    ASSERT_EQ(Device().resets.size(), 1u);
    EXPECT_FALSE(Device().resets[0].windowed);
    // In full screen the display takes the desktop size the recording adapter reports, here 1920
    // wide.
    EXPECT_EQ(graphics->displayWidth, 1920);
    Device().draws.clear();
    scenes->Draw();
    ASSERT_EQ(Device().draws.size(), 2u);
    const auto& screenDraw = Device().draws[1];
    EXPECT_EQ(screenDraw.viewport, (Viewport{0, 0, 1920, 1080, 0, 1}));
    EXPECT_EQ(screenDraw.projection, MatrixOrthoOffCenterLH(0, 1920, 1080, 0, 0, 1000));
    // 1920 / 1024 = 1080 / 576 = 1.875, and the far corner sits half a pixel inside: 1920 − 0.5 =
    // 1919.5 and 1080 − 0.5 = 1079.5.
    EXPECT_FLOAT_EQ(screenDraw.vertices[1].x, 1919.5f);  // 1024 x 576 scaled by 1.875
    EXPECT_FLOAT_EQ(screenDraw.vertices[1].y, 1079.5f);

    // Deactivated in full screen: back to a window on the next frame.
    graphics->SetWindowedParameters();
    // SetWindowedParameters reaches the manager through the onDeviceNotReady hook installed in
    // SetUp.
    EXPECT_EQ(scenes->deviceReady, 0);
}
