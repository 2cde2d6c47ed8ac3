#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <memory>

#include "app/ChildView.h"
#include "app/MainFrame.h"
#include "platform/window/SDLWindow.h"
#include "platform/window/ToolWindow.h"
#include "platform/window/Window.h"
#include "scenes/SceneManager.h"
#include "support/ScopedVariable.h"

// Last: Xlib's names (Window, None, Status) stand in the way of everything else.
#include <X11/Xlib.h>

namespace {

// The real window on an X server (run under xvfb-run with a 24-bit screen).
TEST(RealWindow, OpensCentredWithA1024x576ClientAreaAndClosesWithoutAScene)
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
    // No current scene to ask: nothing else could ever close the window, so the close box does.
    EXPECT_FALSE(frame.IsWindow());
    EXPECT_EQ(Platform::Internal::MainSDLWindow(), nullptr);
    EXPECT_EQ(Scenes::SceneManager::GetInstance(), nullptr);
}

// The debug window's plain window: beside the game window, showing the picture it is given, its
// events kept from the game and its close only hiding it.
TEST(RealWindow, ToolWindowSitsBesideTheGameAndKeepsItsEventsToItself)
{
    CMainFrame frame;
    ASSERT_TRUE(frame.LoadFrame());
    frame.ShowWindow();
    SDL_Window* window = Platform::Internal::MainSDLWindow();
    ASSERT_NE(window, nullptr);

    auto tool = Platform::ToolWindow::Open("tool", 120, 80);
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(tool->Visible());
    EXPECT_FALSE(SDL_GetWindowFlags(SDL_GetWindowFromID(tool->Id())) & SDL_WINDOW_OPENGL);
    std::vector<std::uint32_t> pixels(120 * 80, 0xFF204060);
    pixels[5 * 120 + 7] = 0xFFFFFFFF;
    ASSERT_TRUE(tool->Present(pixels.data(), 120, 80, 120));
    SDL_Surface* surface = SDL_GetWindowSurface(SDL_GetWindowFromID(tool->Id()));
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->format->BytesPerPixel, 4);
    auto at = [&](int x, int y) {
        const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
        std::uint32_t p = 0;
        std::memcpy(&p, row + x * 4, 4);
        Uint8 r = 0, g = 0, b = 0;
        SDL_GetRGB(p, surface->format, &r, &g, &b);
        return (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
    };
    EXPECT_EQ(at(7, 5), 0xFFFFFFu);
    EXPECT_EQ(at(8, 5), 0x204060u);

    int mainX = 0, mainY = 0, mainW = 0, mainH = 0, toolX = 0, toolY = 0;
    SDL_GetWindowPosition(window, &mainX, &mainY);
    SDL_GetWindowSize(window, &mainW, &mainH);
    ASSERT_TRUE(tool->GetPosition(toolX, toolY));
    EXPECT_GE(toolX, mainX + mainW) << "right of the game window";
    EXPECT_LE(toolX, mainX + mainW + 16);

    // Key, text, mouse and close events of the tool window never become game messages.
    std::vector<std::uint32_t> seen;
    auto dispatch = [&](const Platform::WindowMessage& m) {
        seen.push_back(m.message);
        frame.Dispatch(m);
    };
    Platform::MainWindow::PumpMessages(dispatch);
    seen.clear();
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = tool->Id();
    key.key.keysym.sym = SDLK_a;
    key.key.keysym.scancode = SDL_SCANCODE_A;
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = tool->Id();
    std::strcpy(text.text.text, "a");
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.windowID = tool->Id();
    click.button.button = SDL_BUTTON_LEFT;
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.windowID = tool->Id();
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    for (SDL_Event* e : {&key, &text, &click, &close}) ASSERT_EQ(SDL_PushEvent(e), 1);
    Platform::MainWindow::PumpMessages(dispatch);
    for (std::uint32_t m : {Platform::WM_KEYDOWN, Platform::WM_CHAR, Platform::WM_CLOSE})
        EXPECT_EQ(std::count(seen.begin(), seen.end(), m), 0) << std::hex << m;
    EXPECT_FALSE(tool->Visible()) << "its close hides it";
    EXPECT_TRUE(frame.IsWindow());

    // The same key on the game window still reaches the game.
    key.key.windowID = SDL_GetWindowID(window);
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    Platform::MainWindow::PumpMessages(dispatch);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), Platform::WM_KEYDOWN), 1);
    tool.reset();
}

// SDL wakes a loop that waits for events with a notice to one of the program's windows, sent over
// a connection of its own; the server may take it after the window went (a message box closed
// just then) and answers BadWindow when that connection is next read, at the latest as video
// stops. Such an answer does not end the program; any other error still ends it as Xlib's
// default does. Each case in a process of its own, video started as the program starts it.
TEST(RealWindow, ANoticeToAWindowThatWentDoesNotEndTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const TestSupport::ScopedVariable log("ZANDREL_LOG", "1");
    const struct {
        const char* what;
        bool notice;
        int status;
        const char* said;
    } cases[] = {
        {"a notice sent to it", true, 0, "a notice for window 0x[0-9a-f]+, gone meanwhile, was dropped"},
        {"a request on it", false, 1, "X Error of failed request"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            {
                if (!Platform::MainWindow::Create("errors", 64, 64)) std::_Exit(2);
                Display* other = XOpenDisplay(nullptr);
                if (other == nullptr) std::_Exit(3);
                const ::Window gone = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 1, 1, 0, 0, 0);
                XDestroyWindow(other, gone);
                if (c.notice) {
                    XEvent e{};
                    e.xclient.type = ClientMessage;
                    e.xclient.window = gone;
                    e.xclient.message_type = XInternAtom(other, "ZANDREL_WAKE", False);
                    e.xclient.format = 8;
                    XSendEvent(other, gone, False, NoEventMask, &e);
                } else {
                    XMapWindow(other, gone);
                }
                // Closing reads the server's answers, as SDL's closing of its connections does.
                XCloseDisplay(other);
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(c.status), c.said);
    }
}

}  // namespace
