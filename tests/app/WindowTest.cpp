#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>

#include "app/ChildView.h"
#include "app/MainFrame.h"
#include "platform/window/SDLWindow.h"
#include "platform/window/Window.h"
#include "scenes/SceneManager.h"

namespace {

// The real window on an X server (run under xvfb-run with a 24-bit screen).
TEST(RealWindow, OpensCentredWithA1024x576ClientAreaAndIgnoresCloseWithoutAScene)
{
    CMainFrame frame;
    ASSERT_TRUE(frame.LoadFrame());
    frame.ShowWindow();
    ASSERT_EQ(Platform::MainWindow::VideoDriver(), "x11");

    SDL_Window* window = Platform::Internal::MainSDLWindow();
    ASSERT_NE(window, nullptr);
    Platform::MainWindow::PumpMessages([&](const Platform::WindowMessage& m) { frame.Dispatch(m); });

    int w = 0, h = 0;
    ASSERT_TRUE(Platform::MainWindow::GetClientSize(w, h));
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 576);
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    EXPECT_EQ(dw, 1024);
    EXPECT_EQ(dh, 576);

    const Uint32 flags = SDL_GetWindowFlags(window);
    EXPECT_TRUE(flags & SDL_WINDOW_OPENGL);
    EXPECT_FALSE(flags & SDL_WINDOW_RESIZABLE);
    EXPECT_TRUE(flags & SDL_WINDOW_SHOWN);

    SDL_Rect display{};
    ASSERT_EQ(SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &display), 0);
    int x = 0, y = 0;
    ASSERT_TRUE(Platform::MainWindow::GetPosition(x, y));
    EXPECT_EQ(x, display.x + (display.w - 1024) / 2);
    EXPECT_EQ(y, display.y + (display.h - 576) / 2);

    EXPECT_EQ(SDL_GetWindowTitle(window), std::string()) << "no settings file beside the test: empty caption";

    // The close box: a window-close event from the window system.
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = SDL_GetWindowID(window);
    ASSERT_EQ(SDL_PushEvent(&close), 1);
    bool sawClose = false;
    Platform::MainWindow::PumpMessages([&](const Platform::WindowMessage& m) {
        sawClose = sawClose || m.message == Platform::WM_CLOSE;
        frame.Dispatch(m);
    });
    EXPECT_TRUE(sawClose);
    EXPECT_TRUE(frame.IsWindow()) << "no current scene: a close request does nothing";
    EXPECT_EQ(Platform::Internal::MainSDLWindow(), window);

    // Allowed, the same request closes the window and shuts the engine down.
    frame.closeAllowed = 1;
    ASSERT_EQ(SDL_PushEvent(&close), 1);
    Platform::MainWindow::PumpMessages([&](const Platform::WindowMessage& m) { frame.Dispatch(m); });
    EXPECT_FALSE(frame.IsWindow());
    EXPECT_EQ(Platform::Internal::MainSDLWindow(), nullptr);
    EXPECT_EQ(Scenes::SceneManager::GetInstance(), nullptr);
}

}  // namespace
