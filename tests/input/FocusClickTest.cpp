// The click that brings the game window back to the front, on a real X server (xvfb-run): a
// window manager that raises on click first hands the window the focus, then passes the very
// press on to it. The game hears that press and its release as a click, as it hears any other.

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <memory>
#include <string>
#include <vector>

#include "input/InputManager.h"
#include "platform/input/InputSystem.h"
#include "platform/window/SDLWindow.h"
#include "platform/window/Window.h"

namespace {

struct Clicks : Input::IMouseListener {
    void OnLeftButtonDown(Input::Point& p) override { heard.push_back("down " + At(p)); }
    void OnLeftButtonUp(Input::Point& p) override { heard.push_back("up " + At(p)); }
    static std::string At(const Input::Point& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
    std::vector<std::string> heard;
};

class FocusClick : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Platform::MainWindow::Create("focus", 320, 200));
        ASSERT_EQ(Platform::MainWindow::VideoDriver(), "x11");
        Platform::MainWindow::Show();
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(Platform::Internal::MainSDLWindow(), &info));
        display = info.info.x11.display;
        window = info.info.x11.window;
        manager = std::make_unique<Input::InputManager>(Platform::Input::CreateSdlInputSystem());
        ASSERT_TRUE(manager->Initialize());
        manager->AddMouseListener(&clicks);
    }
    void TearDown() override
    {
        manager.reset();
        Platform::MainWindow::Destroy();
    }

    // The events the X server delivers to the window when a window manager gives it the focus
    // on a click: the focus, then the press it lets through, then the release.
    void SendFocusIn()
    {
        XEvent event{};
        event.xfocus.type = FocusIn;
        event.xfocus.display = display;
        event.xfocus.window = window;
        event.xfocus.mode = NotifyNormal;
        event.xfocus.detail = NotifyNonlinear;
        XSendEvent(display, window, False, FocusChangeMask, &event);
    }
    // A pointer event of the window at (x, y); the button and motion events share these fields.
    template <class PointerEvent>
    void At(PointerEvent& event, int type, int x, int y)
    {
        event.type = type;
        event.display = display;
        event.window = window;
        event.root = DefaultRootWindow(display);
        event.x = x;
        event.y = y;
        event.same_screen = True;
    }
    void SendButton(bool press, int x, int y)
    {
        XEvent event{};
        At(event.xbutton, press ? ButtonPress : ButtonRelease, x, y);
        event.xbutton.button = Button1;
        event.xbutton.state = press ? 0 : Button1Mask;
        XSendEvent(display, window, False, press ? ButtonPressMask : ButtonReleaseMask, &event);
    }
    void SendMotion(int x, int y)
    {
        XEvent event{};
        At(event.xmotion, MotionNotify, x, y);
        XSendEvent(display, window, False, PointerMotionMask, &event);
    }

    // Frames until the game heard a release, for a bounded number of rounds.
    void FramesUntilRelease()
    {
        XFlush(display);
        for (int round = 0; round < 200; ++round) {
            Platform::MainWindow::PumpMessages([](const Platform::WindowMessage&) {});
            manager->Update();
            if (!clicks.heard.empty() && clicks.heard.back().starts_with("up")) return;
            SDL_Delay(5);
        }
    }

    Display* display = nullptr;
    ::Window window = 0;
    Clicks clicks;
    std::unique_ptr<Input::InputManager> manager;
};

TEST_F(FocusClick, TheClickThatBringsTheFocusIsAClick)
{
    SendMotion(40, 30);
    SendFocusIn();
    SendButton(true, 40, 30);
    SendButton(false, 40, 30);
    FramesUntilRelease();
    EXPECT_EQ(clicks.heard, (std::vector<std::string>{"down 40,30", "up 40,30"}));

    // And the next click, with the focus already there, the same.
    clicks.heard.clear();
    SendMotion(60, 50);
    SendButton(true, 60, 50);
    SendButton(false, 60, 50);
    FramesUntilRelease();
    EXPECT_EQ(clicks.heard, (std::vector<std::string>{"down 60,50", "up 60,50"}));
}

}  // namespace
