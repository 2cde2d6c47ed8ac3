// The opening, title, name entry and test start screens through the scene manager, with the
// clock in the test's hand and no content files: the notice's timing, skipping on Enter's
// release, movies that cannot be opened, the title's idle replay and the start of a new play.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <typeinfo>
#include <memory>
#include <string>
#include <vector>

#include "debug/DebugManager.h"
#include "drawing/DirectXGraphics.h"
#include "drawing/TextureBoard.h"
#include "input/InputManager.h"
#include "platform/graphics/RecordingDevice.h"
#include "platform/input/InputSystem.h"
#include "platform/system/Clock.h"
#include "scenario/HistoryManager.h"
#include "scenes/NameEntryScene.h"
#include "scenes/OpeningScenes.h"
#include "scenes/SceneManager.h"
#include "scenes/SceneRegistry.h"
#include "scenes/TitleScene.h"
#include "setting/SettingManager.h"
#include "variable/PlayData.h"
#include "variable/Preference.h"

namespace {

// The test's clock: SetUp puts it at 100000 and installs a function that reads it, so scenes see
// time pass only when a test moves it. Frames alone never advance it.
std::atomic<std::uint32_t> now{0};

// Stands in for the story screen: notes how it was started.
struct StoryProbe : Scenes::Scene {
    void Initialize() override
    {
        Scene::Initialize();
        initialized = true;
    }
    // Records the file only if Initialize ran before this call, otherwise "(not initialized)". The
    // name-entry test uses this to check that the story screen is set up before it is started.
    bool StartScenario(const std::string& file) override
    {
        startedWith = initialized ? file : "(not initialized)";
        return true;
    }
    bool initialized = false;
    std::string startedWith;
};

// An empty scene that serves as a caller under pushed scenes. Current() reports it by name.
struct CallerProbe : Scenes::Scene {};

class ScreensTest : public ::testing::Test {
protected:
    // The clock and the recording adapter factory are installed before anything that might read
    // time or create a device. The story tests expect "prologue" as the start script, and
    // LoadRegistry fills the registry that UseStoryProbe later overrides.
    void SetUp() override
    {
        now = 100000;
        Platform::SetClockForTesting([] { return now.load(); });
        Drawing::DirectXGraphics::SetAdapterFactoryForTesting(
            [] { return std::make_unique<Platform::Graphics::RecordingAdapter>(); });
        graphics = std::make_unique<Drawing::DirectXGraphics>();
        ASSERT_TRUE(graphics->Initialize(1024, 576));
        input = std::make_unique<Input::InputManager>(std::make_unique<Platform::Input::ScriptedInputSystem>());
        boards = std::make_unique<Drawing::TextureBoardManager>();
        preference = std::make_unique<Variable::Preference>();
        preference->screenfade = 0;
        settings = std::make_unique<Setting::SettingManager>();
        settings->system.startScriptFile = "prologue";
        playData = std::make_unique<Variable::PlayData>();
        history = std::make_unique<Scenario::HistoryManager>();
        scenes = std::make_unique<Scenes::SceneManager>();
        scenes->LoadRegistry();
    }

    // Tears down in reverse order of creation, scenes first. The adapter factory and clock are
    // then reset so later tests get the normal ones.
    void TearDown() override
    {
        scenes.reset();
        history.reset();
        playData.reset();
        settings.reset();
        preference.reset();
        boards.reset();
        input.reset();
        graphics.reset();
        Drawing::DirectXGraphics::SetAdapterFactoryForTesting(nullptr);
        Platform::SetClockForTesting({});
    }

