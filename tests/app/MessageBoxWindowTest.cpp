// The message box on an X server (run under xvfb-run with a 24-bit screen), driven from inside
// its own loop.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "app/MessageBoxGlyphs.h"
#include "platform/window/MessageBox.h"
#include "platform/window/SDLWindow.h"
#include "platform/window/Window.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"

namespace {

using Platform::MessageBoxEnd;

constexpr const char* Title = "サンプルゲーム";
constexpr const char* Text = "最初の画面を作成できないため、ゲームを起動できません。\n(StartSceneName \"x\")";

SDL_Event KeyDown(SDL_Window* box, SDL_Keycode key)
{
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(box);
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    return e;
}

SDL_Event Button(SDL_Window* box, Uint32 type, Uint8 button, int x, int y)
{
    SDL_Event e{};
    e.type = type;
    e.button.windowID = SDL_GetWindowID(box);
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event WindowEvent(SDL_Window* window, Uint8 event)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(window);
    e.window.event = event;
    return e;
}

void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }

// How a driven box ended.
enum class Outcome {
    Dismissed,
    OpenUntilAskedToEnd,  // it handled all that was pushed and stayed open until the injected
                          // termination request ended it
    Terminated,  // it ended as on a termination request before the test asked it to
    NotShown,
};

// Runs a box and, once it is open, hands it to `act` (which pushes events as the window system
// would), then a marker behind them. Once the box has taken the marker, it has handled all that
// was pushed: when it is still open then, the test asks it to end as a termination request does.
Outcome Drive(const std::function<void(SDL_Window* box, const Platform::MessageBoxPicture& picture)>& act)
{
    static const Uint32 marker = SDL_RegisterEvents(1);
    const Platform::MessageBoxPicture picture = Platform::PaintMessageBox(Title, Text, App::MessageBoxGlyphs());
    bool acted = false;
    bool ended = false;
    const MessageBoxEnd end = Platform::RunMessageBox(Title, Text, [&] {
        SDL_Window* box = Platform::Internal::OpenMessageBox();
        if (box == nullptr) return false;  // asked before the box opens
        if (!acted) {
            acted = true;
            act(box, picture);
            SDL_Event e{};
            e.type = marker;
            Push(e);
            return false;
        }
        SDL_Event e;
        ended = SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, marker, marker) == 0;
        return ended;
    });
    if (SDL_WasInit(SDL_INIT_EVENTS)) SDL_FlushEvent(marker);
    switch (end) {
    case MessageBoxEnd::Dismissed: return Outcome::Dismissed;
    case MessageBoxEnd::Terminated: return ended ? Outcome::OpenUntilAskedToEnd : Outcome::Terminated;
    default: return Outcome::NotShown;
    }
}

class RealMessageBox : public ::testing::Test {
protected:
    void SetUp() override { App::InstallMessageBoxGlyphs(); }
    void TearDown() override { Platform::SetMessageBoxGlyphs({}); }
};

