#pragma once

// End-to-end runs of the real engine on the generated sample game (build/game), headless: the
// real GL device on an offscreen context, the scripted input system in place of the mouse and
// keyboard, and the clock in the test's hand (movies and timers follow it too).
//
// A walk-through reads like what a player does:
//
//     E2e::GameHarness game;                    // starts the engine; the start screen is made
//     game.AdvanceFrames(2);                    // frame steps, the clock moving one frame each
//     game.ExpectScene("LogoScene");
//     game.Click(512, 300);                     // a left click anywhere (press, then release)
//     game.PressKey(E2e::Key::Enter);           // press, then release
//     ASSERT_TRUE(game.AdvanceUntilScene("TitleScene", 600));
//     game.ClickButton("title_Start");          // the named button of the current screen or dialog
//     game.AdvanceMilliseconds(120001);         // the clock alone; the next frame sees it
//     EXPECT_TRUE(game.LogContains("..."));     // a line of the debug log
//     const E2e::Picture screen = game.Screen(); // the last frame's game picture, read back
//     EXPECT_LT(E2e::MeanDifference(screen, expected, {x, y, w, h}), 3.0);
//
// One harness a test: it owns the engine for its lifetime (the engine's managers are singletons).
// Each walk has its own per-user and temporary folders, so saves never leak between tests.
// Later screens add their walks as new test files beside the first one and, where a walk needs
// a new kind of step, a helper here.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string_view>
#include <string>
#include <vector>

#include "log/Log.h"
#include "platform/input/InputSystem.h"
#include "support/EngineStart.h"

namespace Controls {
class Button;
}
namespace Scenes {
class Scene;
class ScenarioScene;
}

namespace E2e {

// DirectInput scan codes of the keys walks press.
namespace Key {
inline constexpr int Enter = 28;
inline constexpr int Escape = 1;
inline constexpr int Space = 57;
}  // namespace Key

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

// 0xAARRGGBB pixels, top row first.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The mean absolute difference of the colour channels over `region`, 0 (same) to 255.
double MeanDifference(const Picture& actual, const Picture& expected, Rect region);
// A picture of the built sample game's resource tree ("Texture/UI/title_bg.png").
Picture SamplePicture(const std::string& relative);

// Where the game's sound plays: the system's device (silent under the dummy driver) with its own
// 50 ms timer thread, or a device and timer that only the walk moves (AdvanceSound), so that when
// a voice ends depends on the walk alone.
enum class SoundMode { System, Manual };

class GameHarness {
public:
    // The clock starts at `startMs`.
    explicit GameHarness(std::uint32_t startMs = 100000, SoundMode sound = SoundMode::System);
    // A run on a game folder of the caller's, with its user and temporary folders under `root`,
    // which the harness leaves in place: the next run on the same root finds what this one saved.
    GameHarness(const std::filesystem::path& game, const std::filesystem::path& root);
    ~GameHarness();
    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;

    // Whether the engine started (no GL context: the test skips).
    bool Started() const { return engine_.started; }
    // Whether the player confirmed quitting (the program would close now).
    bool QuitRequested() const { return quitRequested_; }

    // One frame step each: the clock moves to the time the next frame is due.
    void AdvanceFrames(int frames);
    // Frame steps until the current screen is `sceneName`; false after `maxFrames`.
    bool AdvanceUntilScene(const std::string& sceneName, int maxFrames);
    // The same for what another thread finishes (a movie's last picture): frame steps until the
    // screen changes to `sceneName`, giving that thread time between them; false after `seconds`
    // of wall time, a bound far above what the work needs.
    bool AdvanceUntilSceneWaiting(const std::string& sceneName, int seconds);
    // Moves the clock without running a frame.
    void AdvanceMilliseconds(std::uint32_t milliseconds);
    // With manual sound: plays `milliseconds` of sound, with the sound manager's tick after each
    // 50 ms of it (on this thread); nothing with the system's sound.
    void AdvanceSound(std::uint32_t milliseconds);
    std::uint32_t Now() const;

    // The pointer to (x, y) in game pixels, then a left press and its release on the next frame.
    void Click(int x, int y);
    // The same with the right button.
    void RightClick(int x, int y);
    // The centre of the named button (see FindButton); false (and no click) when there is none.
    bool ClickButton(const std::string& name);
    void MoveMouse(int x, int y);
    // Down for one frame, released on the next.
    void PressKey(int scanCode);

    // A new screen of the registered name replaces the current one (a walk that starts past the
    // opening); false when no such screen is registered.
    bool ShowScene(const std::string& sceneName);

    // The registered name of the current screen ("TitleScene"), "none" without one.
    std::string CurrentScene() const;
    void ExpectScene(const std::string& sceneName) const;
    bool LogContains(const std::string& text) const;
    // The game picture of the last frame drawn.
    Picture Screen() const;
    // Writes the last frame as "<name>.png" into the folder ZANDREL_E2E_SHOTS names, for a person
    // to look at; nothing without that variable.
    void SaveScreenForViewing(const std::string& name) const;

    // The named button of the open dialog, else of the current screen's layout, else of the
    // story's current message window or its shown event-picture button layout.
    Controls::Button* FindButton(const std::string& name) const;

    std::filesystem::path GameFolder() const;

private:
    // Every log line written while the harness runs.
    struct LogRecorder : Logging::Receiver {
        void Receive(std::string_view text) override;
        mutable std::mutex mutex;
        std::vector<std::string> lines;
    };

    // The pointer to a game pixel, on a window or on a full screen.
    void PlaceCursor(int x, int y);
    // Button 0 (left) or 1 (right) down for a frame at (x, y), released on the next.
    void ClickWith(int button, int x, int y);

    void Start(std::uint32_t startMs, SoundMode sound);

    std::filesystem::path game_;
    std::filesystem::path root_;
    bool keepRoot_ = false;
    LogRecorder log_;
    TestSupport::EngineStart engine_;
    bool quitRequested_ = false;
};

// Steps of a walk through the screens.
// The current screen; null without one.
Scenes::Scene* CurrentScreen();
// The current screen as a `T`; null when another screen is current.
template <class T>
T* CurrentScreenAs()
{
    return dynamic_cast<T*>(CurrentScreen());
}
// Clicks the named button, then frame steps until the screen `sceneName` is current (false after
// `maxFrames`) and 20 more, for the screen to settle.
bool OpenScreen(GameHarness& game, const std::string& button, const std::string& sceneName, int maxFrames = 60);

// Steps of a walk through the story.
// The current screen as the story screen; null when another screen is current.
Scenes::ScenarioScene* CurrentStory();
// Frame steps until the story waits in `state`; false after `maxFrames`.
bool AdvanceUntilStoryState(GameHarness& game, int state, int maxFrames);
// The next page: Enter shows the rest of the page, Enter again goes on; then frames until the
// story waits again at a page end or a choice, or has ended.
bool NextStoryPage(GameHarness& game);
// From the title through the name entry (the heroine named `name`) into the story.
bool StartStoryFromTitle(GameHarness& game, const std::string& name);

}  // namespace E2e
