/*
 * Drives the engine without a window for end-to-end tests. A process-wide fake clock, which the
 * engine reads through the lambda given in Start, moves only when frames or milliseconds are
 * advanced. Clicks and key presses are written into the input state for one frame and released on
 * the next. Screens are read back from the render target so they can be compared with sample
 * pictures. Each harness runs the game in its own root folder, which is removed on destruction
 * unless the caller supplied it. The free helpers at the end combine clicks, frame steps and waits
 * on a scene name or story state.
 */
#include "GameHarness.h"

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <typeinfo>

#include "app/ChildView.h"
#include "audio/SoundManager.h"
#include "controls/Button.h"
#include "drawing/DirectXGraphics.h"
#include "drawing/Screen.h"
#include "input/InputManager.h"
#include "platform/audio/AudioDevice.h"
#include "platform/graphics/Device.h"
#include "platform/image/Png.h"
#include "platform/system/Clock.h"
#include "platform/timer/PeriodicTimer.h"
#include "scenario/ScenarioState.h"
#include "scenes/NameEntryScene.h"
#include "scenes/Scene.h"
#include "scenes/ScenarioScene.h"
#include "scenes/SceneManager.h"
#include "windows/Dialog.h"

namespace E2e {
namespace {

// Shared by every harness in the process; Start resets it, so a new harness begins at its own
// start time.
std::atomic<std::uint32_t> clockNow{0};

std::filesystem::path SampleGame() { return std::filesystem::path(ZANDREL_BINARY_DIR) / "game"; }

// Two random 32-bit values give 16 hex digits, so separate runs are unlikely to share a folder;
// the 32-byte buffer holds them plus the terminator.
std::filesystem::path NewRoot()
{
    std::random_device random;
    char name[32];
    std::snprintf(name, sizeof name, "%08x%08x", random(), random());
    return std::filesystem::path(ZANDREL_BINARY_DIR) / "e2e-runs" / name;
}

// Only direct children are searched, and a child with the right name that is not a Button is
// skipped rather than ending the search.
Controls::Button* FindIn(const Objects::LayoutObject& layout, const std::string& name)
{
    for (const auto& child : layout.children) {
        if (child->name != name) continue;
        if (auto* button = dynamic_cast<Controls::Button*>(child.get())) return button;
    }
    return nullptr;
}

}  // namespace

// Averages the absolute difference per colour channel and ignores the top byte. For a one-pixel
// region that differs by 30 in red only, total is 30 and count is 3, so the result is 10. Any
// pixel outside either picture, or an empty region, gives 255, the largest value, so a "less than"
// check fails.
double MeanDifference(const Picture& actual, const Picture& expected, Rect region)
{
    double total = 0.0;
    long count = 0;
    for (int y = region.y; y < region.y + region.height; ++y) {
        for (int x = region.x; x < region.x + region.width; ++x) {
            if (x < 0 || y < 0 || x >= actual.width || y >= actual.height || x >= expected.width ||
                y >= expected.height)
                return 255.0;
            const std::uint32_t a = actual.At(x, y);
            const std::uint32_t e = expected.At(x, y);
            for (int shift = 0; shift < 24; shift += 8)
                total += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((e >> shift) & 0xFF));
            count += 3;
        }
    }
    return count > 0 ? total / count : 255.0;
}

