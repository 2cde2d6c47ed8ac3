/*
 * These tests check how the main window turns events on the headless SDL video backend into
 * platform window messages: key presses and typed text, input-method composition, focus and paint,
 * raw-event observers, and the message loop with its idle handler and quit code. A last test
 * covers the message box's stderr fallback. The fixture creates the window and empties its queue.
 * Each test pushes synthetic SDL events with the helpers, then calls Drain, which pumps one batch
 * into `messages`.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/window/MessageBox.h"
#include "platform/window/SDLWindow.h"
#include "platform/window/Window.h"

namespace {

using Platform::WindowMessage;

// The window on the headless video backend, fed with the events a desktop would send.
class WindowMessages : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Platform::MainWindow::Create("test", 1024, 576));
        window = Platform::Internal::MainSDLWindow();
        ASSERT_NE(window, nullptr);
        // Any messages from creating the window are pumped and discarded here, so the size checks
        // in each test count only the events that test pushed.
        Drain();
    }
    void TearDown() override { Platform::MainWindow::Destroy(); }

    // Each Drain replaces `messages` with what one pump delivers, so every batch holds only the
    // events pushed since the previous Drain.
    void Drain()
    {
        messages.clear();
        Platform::MainWindow::PumpMessages([this](const WindowMessage& m) { messages.push_back(m); });
    }
    void Push(SDL_Event e)
    {
        e.key.windowID = SDL_GetWindowID(window);  // every window-bound event keeps the id here
        // A failed ASSERT here returns only from Push, and the test still goes on to Drain.
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    void Key(Uint32 type, SDL_Keycode sym, SDL_Scancode scan, bool repeat = false)
    {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = scan;
        Push(e);
    }
    void Text(const char* utf8)
    {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // The event is zero-initialised and at most size-1 bytes are copied, so the text stays
        // terminated even when the input is cut short.
        std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
        Push(e);
    }
    void Editing(const char* utf8, int start, int length)
    {
        SDL_Event e{};
        e.type = SDL_TEXTEDITING;
        std::strncpy(e.edit.text, utf8, sizeof e.edit.text - 1);
        e.edit.start = start;
        e.edit.length = length;
        Push(e);
    }
    void WindowEvent(Uint8 what)
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        Push(e);
    }

    // Reads bits 16 to 23 of lParam, where the scan code sits; for example, an lParam of
    // 0x001E0001 gives 0x1E.
    static unsigned Scan(const WindowMessage& m) { return (static_cast<std::uint32_t>(m.lParam) >> 16) & 0xFF; }

    SDL_Window* window = nullptr;
    std::vector<WindowMessage> messages;
};

TEST_F(WindowMessages, KeysBecomeKeyAndCharacterMessages)
{
    Key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A);
    Text("a");
    Key(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A);
    Key(SDL_KEYDOWN, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, true);
    Drain();
    // Five messages from four events: the repeated backspace down makes a WM_CHAR of its own, even
    // though no text event was pushed for it.
    ASSERT_EQ(messages.size(), 5u);

    EXPECT_EQ(messages[0].message, Platform::WM_KEYDOWN);
    // The key code is 0x41, the upper-case 'A', even though the pushed keysym is lower-case.
    EXPECT_EQ(messages[0].wParam, 0x41u);
    EXPECT_NE(Scan(messages[0]), 0u);
    // Bits 30 and 31 are both clear: a fresh press that is neither a repeat nor a release.
    EXPECT_EQ(static_cast<std::uint32_t>(messages[0].lParam) >> 30, 0u);

    EXPECT_EQ(messages[1].message, Platform::WM_CHAR);
    EXPECT_EQ(messages[1].wParam, static_cast<std::uintptr_t>('a'));
    EXPECT_EQ(messages[1].text, "a");
    EXPECT_EQ(Scan(messages[1]), Scan(messages[0])) << "a typed character carries its key's scan code";

    EXPECT_EQ(messages[2].message, Platform::WM_KEYUP);
    // Bits 30 and 31 are both set, so shifting by 30 leaves 3.
    EXPECT_EQ(static_cast<std::uint32_t>(messages[2].lParam) >> 30, 3u) << "previous state down, released";

    EXPECT_EQ(messages[3].message, Platform::WM_KEYDOWN);
    EXPECT_EQ(messages[3].wParam, 0x08u);
    EXPECT_EQ((static_cast<std::uint32_t>(messages[3].lParam) >> 30) & 1u, 1u) << "auto-repeat";
    EXPECT_EQ(messages[4].message, Platform::WM_CHAR);
    EXPECT_EQ(messages[4].wParam, 0x08u) << "backspace is a character too";
    EXPECT_NE(Scan(messages[4]), 0u);
}

TEST_F(WindowMessages, TextOfSeveralCharactersGivesOneMessageEach)
{
    Key(SDL_KEYDOWN, SDLK_e, SDL_SCANCODE_E);
    Text("é!");
    Drain();
    // Three messages: the key down, then one WM_CHAR for each of the two characters in the text.
    ASSERT_EQ(messages.size(), 3u);
    // wParam holds the code point U+00E9, while `text` holds that one character's UTF-8 bytes.
    EXPECT_EQ(messages[1].wParam, 0xE9u);
    EXPECT_EQ(messages[1].text, "é");
    EXPECT_EQ(Scan(messages[1]), 0u) << "beyond ASCII: no scan code, like input-method characters";
    EXPECT_EQ(messages[2].wParam, static_cast<std::uintptr_t>('!'));
}

TEST_F(WindowMessages, CompositionMessagesCarryTheStringsAndEndOnce)
{
    Editing("かな", 0, 2);
    Drain();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, Platform::WM_IME_COMPOSITION);
    EXPECT_EQ(static_cast<std::uint32_t>(messages[0].lParam), Platform::GCS_COMPSTR);
    EXPECT_EQ(messages[0].text, "かな");
    EXPECT_EQ(messages[0].compositionLength, 2);
    EXPECT_EQ(Platform::MainWindow::CurrentComposition().text, "かな");

    // Confirmed: some input methods clear the composition before handing over the text.
    Editing("", 0, 0);
    Text("仮名");
    Drain();
    // The empty edit before the text gives no message of its own. The result comes as a
    // GCS_RESULTSTR composition, then the end, then one WM_CHAR for each of the two characters.
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0].message, Platform::WM_IME_COMPOSITION);
    EXPECT_EQ(static_cast<std::uint32_t>(messages[0].lParam), Platform::GCS_RESULTSTR);
    EXPECT_EQ(messages[0].text, "仮名");
    EXPECT_EQ(messages[1].message, Platform::WM_IME_ENDCOMPOSITION);
    EXPECT_EQ(messages[2].message, Platform::WM_CHAR);
    EXPECT_EQ(messages[2].text, "仮");
    EXPECT_EQ(Scan(messages[2]), 0u) << "characters of the input method carry no scan code";
    EXPECT_EQ(Platform::MainWindow::CurrentComposition().text, "");

    // Cancelled: the composition empties and ends without a result.
    Editing("か", 1, 0);
    Drain();
    Editing("", 0, 0);
    Drain();
    // Each Drain resets `messages`, so these two are what the empty edit alone produced.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].message, Platform::WM_IME_COMPOSITION);
    EXPECT_EQ(messages[0].text, "");
    EXPECT_EQ(messages[1].message, Platform::WM_IME_ENDCOMPOSITION);

    // No composition under way: an empty one means nothing.
    Editing("", 0, 0);
    Drain();
    EXPECT_TRUE(messages.empty());
}

TEST_F(WindowMessages, WindowEventsBecomeCloseActivationFocusAndPaint)
{
    WindowEvent(SDL_WINDOWEVENT_CLOSE);
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    WindowEvent(SDL_WINDOWEVENT_EXPOSED);
    Drain();
    std::vector<std::pair<std::uint32_t, std::uintptr_t>> got;
    for (const auto& m : messages) got.emplace_back(m.message, m.wParam);
    // Each focus change gives two messages: focus lost gives kill-focus then deactivation (wParam
    // 0), and focus gained gives activation (wParam 1) then set-focus.
    const std::vector<std::pair<std::uint32_t, std::uintptr_t>> expected = {
        {Platform::WM_CLOSE, 0},     {Platform::WM_KILLFOCUS, 0}, {Platform::WM_ACTIVATEAPP, 0},
        {Platform::WM_ACTIVATEAPP, 1}, {Platform::WM_SETFOCUS, 0}, {Platform::WM_PAINT, 0},
    };
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(Platform::MainWindow::Exists()) << "a close request alone never closes the window";
}

TEST_F(WindowMessages, ObserversSeeTheRawEvents)
{
    std::vector<Uint32> seen;
    // The observer gets the raw SDL events while messages are pumped; the returned id is what
    // removes it.
    const int id = Platform::Internal::AddEventObserver([&](const SDL_Event& e) { seen.push_back(e.type); });
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -1;
    Push(wheel);
    Drain();
    Platform::Internal::RemoveEventObserver(id);
    Push(wheel);
    Drain();
    // Only one wheel event is seen, because the observer was removed before the second was pushed.
    EXPECT_EQ(seen, std::vector<Uint32>{SDL_MOUSEWHEEL});
    EXPECT_TRUE(messages.empty()) << "mouse events are the input layer's, not window messages";
}

TEST_F(WindowMessages, LoopCallsIdleBetweenMessagesAndEndsOnQuit)
{
    // Posted before the loop starts, so it is the first message handled.
    Platform::MainWindow::PostMessage(Platform::WM_CLOSE);
    std::vector<std::string> order;
    int idles = 0;
    const int code = Platform::MainWindow::RunMessageLoop(
        [&](const WindowMessage& m) {
            order.push_back("message " + std::to_string(m.message));
            if (m.message == Platform::WM_PAINT) Platform::MainWindow::PostQuitMessage(3);
        },
        [&]() -> std::uint32_t {
            order.push_back("idle");
            // The paint is posted on the second idle call, so two idles come between the two
            // messages.
            if (++idles == 2) Platform::MainWindow::PostMessage(Platform::WM_PAINT);
            return 0;
        });
    EXPECT_EQ(code, 3);
    // The posted WM_CLOSE prints as 16 and the WM_PAINT as 15. The quit posted while handling the
    // paint ends the loop before any further idle call, and the loop returns its code, 3.
    EXPECT_EQ(order, (std::vector<std::string>{"message 16", "idle", "idle", "message 15"}));
}

TEST_F(WindowMessages, AWaitingLoopWakesForAMessageFromAnotherThread)
{
    // The idle handler asks for a wait far longer than the test may take; the post ends it.
    const auto start = std::chrono::steady_clock::now();
    std::thread poster;
    bool closed = false;
    Platform::MainWindow::RunMessageLoop(
        [&](const WindowMessage& m) {
            // Any first message posts the quit; `closed` records whether that message was the
            // WM_CLOSE from the other thread.
            closed = m.message == Platform::WM_CLOSE;
            Platform::MainWindow::PostQuitMessage(0);
        },
        [&]() -> std::uint32_t {
            // The joinable check starts the poster only on the first idle call, in case idle runs
            // again before the post arrives.
            if (!poster.joinable()) poster = std::thread([] { Platform::MainWindow::PostMessage(Platform::WM_CLOSE); });
            // A 600000 ms wait asked for here; the 300 s bound below shows the post cut it short.
            return 600000;
        });
    // Joined before the checks, because destroying a joinable std::thread calls std::terminate.
    poster.join();
    EXPECT_TRUE(closed);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(300));
}

TEST_F(WindowMessages, ATerminationRequestEndsTheLoop)
{
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    int idles = 0;
    Platform::MainWindow::RunMessageLoop([](const WindowMessage&) {}, [&]() -> std::uint32_t { ++idles; return 0; });
    // SDL_QUIT ends the loop before the idle handler is ever called.
    EXPECT_EQ(idles, 0);
}

TEST(MessageBox, WithoutADisplayTheTextGoesToStderr)
{
    // The tests run on the headless backend: a box would have nobody to close it.
    testing::internal::CaptureStderr();
    Platform::ShowMessageBox("Zandrel", "cannot start");
    // The text is written as "title: text" followed by a line feed.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Zandrel: cannot start\n");
}

}  // namespace
