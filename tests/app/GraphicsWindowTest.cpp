// The graphics device on the real window of an X server (xvfb-run, 24-bit screen): a frame goes
// through the screen target onto the window's back buffer, windowed and full screen.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <vector>

#include "app/MainFrame.h"
#include "drawing/Camera.h"
#include "drawing/DirectXGraphics.h"
#include "drawing/Screen.h"
#include "platform/window/SDLWindow.h"
#include "platform/window/ToolWindow.h"
#include "platform/window/Window.h"
#include "scenes/Scene.h"
#include "scenes/SceneManager.h"
#include "variable/Preference.h"

using namespace Platform::Graphics;

namespace {

// Draws an empty frame as the scene manager does, without presenting, and reads the back buffer.
std::vector<std::uint32_t> DrawAndReadBack(Drawing::DirectXGraphics& graphics, int width, int height)
{
    Device& device = *graphics.device;
    device.Clear(0xFF000000);
    device.BeginScene();
    graphics.screen->BeginRender(&device);
    graphics.screen->EndRender(&device);
    Drawing::Camera camera;
    camera.SetupScreen(width, height);
    camera.Apply(device);
    graphics.screen->Draw(&device);
    device.EndScene();
    Texture copy(width, height, Format::A8R8G8B8, Usage::None, width * 4);
    EXPECT_EQ(device.GetRenderTargetData(nullptr, copy), Result::Ok);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    std::memcpy(pixels.data(), copy.Bits(), pixels.size() * 4);
    return pixels;
}

// Pumps window events until the drawable has the size, for at most a bounded number of rounds.
bool WaitForDrawable(CMainFrame& frame, int width, int height)
{
    for (int round = 0; round < 200; ++round) {
        Platform::MainWindow::PumpMessages([&](const Platform::WindowMessage& m) { frame.Dispatch(m); });
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(Platform::Internal::MainSDLWindow(), &w, &h);
        if (w == width && h == height) return true;
        SDL_Delay(10);
    }
    return false;
}

TEST(GraphicsWindow, FramesReachTheWindowThroughTheScreenTargetWindowedAndFullScreen)
{
    CMainFrame frame;
    ASSERT_TRUE(frame.LoadFrame());
    frame.ShowWindow();
    Drawing::DirectXGraphics* graphics = Drawing::DirectXGraphics::GetInstance();
    ASSERT_NE(graphics, nullptr);
    ASSERT_NE(graphics->device, nullptr);
    Scenes::SceneManager* scenes = Scenes::SceneManager::GetInstance();
    ASSERT_NE(scenes, nullptr);
    // A screen with nothing on it: without any screen nothing would be drawn at all.
    scenes->current = new Scenes::Scene();

    // The first pass resets the device, the next draws and presents.
    EXPECT_EQ(scenes->deviceReady, 0);
    scenes->Draw();
    EXPECT_EQ(scenes->deviceReady, 1);
    EXPECT_TRUE(graphics->IsWindowed());
    EXPECT_EQ(scenes->Draw(), 1);
    ASSERT_TRUE(WaitForDrawable(frame, 1024, 576));
    auto pixels = DrawAndReadBack(*graphics, 1024, 576);
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 0xFFFFFFu) << "an empty scene shows white";
    EXPECT_EQ(pixels[575 * 1024 + 1023] & 0xFFFFFF, 0xFFFFFFu);

    // Full screen at the desktop's own mode (1280 x 800).
    Variable::Preference::GetInstance()->fullscreen = 1;
    scenes->deviceReady = 0;
    scenes->Draw();
    EXPECT_EQ(scenes->deviceReady, 1);
    EXPECT_FALSE(graphics->IsWindowed());
    EXPECT_EQ(graphics->displayWidth, 1280);
    EXPECT_EQ(graphics->displayHeight, 800);
    // Without a window manager nobody grants the window the desktop's size: it keeps the game's.
    // The picture and the pointer follow the size it really has, so the picture fills it.
    EXPECT_EQ(scenes->Draw(), 1);
    for (int round = 0; round < 3; ++round) {
        Platform::MainWindow::PumpMessages([&](const Platform::WindowMessage& m) { frame.Dispatch(m); });
        EXPECT_EQ(scenes->Draw(), 1);
    }
    EXPECT_EQ(graphics->displayWidth, 1024);
    EXPECT_EQ(graphics->displayHeight, 576);
    {
        const auto pixels = DrawAndReadBack(*graphics, 1024, 576);
        EXPECT_EQ(pixels[0] & 0xFFFFFF, 0xFFFFFFu) << "no bar: the picture starts at the window's top";
        EXPECT_EQ(pixels[575 * 1024 + 1023] & 0xFFFFFF, 0xFFFFFFu);
    }

    // And back to a window at the game size.
    Variable::Preference::GetInstance()->fullscreen = 0;
    scenes->deviceReady = 0;
    scenes->Draw();
    EXPECT_TRUE(graphics->IsWindowed());
    ASSERT_TRUE(WaitForDrawable(frame, 1024, 576));
    int w = 0, h = 0;
    ASSERT_TRUE(Platform::MainWindow::GetClientSize(w, h));
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 576);

    frame.DestroyWindow();
}

// The debug window beside the game: painting it never takes the game's GL context away, and it
// opens wholly on the desktop even where the game leaves no room right of it.
TEST(GraphicsWindow, AToolWindowBesideTheGameLeavesTheGamesPictureIntact)
{
    CMainFrame frame;
    ASSERT_TRUE(frame.LoadFrame());
    frame.ShowWindow();
    Drawing::DirectXGraphics* graphics = Drawing::DirectXGraphics::GetInstance();
    ASSERT_NE(graphics, nullptr);
    Scenes::SceneManager* scenes = Scenes::SceneManager::GetInstance();
    ASSERT_NE(scenes, nullptr);
    scenes->current = new Scenes::Scene();
    scenes->Draw();  // the first pass resets the device

    const int width = 433, height = 361;
    auto tool = Platform::ToolWindow::Open("tool", width, height);
    ASSERT_NE(tool, nullptr);
    const std::vector<std::uint32_t> picture(static_cast<std::size_t>(width) * height, 0xFF336699u);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_TRUE(tool->Present(picture.data(), width, height, width));
        EXPECT_EQ(scenes->Draw(), 1);
        ASSERT_TRUE(WaitForDrawable(frame, 1024, 576));
        const auto pixels = DrawAndReadBack(*graphics, 1024, 576);
        EXPECT_EQ(pixels[0] & 0xFFFFFF, 0xFFFFFFu) << "an empty scene shows white";
        EXPECT_EQ(pixels[575 * 1024 + 1023] & 0xFFFFFF, 0xFFFFFFu);
    }

    // The screen is 1280 x 800 and the game window sits in its middle.
    int x = -1, y = -1;
    ASSERT_TRUE(tool->GetPosition(x, y));
    EXPECT_GE(x, 0);
    EXPECT_GE(y, 0);
    EXPECT_LE(x + width, 1280);
    EXPECT_LE(y + height, 800);
    tool.reset();
    frame.DestroyWindow();
}

}  // namespace