// On a decode failure a non-fatal test failure is recorded and a default picture is returned, so
// the test continues and its comparisons fail.
Picture SamplePicture(const std::string& relative)
{
    std::ifstream in(SampleGame() / "Resource" / relative, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string data = bytes.str();
    Platform::Image::Picture decoded;
    Picture picture;
    if (!Platform::Image::DecodePng(data.data(), data.size(), &decoded)) {
        ADD_FAILURE() << "cannot read the sample picture " << relative;
        return picture;
    }
    picture.width = decoded.width;
    picture.height = decoded.height;
    picture.pixels = std::move(decoded.pixels);
    return picture;
}

// Uses the sample game and a fresh root that the destructor deletes.
GameHarness::GameHarness(std::uint32_t startMs, SoundMode sound) : game_(SampleGame()), root_(NewRoot())
{
    Start(startMs, sound);
}

// The root is kept after the run, sound runs on the system and the clock starts at 100000 ms.
GameHarness::GameHarness(const std::filesystem::path& game, const std::filesystem::path& root)
    : game_(game), root_(root), keepRoot_(true)
{
    Start(100000, SoundMode::System);
}

void GameHarness::Start(std::uint32_t startMs, SoundMode sound)
{
    // Set before the engine starts so its first clock reading is already startMs.
    clockNow = startMs;
    TestSupport::EngineStart::Options options;
    options.program = game_ / "System" / "zandrel";
    options.root = root_;
    options.adapter = [] { return Platform::Graphics::CreateStandaloneGlAdapter(1024, 576); };
    options.manualSound = sound == SoundMode::Manual;
    options.clock = [] { return clockNow.load(); };
    engine_.Start(std::move(options));
    // The debug manager keeps no lines while the game's settings keep its window closed: the
    // harness takes them from here on.
    Logging::Attach(log_);
    // No frame window here: a confirmed quit is only noted.
    if (Scenes::SceneManager* scenes = Scenes::SceneManager::GetInstance())
        scenes->onQuit = [this] { quitRequested_ = true; };
}

GameHarness::~GameHarness()
{
    // The engine stops first, so it no longer logs into the recorder or uses the root when those
    // go. Errors from removal are ignored.
    engine_.Stop();
    Logging::Detach(log_);
    if (keepRoot_) return;
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::filesystem::path GameHarness::GameFolder() const { return game_; }

std::uint32_t GameHarness::Now() const { return clockNow.load(); }

void GameHarness::AdvanceMilliseconds(std::uint32_t milliseconds) { clockNow += milliseconds; }

void GameHarness::AdvanceSound(std::uint32_t milliseconds)
{
    if (engine_.soundDevice == nullptr || engine_.soundTimer == nullptr) return;
    // Steps in whole ticks and rounds up: with a 10 ms tick, 25 ms runs three ticks (at 0, 10 and
    // 20).
    for (std::uint32_t played = 0; played < milliseconds; played += Audio::SoundManager::TickMilliseconds) {
        engine_.soundDevice->Advance(Audio::SoundManager::TickMilliseconds);
        engine_.soundTimer->Tick();
    }
}

void GameHarness::AdvanceFrames(int frames)
{
    for (int frame = 0; frame < frames; ++frame) {
        // The clock moves by exactly what the view asks before each Tick, so a frame's elapsed
        // time matches what the view scheduled.
        clockNow += engine_.view->MillisecondsUntilNextFrame();
        engine_.view->Tick();
    }
}

// A check comes before each step, so nothing advances if the scene is already current; after
// maxFrames steps one final check decides.
bool GameHarness::AdvanceUntilScene(const std::string& sceneName, int maxFrames)
{
    for (int frame = 0; frame < maxFrames; ++frame) {
        if (CurrentScene() == sceneName) return true;
        AdvanceFrames(1);
    }
    return CurrentScene() == sceneName;
}

// Bounded by real seconds rather than a frame count. Each fake frame is followed by a 1 ms real
// sleep.
bool GameHarness::AdvanceUntilSceneWaiting(const std::string& sceneName, int seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (CurrentScene() != sceneName) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        AdvanceFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void GameHarness::PlaceCursor(int x, int y)
{
    // Through the input manager, which knows where a game pixel lies on a full screen.
    if (Input::InputManager* manager = Input::InputManager::GetInstance()) {
        manager->SetCursorPosition({x, y});
    } else {
        // Without an input manager the raw cursor in the input state is set instead.
        engine_.input->cursor = {x, y};
    }
}

void GameHarness::MoveMouse(int x, int y)
{
    if (engine_.input == nullptr) return;
    PlaceCursor(x, y);
    AdvanceFrames(1);
}

// Button index 0 is the left button and 1 the right. Each click costs two frames: pressed (0x80)
// on one, released on the next.
void GameHarness::ClickWith(int button, int x, int y)
{
    if (engine_.input == nullptr) return;
    PlaceCursor(x, y);
    engine_.input->mouse.buttons[button] = 0x80;
    AdvanceFrames(1);
    engine_.input->mouse.buttons[button] = 0;
    AdvanceFrames(1);
}

void GameHarness::Click(int x, int y) { ClickWith(0, x, y); }

void GameHarness::RightClick(int x, int y) { ClickWith(1, x, y); }

// While a dialog is open only its layout is searched. Otherwise the search goes through the
// scene's layout, then, for a story, its current message window, then the picture button's layout
// while it is visible.
Controls::Button* GameHarness::FindButton(const std::string& name) const
{
    const Scenes::SceneManager* scenes = Scenes::SceneManager::GetInstance();
    if (scenes == nullptr) return nullptr;
    if (scenes->dialog != nullptr) return FindIn(scenes->dialog->dialogLayout, name);
    if (scenes->current == nullptr) return nullptr;
    if (Controls::Button* found = FindIn(scenes->current->layout, name)) return found;
    // The story's buttons belong to its current message window, or to the picture button's
    // layout while the story offers its event picture.
    if (auto* story = dynamic_cast<Scenes::ScenarioScene*>(scenes->current)) {
        if (Objects::TextBox* box = story->CurrentTextBox()) {
            if (Controls::Button* found = FindIn(box->windowLayout, name)) return found;
        }
        if (story->eventPictureClickLayout.visible != 0) return FindIn(story->eventPictureClickLayout, name);
    }
    return nullptr;
}

// Clicks the button's centre. A button at x 100 with offset 0 and width 200 is clicked at x 200.
// An unknown name clicks nothing and returns false.
bool GameHarness::ClickButton(const std::string& name)
{
    Controls::Button* button = FindButton(name);
    if (button == nullptr) return false;
    Click(static_cast<int>(button->x + button->offsetX) + button->GetWidth() / 2,
          static_cast<int>(button->y + button->offsetY) + button->GetHeight() / 2);
    return true;
}

void GameHarness::PressKey(int scanCode)
{
    // Indices outside 0..255 are ignored because the key table is indexed by scan code. The press
    // and release take one frame each, as with clicks.
    if (engine_.input == nullptr || scanCode < 0 || scanCode > 255) return;
    engine_.input->keys[scanCode] = 0x80;
    AdvanceFrames(1);
    engine_.input->keys[scanCode] = 0;
    AdvanceFrames(1);
}

std::string GameHarness::CurrentScene() const
{
    const Scenes::SceneManager* scenes = Scenes::SceneManager::GetInstance();
    if (scenes == nullptr || scenes->current == nullptr) return "none";
    int status = 0;
    // The type name is demangled and "Scenes::" is stripped, so Scenes::ScenarioScene compares
    // equal to "ScenarioScene". If demangling fails the raw name is used; with no scene the result
    // is "none".
    char* demangled = abi::__cxa_demangle(typeid(*scenes->current).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : typeid(*scenes->current).name();
    std::free(demangled);
    const std::string prefix = "Scenes::";
    if (name.rfind(prefix, 0) == 0) name.erase(0, prefix.size());
    return name;
}

bool GameHarness::ShowScene(const std::string& sceneName)
{
    Scenes::SceneManager* scenes = Scenes::SceneManager::GetInstance();
    Scenes::Scene* next = scenes != nullptr ? scenes->CreateScene(sceneName) : nullptr;
    if (next == nullptr) return false;
    // The new scene replaces the current one. One frame is run, and true comes back only if the
    // current scene then has the requested name.
    scenes->ReplaceScene(next, scenes->current);
    AdvanceFrames(1);
    return CurrentScene() == sceneName;
}

void GameHarness::ExpectScene(const std::string& sceneName) const { EXPECT_EQ(CurrentScene(), sceneName); }

void GameHarness::LogRecorder::Receive(std::string_view text)
{
    // The same mutex guards LogContains, so reading and appending never overlap.
    std::lock_guard lock(mutex);
    lines.emplace_back(text);
}

bool GameHarness::LogContains(const std::string& text) const
{
    std::lock_guard lock(log_.mutex);
    return std::any_of(log_.lines.begin(), log_.lines.end(),
                       [&text](const std::string& line) { return line.find(text) != std::string::npos; });
}

Picture GameHarness::Screen() const
{
    Picture picture;
    Drawing::DirectXGraphics* graphics = Drawing::DirectXGraphics::GetInstance();
    if (graphics == nullptr || graphics->GetDevice() == nullptr || graphics->screen == nullptr ||
        !graphics->screen->texture)
        return picture;
    const auto& target = graphics->screen->texture;
    const int width = target->Width();
    const int height = target->Height();
    // The copy has the target's size with a pitch of width*4, so the memcpy below takes rows as
    // tightly packed. Without a device or screen, or if reading back fails, the picture stays
    // empty.
    Platform::Graphics::Texture copy(width, height, Platform::Graphics::Format::A8R8G8B8,
                                     Platform::Graphics::Usage::None, width * 4);
    if (graphics->GetDevice()->GetRenderTargetData(target, copy) != Platform::Graphics::Result::Ok) return picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(static_cast<std::size_t>(width) * height);
    std::memcpy(picture.pixels.data(), copy.Bits(), picture.pixels.size() * 4);
    return picture;
}

void GameHarness::SaveScreenForViewing(const std::string& name) const
{
    const char* folder = std::getenv("ZANDREL_E2E_SHOTS");
    // Runs only when ZANDREL_E2E_SHOTS names a folder. Nothing is written if the screen is empty
    // or encoding fails.
    if (folder == nullptr || *folder == '\0') return;
    const Picture picture = Screen();
    std::string bytes;
    if (picture.pixels.empty() ||
        !Platform::Image::EncodePng(picture.pixels.data(), picture.width, picture.height, picture.width * 4, false, &bytes))
        return;
    std::filesystem::create_directories(folder);
    std::ofstream(std::filesystem::path(folder) / (name + ".png"), std::ios::binary) << bytes;
}

Scenes::Scene* CurrentScreen()
{
    const Scenes::SceneManager* scenes = Scenes::SceneManager::GetInstance();
    return scenes != nullptr ? scenes->current : nullptr;
}

bool OpenScreen(GameHarness& game, const std::string& button, const std::string& sceneName, int maxFrames)
{
    if (!game.ClickButton(button) || !game.AdvanceUntilScene(sceneName, maxFrames)) return false;
    // Gives the new screen 20 frames before the caller inspects it.
    game.AdvanceFrames(20);
    return true;
}

Scenes::ScenarioScene* CurrentStory() { return CurrentScreenAs<Scenes::ScenarioScene>(); }

bool AdvanceUntilStoryState(GameHarness& game, int state, int maxFrames)
{
    // Unlike AdvanceUntilScene there is no check after the last frame: a state reached on the
    // final step still returns false.
    for (int frame = 0; frame < maxFrames; ++frame) {
        if (Scenes::ScenarioScene* story = CurrentStory(); story != nullptr && story->conductor.stateId == state)
            return true;
        game.AdvanceFrames(1);
    }
    return false;
}

bool NextStoryPage(GameHarness& game)
{
    Scenes::ScenarioScene* story = CurrentStory();
    if (story == nullptr) return false;
    // A page not yet fully shown takes one Enter to reveal the rest; the second Enter moves on.
    if (Objects::TextBox* box = story->CurrentTextBox(); box != nullptr && !box->body.IsFullyShown()) {
        game.PressKey(Key::Enter);
    }
    game.PressKey(Key::Enter);
    // Waits up to 600 frames for a text wait, a choice or no state. Leaving the story also counts
    // as success.
    for (int frame = 0; frame < 600; ++frame) {
        story = CurrentStory();
        if (story == nullptr) return true;
        const int state = story->conductor.stateId;
        if (state == Scenario::StateTextWait || state == Scenario::StateSelect || state == Scenario::StateNone)
            return true;
        game.AdvanceFrames(1);
    }
    return false;
}

bool StartStoryFromTitle(GameHarness& game, const std::string& name)
{
    if (!game.ShowScene("TitleScene")) return false;
    // Gives the title 40 frames before clicking start, then types the name into the name-entry
    // field and confirms it.
    game.AdvanceFrames(40);
    if (!game.ClickButton("title_Start") || !game.AdvanceUntilScene("NameEntryScene", 60)) return false;
    game.AdvanceFrames(20);
    auto* entry = dynamic_cast<Scenes::NameEntryScene*>(Scenes::SceneManager::GetInstance()->current);
    if (entry == nullptr) return false;
    entry->nameEdit.AddCharacters(name);
    return game.ClickButton("nameentry_entry") && game.AdvanceUntilScene("ScenarioScene", 60);
}

}  // namespace E2e
