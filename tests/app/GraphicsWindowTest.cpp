// The graphics device on the real window of an X server (xvfb-run, 24-bit screen): a frame goes
// through the screen target onto the window's back buffer, windowed and full screen; a window of
// the settings' size opens centred and is drawn whole.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/ChildView.h"
#include "app/MainFrame.h"
#include "drawing/Camera.h"
#include "drawing/DirectXGraphics.h"
#include "drawing/Screen.h"
#include "drawing/TextureBoard.h"
#include "drawing/Vertex.h"
#include "platform/window/SDLWindow.h"
#include "platform/window/ToolWindow.h"
#include "platform/window/Window.h"
#include "scenes/Scene.h"
#include "scenes/SceneManager.h"
#include "setting/SettingManager.h"
#include "support/TempFolder.h"
#include "variable/Preference.h"

using namespace Platform::Graphics;

namespace {

// What the sample's screens are: content of 1024 x 576, here one colour.
constexpr std::uint32_t ContentColor = 0xFF3366CC;
constexpr int ContentWidth = 1024, ContentHeight = 576;

class ContentScene : public Scenes::Scene {
public:
    ContentScene()
    {
        board_ = Drawing::TextureBoardManager::GetInstance()->CreateBoard(ContentWidth, ContentHeight, 0);
        for (auto& c : board_->vertex->colors) c = ContentColor;
    }
    ~ContentScene() override
    {
        if (auto* boards = Drawing::TextureBoardManager::GetInstance()) boards->ReleaseBoard(board_);
    }
    void Render() override { board_->Draw(); }

private:
    Drawing::TextureBoard* board_ = nullptr;
};

// Draws the current screen's frame as the scene manager does, without presenting, and reads the
// back buffer (the size of the window's client area).
std::vector<std::uint32_t> DrawAndReadBack(Drawing::DirectXGraphics& graphics, int width, int height)
{
    Device& device = *graphics.device;
    device.Clear(0xFF000000);
    device.BeginScene();
    graphics.screen->BeginRender(&device);
    Drawing::Camera game;
    game.SetupScreen(graphics.gameWidth, graphics.gameHeight);
    game.Apply(device);
    Scenes::SceneManager::GetInstance()->current->Render();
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
    // Without any screen nothing would be drawn at all.
    scenes->current = new ContentScene();

    // The first pass resets the device, the next draws and presents.
    EXPECT_EQ(scenes->deviceReady, 0);
    scenes->Draw();
    EXPECT_EQ(scenes->deviceReady, 1);
    EXPECT_TRUE(graphics->IsWindowed());
    EXPECT_EQ(scenes->Draw(), 1);
    ASSERT_TRUE(WaitForDrawable(frame, 1024, 576));
    auto pixels = DrawAndReadBack(*graphics, 1024, 576);
    EXPECT_EQ(pixels[0] | 0xFF000000u, ContentColor);
    EXPECT_EQ(pixels[575 * 1024 + 1023] | 0xFF000000u, ContentColor);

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
        EXPECT_EQ(pixels[0] | 0xFF000000u, ContentColor) << "no bar: the picture starts at the window's top";
        EXPECT_EQ(pixels[575 * 1024 + 1023] | 0xFF000000u, ContentColor);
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
    scenes->current = new ContentScene();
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
        EXPECT_EQ(pixels[0] | 0xFF000000u, ContentColor);
        EXPECT_EQ(pixels[575 * 1024 + 1023] | 0xFF000000u, ContentColor);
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

// A game size other than the content's: the window opens centred at that size, the picture
// covers its whole client area, and what the content does not cover is black.
TEST(GraphicsWindow, TheSettingsSizeOpensCentredAndIsDrawnWholeBlackWhereNoContentIs)
{
    for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{800, 450}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        TestSupport::TempFolder root;
        std::filesystem::create_directories(root.Path() / "System");
        {
            Setting::Settings settings;
            settings.system.window.size = {width, height};
            std::ofstream out(root.Path() / "System" / "Preference.xml", std::ios::binary);
            Setting::WriteSettings(settings, out);
        }
        CChildView::StartOptions start;
        start.locations = IO::FileManager::Locations{(root.Path() / "System" / "zandrel").string(),
                                                     (root.Path() / "user").string(), root.Path().string()};
        CChildView::SetStartOptionsForTesting(start);
        CMainFrame frame;
        ASSERT_TRUE(frame.LoadFrame());
        frame.ShowWindow();
        Drawing::DirectXGraphics* graphics = Drawing::DirectXGraphics::GetInstance();
        ASSERT_NE(graphics, nullptr);
        EXPECT_EQ(graphics->gameWidth, width);

        // Centred at its own size on the screen (1280 x 800).
        SDL_Window* window = Platform::Internal::MainSDLWindow();
        SDL_Rect display{};
        ASSERT_EQ(SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &display), 0);
        int x = 0, y = 0, w = 0, h = 0;
        ASSERT_TRUE(Platform::MainWindow::GetPosition(x, y));
        ASSERT_TRUE(Platform::MainWindow::GetClientSize(w, h));
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, height);
        EXPECT_EQ(x, display.x + (display.w - width) / 2);
        EXPECT_EQ(y, display.y + (display.h - height) / 2);

        Scenes::SceneManager* scenes = Scenes::SceneManager::GetInstance();
        ASSERT_NE(scenes, nullptr);
        scenes->current = new ContentScene();
        scenes->Draw();  // the first pass resets the device
        ASSERT_EQ(scenes->deviceReady, 1);
        EXPECT_EQ(scenes->Draw(), 1);
        ASSERT_TRUE(WaitForDrawable(frame, width, height));
        const auto pixels = DrawAndReadBack(*graphics, width, height);
        auto at = [&](int px, int py) { return pixels[static_cast<std::size_t>(py) * width + px] | 0xFF000000u; };
        const int coveredRight = std::min(width, ContentWidth) - 1, coveredBottom = std::min(height, ContentHeight) - 1;
        EXPECT_EQ(at(0, 0), ContentColor);
        EXPECT_EQ(at(coveredRight, coveredBottom), ContentColor) << "the content reaches as far as it goes";
        if (width > ContentWidth) {
            EXPECT_EQ(at(ContentWidth, 0), 0xFF000000u) << "right of the content";
            EXPECT_EQ(at(width - 1, height - 1), 0xFF000000u);
        }
        if (height > ContentHeight) {
            EXPECT_EQ(at(0, height - 1), 0xFF000000u) << "below the content";
        }
        frame.DestroyWindow();
        CChildView::SetStartOptionsForTesting({});
    }
}

}  // namespace
