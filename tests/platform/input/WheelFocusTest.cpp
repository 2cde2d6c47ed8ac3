// The wheel of the real input backend on the headless video driver, fed with the events a
// desktop would send: notches count only while the game window has the focus.

#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>

#include "platform/input/InputSystem.h"
#include "platform/window/SDLWindow.h"
#include "platform/window/Window.h"

namespace {

class WheelFocus : public ::testing::Test {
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

TEST_F(WheelFocus, NotchesCountOnlyWhileTheWindowHasTheFocus)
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

}  // namespace
