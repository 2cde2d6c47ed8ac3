// The mouse of the real input backend on the headless video driver, fed with the events a
// desktop would send: wheel notches count only while the game window has the focus; the pointer
// and the buttons follow the window's own events.

#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <vector>

#include "platform/input/InputSystem.h"
#include "platform/window/SDLWindow.h"
#include "platform/window/Window.h"

namespace {

class MouseEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Platform::MainWindow::Create("test", 320, 200));
        window = Platform::Internal::MainSDLWindow();
        ASSERT_NE(window, nullptr);
        input = Platform::Input::CreateSdlInputSystem();
        ASSERT_NE(input, nullptr);
    }
    void TearDown() override
    {
        input.reset();
        Platform::MainWindow::Destroy();
    }

    void Push(SDL_Event e)
    {
        e.window.windowID = SDL_GetWindowID(window);
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    void Focus(bool gained)
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        Push(e);
    }
    void Wheel(int notches, bool flipped = false)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = notches;
        e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
        Push(e);
    }
    void Motion(int x, int y)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        Push(e);
    }
    void Button(Uint8 button, bool down, int x, int y)
    {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        Push(e);
    }
    void Pump() { Platform::MainWindow::PumpMessages([](const Platform::WindowMessage&) {}); }
    // The pointer in client pixels.
    Platform::Input::ScreenPoint Pointer() { return input->ScreenToClient(input->GetCursorPos()); }
    std::uint8_t Held(int button)
    {
        Platform::Input::MouseState state;
        input->GetMouseState(&state);
        return state.buttons[button];
    }

    // One frame: the events so far are dispatched, then the mouse is read.
    int Read()
    {
        Platform::MainWindow::PumpMessages([](const Platform::WindowMessage&) {});
        Platform::Input::MouseState state;
        input->GetMouseState(&state);
        return state.lZ;
    }

    SDL_Window* window = nullptr;
    std::unique_ptr<Platform::Input::InputSystem> input;
};

TEST_F(MouseEvents, WheelNotchesCountOnlyWhileTheWindowHasTheFocus)
{
    Focus(true);
    Wheel(1);
    Wheel(1);
    EXPECT_EQ(Read(), 240);
    EXPECT_EQ(Read(), 0) << "read once";
    Wheel(1, true);
    EXPECT_EQ(Read(), -120) << "a flipped wheel turns the other way";

    // Turned over the window in the background, all within one frame of the return.
    Focus(false);
    Wheel(2);
    Wheel(-1);
    Focus(true);
    EXPECT_EQ(Read(), 0) << "no burst on return";
    Wheel(-1);
    EXPECT_EQ(Read(), -120);

    // Turned in the background over several frames.
    Focus(false);
    for (int frame = 0; frame < 3; ++frame) {
        Wheel(1);
        EXPECT_EQ(Read(), 0) << frame;
    }
    Focus(true);
    EXPECT_EQ(Read(), 0);

    // Notches not read yet when the focus goes are dropped with it.
    Wheel(3);
    Focus(false);
    Focus(true);
    EXPECT_EQ(Read(), 0);
}

// Pointers moved by remote-desktop, accessibility and test tools come as window events only,
// without raw device events: the pointer is where the window's last event put it.
TEST_F(MouseEvents, ThePointerFollowsTheWindowsMotionEvents)
{
    Motion(40, 30);
    Pump();
    EXPECT_EQ(Pointer(), (Platform::Input::ScreenPoint{40, 30}));
    Motion(41, 30);
    Motion(200, 150);
    Pump();
    EXPECT_EQ(Pointer(), (Platform::Input::ScreenPoint{200, 150}));
    EXPECT_EQ(input->ClientToScreen(Pointer()), input->GetCursorPos());

    // Placing the pointer moves it at once, without waiting for the window's event.
    input->SetCursorPos(input->ClientToScreen({10, 20}));
    EXPECT_EQ(Pointer(), (Platform::Input::ScreenPoint{10, 20}));
}

// A tap of a touchpad or a remote desktop presses and releases within one frame: both edges are
// kept, in order, each where it happened; the held state is the one after all of them.
TEST_F(MouseEvents, EveryPressAndReleaseIsKeptInOrder)
{
    using Edge = Platform::Input::ButtonEdge;
    auto at = [&](int x, int y) { return input->ClientToScreen({x, y}); };
    Button(SDL_BUTTON_LEFT, true, 40, 30);
    Button(SDL_BUTTON_LEFT, false, 40, 30);
    Button(SDL_BUTTON_RIGHT, true, 50, 35);
    Button(SDL_BUTTON_X1, true, 50, 35);  // buttons the game knows nothing of raise nothing
    Pump();
    EXPECT_EQ(input->TakeButtonEdges(),
              (std::vector<Edge>{{0, true, at(40, 30)}, {0, false, at(40, 30)}, {1, true, at(50, 35)}}));
    EXPECT_TRUE(input->TakeButtonEdges().empty()) << "taken once";
    EXPECT_EQ(Held(0), 0);
    EXPECT_EQ(Held(1), 0x80);
    EXPECT_EQ(Pointer(), (Platform::Input::ScreenPoint{50, 35}));

    Button(SDL_BUTTON_RIGHT, false, 60, 35);
    Pump();
    EXPECT_EQ(Held(1), 0);
    EXPECT_EQ(input->TakeButtonEdges(), (std::vector<Edge>{{1, false, at(60, 35)}}));
}

}  // namespace