// The box's picture is on the screen in a window of its own, centred on the desktop while there
// is no game window; Enter, Escape, a click on OK and the window's close dismiss it, nothing else
// does, and a termination request ends it.
TEST_F(RealMessageBox, ShowsItsPictureAndEndsOnlyTheWaysItShould)
{
    ASSERT_FALSE(Platform::MainWindow::Exists());
    bool checked = false;
    EXPECT_EQ(Drive([&](SDL_Window* box, const Platform::MessageBoxPicture& picture) {
                  checked = true;
                  EXPECT_EQ(std::string(SDL_GetCurrentVideoDriver()), "x11");
                  EXPECT_EQ(std::string(SDL_GetWindowTitle(box)), Title);
                  int w = 0, h = 0, x = 0, y = 0;
                  SDL_GetWindowSize(box, &w, &h);
                  EXPECT_EQ(w, picture.width);
                  EXPECT_EQ(h, picture.height);
                  SDL_Rect desk{};
                  ASSERT_EQ(SDL_GetDisplayBounds(0, &desk), 0);
                  SDL_GetWindowPosition(box, &x, &y);
                  EXPECT_NEAR(x, desk.x + (desk.w - w) / 2, 1);
                  EXPECT_NEAR(y, desk.y + (desk.h - h) / 2, 1);
                  // What the window shows is the picture, the glyphs of its text included.
                  SDL_Surface* surface = SDL_GetWindowSurface(box);
                  ASSERT_NE(surface, nullptr);
                  ASSERT_EQ(surface->format->BytesPerPixel, 4);
                  int differ = 0, ink = 0;
                  for (int row = 0; row < picture.height; ++row) {
                      for (int column = 0; column < picture.width; ++column) {
                          std::uint32_t p = 0;
                          std::memcpy(&p, static_cast<const std::uint8_t*>(surface->pixels) + row * surface->pitch + column * 4, 4);
                          Uint8 r = 0, g = 0, b = 0;
                          SDL_GetRGB(p, surface->format, &r, &g, &b);
                          const std::uint32_t shown = (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
                          differ += shown != (picture.pixels[static_cast<std::size_t>(row) * picture.width + column] & 0xFFFFFF);
                          ink += r < 0x40 && g < 0x40 && b < 0x40;
                      }
                  }
                  EXPECT_EQ(differ, 0);
                  EXPECT_GT(ink, 200) << "dark text pixels";
                  Push(KeyDown(box, SDLK_RETURN));
              }),
              Outcome::Dismissed);
    EXPECT_TRUE(checked);
    EXPECT_EQ(Platform::Internal::OpenMessageBox(), nullptr);

    const auto centre = [](const Platform::MessageBoxPicture& p) {
        return std::pair{p.button.x + p.button.width / 2, p.button.y + p.button.height / 2};
    };
    const struct {
        const char* what;
        std::function<void(SDL_Window*, const Platform::MessageBoxPicture&)> act;
        Outcome end;
    } cases[] = {
        {"Escape", [](SDL_Window* box, const auto&) { Push(KeyDown(box, SDLK_ESCAPE)); }, Outcome::Dismissed},
        {"keypad Enter", [](SDL_Window* box, const auto&) { Push(KeyDown(box, SDLK_KP_ENTER)); }, Outcome::Dismissed},
        {"the window's close", [](SDL_Window* box, const auto&) { Push(WindowEvent(box, SDL_WINDOWEVENT_CLOSE)); },
         Outcome::Dismissed},
        {"a click on OK",
         [&](SDL_Window* box, const auto& p) {
             const auto [x, y] = centre(p);
             Push(Button(box, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, x, y));
             Push(Button(box, SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, x, y));
         },
         Outcome::Dismissed},
        {"a click beside OK",
         [&](SDL_Window* box, const auto& p) {
             const auto [x, y] = centre(p);
             Push(Button(box, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, x - p.button.width, y));
             Push(Button(box, SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, x - p.button.width, y));
         },
         Outcome::OpenUntilAskedToEnd},
        {"pressed on OK, released beside it",
         [&](SDL_Window* box, const auto& p) {
             const auto [x, y] = centre(p);
             Push(Button(box, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, x, y));
             Push(Button(box, SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, x, y - p.button.height));
         },
         Outcome::OpenUntilAskedToEnd},
        {"a right click on OK",
         [&](SDL_Window* box, const auto& p) {
             const auto [x, y] = centre(p);
             Push(Button(box, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, x, y));
             Push(Button(box, SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, x, y));
         },
         Outcome::OpenUntilAskedToEnd},
        {"another key", [](SDL_Window* box, const auto&) { Push(KeyDown(box, SDLK_a)); }, Outcome::OpenUntilAskedToEnd},
        {"nothing", [](SDL_Window*, const auto&) {}, Outcome::OpenUntilAskedToEnd},
    };
    // Video is held meanwhile, so that each box does not start it anew.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Drive(c.act), c.end);
        EXPECT_EQ(Platform::Internal::OpenMessageBox(), nullptr);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);

    // A termination request that came before the box is not met by a box at all.
    bool asked = false;
    EXPECT_EQ(Platform::RunMessageBox(Title, Text, [&] { return asked = true; }), MessageBoxEnd::Terminated);
    EXPECT_TRUE(asked);
}