    // Makes the scene through the registry and sets it as current directly, with no push or
    // replace. If the created scene is not a T, the cast gives nullptr, and current becomes
    // nullptr too.
    template <class T>
    T* Start(const std::string& name)
    {
        auto* scene = dynamic_cast<T*>(scenes->CreateScene(name));
        scenes->current = scene;
        return scene;
    }
    // One frame is one Update followed by one Draw, the order the scenes' timing assumes.
    void Frame()
    {
        scenes->Update();
        scenes->Draw();
    }
    // typeid names are implementation-specific, so this matches known class names as substrings
    // and returns the first hit in list order. An unknown type is returned as its raw name.
    std::string Current() const
    {
        if (scenes->current == nullptr) return "none";
        const std::string type = typeid(*scenes->current).name();
        for (const char* name : {"LogoScene", "FictionScene", "MovieScene", "TitleScene", "NameEntryScene",
                                 "StoryProbe", "CallerProbe", "TestScene"}) {
            if (type.find(name) != std::string::npos) return name;
        }
        return type;
    }
    // From now on, any request for "ScenarioScene" makes a StoryProbe in place of the real story
    // screen.
    void UseStoryProbe()
    {
        scenes->registry["ScenarioScene"] = [] { return new StoryProbe(); };
    }

    // Declared first, so it is built before the other members and outlives them. Tests read its
    // Lines() to see what scenes logged.
    Debug::DebugManager log;
    std::unique_ptr<Drawing::DirectXGraphics> graphics;
    std::unique_ptr<Input::InputManager> input;
    std::unique_ptr<Drawing::TextureBoardManager> boards;
    std::unique_ptr<Variable::Preference> preference;
    std::unique_ptr<Setting::SettingManager> settings;
    std::unique_ptr<Variable::PlayData> playData;
    std::unique_ptr<Scenario::HistoryManager> history;
    std::unique_ptr<Scenes::SceneManager> scenes;
};

}  // namespace

TEST_F(ScreensTest, NoticeFadesInTwentySixFramesHoldsOverTwoSecondsAndFadesOutIntoTheOpening)
{
    auto* notice = Start<Scenes::FictionScene>("FictionScene");
    ASSERT_NE(notice, nullptr);
    std::vector<int> alphas;
    // Alpha is read after each frame. It rises 10 per frame: frame 0 gives 10, frame 24 gives 250,
    // and frame 25 would give 260 but is capped at 255. The hold phase (1) begins at the cap.
    for (int frame = 0; frame < 26; ++frame) {
        Frame();
        alphas.push_back(notice->Alpha());
    }
    EXPECT_EQ(alphas[0], 10);
    EXPECT_EQ(alphas[24], 250);
    EXPECT_EQ(alphas[25], 255);
    EXPECT_EQ(notice->phase, 1);

    // The hold needs strictly more than 2000 ms: at +2000 the phase stays 1, and at +2001 it
    // becomes 2 with alpha still 255.
    now += 2000;
    Frame();
    EXPECT_EQ(notice->phase, 1) << "exactly 2000 ms is not enough";
    now += 1;
    Frame();
    EXPECT_EQ(notice->phase, 2);
    EXPECT_EQ(notice->Alpha(), 255);
    // The fade-out falls 10 per frame, so 25 frames take 255 down to 5 and the notice is still
    // current. The next frame would go below zero and replaces the notice with the opening movie.
    for (int frame = 0; frame < 25; ++frame) Frame();
    EXPECT_EQ(notice->Alpha(), 5);
    EXPECT_EQ(Current(), "FictionScene");
    Frame();
    ASSERT_EQ(Current(), "MovieScene");
    auto* movie = static_cast<Scenes::MovieScene*>(scenes->current);
    EXPECT_EQ(movie->movieName, "HXR_OP");
    EXPECT_EQ(movie->nextScene, "TitleScene");
}