// Over the shown game window: the box is centred on it; what the player does to the game window
// meanwhile is dropped, its close waits for the game's own loop, and so does a quit from outside,
// which ends the box as well. What the box itself still had queued when it closed goes with it.
TEST_F(RealMessageBox, OverTheGameWindowKeepsTheGamesEventsForItsLoop)
{
    CMainFrame frame;
    ASSERT_TRUE(frame.LoadFrame());
    frame.ShowWindow();
    SDL_Window* game = Platform::Internal::MainSDLWindow();
    ASSERT_NE(game, nullptr);
    std::vector<std::uint32_t> seen;
    auto dispatch = [&](const Platform::WindowMessage& m) { seen.push_back(m.message); };
    Platform::MainWindow::PumpMessages(dispatch);
    seen.clear();

    EXPECT_EQ(Drive([&](SDL_Window* box, const Platform::MessageBoxPicture& picture) {
                  int gx = 0, gy = 0, gw = 0, gh = 0, x = 0, y = 0;
                  SDL_GetWindowPosition(game, &gx, &gy);
                  SDL_GetWindowSize(game, &gw, &gh);
                  SDL_GetWindowPosition(box, &x, &y);
                  EXPECT_NEAR(x + picture.width / 2, gx + gw / 2, 1);
                  EXPECT_NEAR(y + picture.height / 2, gy + gh / 2, 1);
                  Push(KeyDown(game, SDLK_SPACE));
                  Push(WindowEvent(game, SDL_WINDOWEVENT_CLOSE));
                  Push(KeyDown(box, SDLK_RETURN));
                  SDL_Event up = KeyDown(box, SDLK_RETURN);
                  up.type = SDL_KEYUP;
                  Push(up);
              }),
              Outcome::Dismissed);
    // A pass ends where SDL's last look at the window system ended: what the box handed back
    // may come in the pass after.
    Platform::MainWindow::PumpMessages(dispatch);
    Platform::MainWindow::PumpMessages(dispatch);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), Platform::WM_KEYDOWN), 0);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), Platform::WM_KEYUP), 0);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), Platform::WM_CLOSE), 1);

    EXPECT_EQ(Drive([](SDL_Window*, const auto&) {
                  SDL_Event quit{};
                  quit.type = SDL_QUIT;
                  Push(quit);
              }),
              Outcome::Terminated);
    int idles = 0;
    const int code = Platform::MainWindow::RunMessageLoop(dispatch, [&]() -> std::uint32_t {
        if (++idles == 3) Platform::MainWindow::PostQuitMessage(7);  // the quit never came
        return 0;
    });
    EXPECT_EQ(code, 0) << "the quit ended the game's loop";
    frame.DestroyWindow();
}

// A display that cannot be reached makes SDL fall back to a driver that draws nowhere, where a box
// could never be closed: the game's window fails with the display's own reason, and a box is not
// shown at all (it opened there and waited for ever). SDL chooses its driver itself, as for a
// player.
TEST_F(RealMessageBox, OnADisplayThatCannotBeReachedNoBoxWaits)
{
    const char* shown = std::getenv("DISPLAY");
    ASSERT_NE(shown, nullptr);
    const std::string display = shown;
    const std::string server = display.substr(0, display.find('.', display.rfind(':')));  // ":99" of ":99.0"
    const TestSupport::TempFolder home;
    const char* authorization = std::getenv("XAUTHORITY");
    const std::optional<std::string> authorized = authorization ? std::optional<std::string>(authorization) : std::nullopt;
    const struct {
        const char* what;
        std::optional<std::string> x, wayland, authority;
        std::string reason;
    } cases[] = {
        {"a screen the server lacks", server + ".9", std::nullopt, authorized,
         "DISPLAY \"" + server + ".9\": the X server has no screen 9"},
        // xvfb-run's server takes only the clients of its authorization file.
        {"a server that needs authorization", server, std::nullopt, std::nullopt,
         "DISPLAY \"" + server + "\": the X server refused the connection (XAUTHORITY is not set)"},
        {"a server that is not there", "unix:65000", std::nullopt, authorized,
         "DISPLAY \"unix:65000\": no X server answers (No such file or directory)"},
        {"a Wayland display that is not there", std::nullopt, "zandrel-nowhere", authorized,
         "WAYLAND_DISPLAY \"zandrel-nowhere\": " + (home.Path() / "zandrel-nowhere").string() + ": No such file or directory"},
        {"no display named", std::nullopt, std::nullopt, authorized, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
    };
    const TestSupport::ScopedVariable driver("SDL_VIDEODRIVER", std::nullopt);
    const TestSupport::ScopedVariable user("HOME", home.Path().string());
    const TestSupport::ScopedVariable runtime("XDG_RUNTIME_DIR", home.Path().string());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TestSupport::ScopedVariable x("DISPLAY", c.x);
        const TestSupport::ScopedVariable wayland("WAYLAND_DISPLAY", c.wayland);
        const TestSupport::ScopedVariable authority("XAUTHORITY", c.authority);
        // The box tries the display itself first; after the game's window found none it does not.
        for (const bool windowFirst : {false, true}) {
            SCOPED_TRACE(windowFirst ? "after the window" : "by itself");
            if (windowFirst) {
                EXPECT_FALSE(Platform::MainWindow::Create("no display", 320, 200));
                EXPECT_EQ(Platform::MainWindow::CreateError(), "no display to open a window on: " + c.reason);
            }
            bool opened = false;
            EXPECT_EQ(Platform::RunMessageBox(Title, Text, [&] { return opened = Platform::Internal::OpenMessageBox() != nullptr; }),
                      MessageBoxEnd::NotShown);
            EXPECT_FALSE(opened);
            EXPECT_FALSE(SDL_WasInit(SDL_INIT_VIDEO)) << "video goes with the box that could not be shown";
        }
    }
}

}  // namespace