TEST_F(ScreensTest, NoticeSkipsToItsFadeOutOnAClickOrOnEntersRelease)
{
    struct Case {
        const char* name;
        std::function<void(Scenes::FictionScene&)> act;
        bool skips;
    };
    // Each case starts at alpha 50, after 5 frames of fade-in. A skip jumps to the fade-out, so
    // the next frame gives 50 − 10 = 40. Without a skip, the fade-in continues to 60. Only a click
    // or the release of SkipKey skips; a press of it or another key code does not.
    const std::vector<Case> cases = {
        {"left click", [](auto& s) { Input::Point p{1, 1}; s.OnLeftButtonUp(p); }, true},
        {"Enter released", [](auto& s) { s.OnKeyUp(Scenes::SkipKey); }, true},
        {"Enter pressed", [](auto& s) { s.OnKeyDown(Scenes::SkipKey); }, false},
        {"keypad Enter", [](auto& s) { s.OnKeyUp(156); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh notice for each case, so no case sees another's phase.
        auto* notice = Start<Scenes::FictionScene>("FictionScene");
        for (int frame = 0; frame < 5; ++frame) Frame();
        ASSERT_EQ(notice->Alpha(), 50);
        c.act(*notice);
        Frame();
        EXPECT_EQ(notice->Alpha(), c.skips ? 40 : 60);
    }
}

TEST_F(ScreensTest, MoviesThatCannotBeOpenedEndAsIfTheyHadPlayed)
{
    // The logo goes on to the notice.
    Start<Scenes::LogoScene>("LogoScene");
    // With no content files, one frame of the logo is enough to move on to the notice.
    Frame();
    EXPECT_EQ(Current(), "FictionScene");

    // A movie with a next screen is replaced by it; one without returns to its caller.
    auto* story = new CallerProbe();
    // Swaps the notice for the caller probe; the frame lets the manager settle the replacement
    // before the movie is pushed.
    scenes->ReplaceScene(story, scenes->current);
    Frame();
    auto* movie = dynamic_cast<Scenes::MovieScene*>(scenes->CreateScene("MovieScene"));
    movie->movieName = "missing";
    // The pushed movie has no next screen, so when it fails to open it pops back to its caller
    // within one frame.
    scenes->PushScene(movie, story);
    Frame();
    EXPECT_EQ(scenes->current, story);

    auto* opening = dynamic_cast<Scenes::MovieScene*>(scenes->CreateScene("MovieScene"));
    opening->movieName = "missing";
    opening->nextScene = "TitleScene";
    // With nextScene set, the failed movie is replaced rather than popped. Only the title remains
    // live, with neither the caller nor the movie kept.
    scenes->ReplaceScene(opening, story);
    Frame();
    EXPECT_EQ(Current(), "TitleScene");
    EXPECT_EQ(scenes->LiveScenes().size(), 1u) << "every step replaced the one before";
}

TEST_F(ScreensTest, TitleReplaysTheOpeningOnlyAfterMoreThanTwoIdleMinutes)
{
    // A title that is the start screen is never resumed: its idle time starts when it is made.
    now = 900000;
    auto* title = Start<Scenes::TitleScene>("TitleScene");
    ASSERT_NE(title, nullptr);
    Frame();
    EXPECT_EQ(Current(), "TitleScene");
    // Exactly IdleMilliseconds of idle keeps the title; one more millisecond starts the opening
    // movie.
    now += Scenes::TitleScene::IdleMilliseconds;
    Frame();
    EXPECT_EQ(scenes->current, title);
    now += 1;
    Frame();
    ASSERT_EQ(Current(), "MovieScene");
    auto* movie = static_cast<Scenes::MovieScene*>(scenes->current);
    EXPECT_EQ(movie->movieName, "HXR_OP");
    EXPECT_EQ(movie->nextScene, "TitleScene");
    // (No movie file here: it ends at once and a new title follows.)
    Frame();
    ASSERT_EQ(Current(), "TitleScene");
    // A new title (the old one may have left its address to it): its idle time starts now.
    EXPECT_EQ(static_cast<Scenes::TitleScene*>(scenes->current)->idleSince, now.load());
}

TEST_F(ScreensTest, NameEntryConfirmsOnlyANameAndStartsAFreshPlay)
{
    UseStoryProbe();
    auto* title = new CallerProbe();
    scenes->current = title;
    // One frame with only the caller live, before the entry is pushed on top of it.
    Frame();
    auto* entry = dynamic_cast<Scenes::NameEntryScene*>(scenes->CreateScene("NameEntryScene"));
    ASSERT_NE(entry, nullptr);
    scenes->PushScene(entry, title);
    Frame();

    // Empty: editing again, nothing else.
    entry->nameEdit.active = 0;
    // With an empty name, OnEntry only turns editing back on; the screen stays.
    entry->OnEntry(nullptr);
    EXPECT_EQ(entry->nameEdit.active, 1);
    EXPECT_EQ(scenes->current, entry);

    // Quotes and percent signs never get into a name; "ok" stops editing and keeps the text.
    entry->nameEdit.AddCharacters("a\"b%c");
    EXPECT_EQ(entry->nameEdit.entryText.text, "abc");
    entry->OnOk(nullptr);
    EXPECT_EQ(entry->nameEdit.active, 0);
    EXPECT_EQ(entry->nameEdit.entryText.text, "abc");

    // What an earlier visit to the extras left in the play's state goes with the new play.
    playData->scriptfile = "memory_03";
    playData->scriptline = 12;
    history->AddRecord("old page", "", "", "memory_03", 4);
    entry->OnEntry(nullptr);
    auto* story = dynamic_cast<StoryProbe*>(scenes->current);
    ASSERT_NE(story, nullptr);
    // StoryProbe reports "prologue", the start script from settings, only if it was initialized
    // before StartScenario.
    EXPECT_EQ(story->startedWith, "prologue") << "initialized at once, then started";
    EXPECT_EQ(playData->givenname, "abc");
    EXPECT_EQ(playData->scriptfile, "");
    EXPECT_EQ(playData->scriptline, 0);
    EXPECT_EQ(history->Count(), 0);
    Frame();
    // After a frame, the caller under the entry is gone as well, leaving only the story.
    EXPECT_EQ(scenes->LiveScenes().size(), 1u) << "the title below goes with the old play";
}

TEST_F(ScreensTest, NameEntryGoesBackAndWithoutAStoryScreenOnlyKeepsTheName)
{
    // Requests for the story screen now fail; the failure is logged with the message checked
    // below.
    scenes->registry["ScenarioScene"] = Scenes::UnavailableScene("ScenarioScene");
    auto* title = new CallerProbe();
    scenes->current = title;
    auto* entry = dynamic_cast<Scenes::NameEntryScene*>(scenes->CreateScene("NameEntryScene"));
    scenes->PushScene(entry, title);
    Frame();
    entry->nameEdit.AddCharacters("Mio");
    // The name is still stored in play data, but with no story screen the entry stays current.
    entry->OnEntry(nullptr);
    EXPECT_EQ(playData->givenname, "Mio");
    EXPECT_EQ(scenes->current, entry);
    const auto lines = log.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "scene ScenarioScene is not available in this build.\n"),
              lines.end());

    // Back pops the entry, and after a frame only the caller remains live.
    entry->Back(nullptr);
    EXPECT_EQ(scenes->current, title);
    Frame();
    EXPECT_EQ(scenes->LiveScenes().size(), 1u);
}

TEST_F(ScreensTest, TestSceneStartsTheStoryOnItsFirstUpdate)
{
    UseStoryProbe();
    // TestScene replaces itself on its first update with the story screen, started at the
    // settings' start script.
    Start<Scenes::Scene>("TestScene");
    Frame();
    auto* story = dynamic_cast<StoryProbe*>(scenes->current);
    ASSERT_NE(story, nullptr);
    EXPECT_EQ(story->startedWith, "prologue");
    EXPECT_EQ(scenes->LiveScenes().size(), 1u);
}
