// The story screen through the scene manager, headless: which click goes where (the glossary
// box, the reading modes, the window toggle, the conductor's state), the message-window buttons
// and the screens they open over the story, jump mode ended by any path, a pressed button whose
// window stopped, and a story that is left taking only its own effects with it.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "../scenario/ScriptFolder.h"
#include "controls/Button.h"
#include "debug/DebugManager.h"
#include "log/Log.h"
#include "drawing/DirectXGraphics.h"
#include "drawing/TextureBoard.h"
#include "effects/EffectManager.h"
#include "input/InputManager.h"
#include "objects/BoardObject.h"
#include "platform/graphics/RecordingDevice.h"
#include "platform/input/InputSystem.h"
#include "platform/system/Clock.h"
#include "scenario/AlreadyReadTextManager.h"
#include "scenario/CommandManager.h"
#include "scenario/HistoryManager.h"
#include "scenes/OpenedFromStory.h"
#include "scenes/OpeningScenes.h"
#include "scenes/ScenarioScene.h"
#include "scenes/SceneManager.h"
#include "scenes/SceneRegistry.h"
#include "io/DataBaseManager.h"
#include "support/SchemaDatabase.h"
#include "variable/Preference.h"
#include "variable/SystemVariableManager.h"

namespace {

using Scenes::ScenarioScene;

// A state that counts what the conductor hands it.
class ProbeState : public Scenario::IScenarioState {
public:
    // Enter, Leave and Draw do nothing, so the probe adds no behaviour of its own to whichever
    // state id it stands in for.
    void Enter(Scenario::IScenarioScene&) override {}
    void Leave(Scenario::IScenarioScene&) override {}
    // The three update hooks return id, which SetState sets to the state id the probe was
    // installed under.
    int Update(Scenario::IScenarioScene&) override { return id; }
    int UpdateAuto(Scenario::IScenarioScene&) override { return id; }
    int UpdateSkip(Scenario::IScenarioScene&) override { return id; }
    void Draw(Scenario::IScenarioScene&) override {}
    // Each input hook appends a two-letter tag and a space, so events records what reached the
    // state and in what order, for example "ld ".
    void OnLeftButtonDown(Scenario::IScenarioScene&, Input::Point&) override { events += "ld "; }
    void OnLeftButtonUp(Scenario::IScenarioScene&, Input::Point&) override { events += "lu "; }
    void OnRightButtonDown(Scenario::IScenarioScene&, Input::Point&) override { events += "rd "; }
    void OnWheel(Scenario::IScenarioScene&, std::int32_t) override { events += "wh "; }
    void OnKeyDown(Scenario::IScenarioScene&, int) override { events += "kd "; }
    int id = 0;
    std::string events;
};

// A screen opened over the story.
class OpenedProbe : public Scenes::Scene, public Scenes::IOpenedFromStory {
public:
    // mode stays -1 unless SetOpenMode is called. The history and quick-load buttons expect -1 for
    // exactly that reason.
    void SetOpenMode(int value) override { mode = value; }
    // Takes ownership of the backdrop picture that the opener passes in.
    void SetBackdrop(std::unique_ptr<Objects::BoardObject> picture) override { backdrop = std::move(picture); }
    int mode = -1;
    std::unique_ptr<Objects::BoardObject> backdrop;
};

class StubEffect : public Effects::Effect {
public:
    // This effect never finishes. Any expiry the tests see therefore comes from its owner being
    // removed, not from the effect ending.
    bool IsFinished() override { return false; }
};

// Makes a text-box record whose object is "Window_" followed by the type, with sliding off.
Setting::TextBoxSetting::TextBox Record(const char* type)
{
    Setting::TextBoxSetting::TextBox record;
    record.type = type;
    record.object = std::string("Window_") + type;
    record.isSlide = 0;
    return record;
}

class ScenarioSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock is pinned and a recording graphics adapter is used, so the story runs headless
        // at 1024 x 576 with scripted input.
        Platform::SetClockForTesting([] { return 100000u; });
        Drawing::DirectXGraphics::SetAdapterFactoryForTesting(
            [] { return std::make_unique<Platform::Graphics::RecordingAdapter>(); });
        graphics_ = std::make_unique<Drawing::DirectXGraphics>();
        ASSERT_TRUE(graphics_->Initialize(1024, 576));
        input_ = std::make_unique<Input::InputManager>(std::make_unique<Platform::Input::ScriptedInputSystem>());
        boards_ = std::make_unique<Drawing::TextureBoardManager>();
        // A screen fade of 0 is set before any scene is built.
        preference_.screenfade = 0;
        folder_.settings.textBox.textBox = {Record("dialogue"), Record("monologue"), Record("history")};
        marks_.SetMarkers("");
        scenes_ = std::make_unique<Scenes::SceneManager>();
        scenes_->LoadRegistry();
        // Effects look up objects in whichever scene is current at the moment of the call, or get
        // null when there is none.
        effects_.currentObjects = [this]() -> Objects::ObjectManager* {
            return scenes_ && scenes_->current ? &scenes_->current->objectManager : nullptr;
        };
        story_ = dynamic_cast<ScenarioScene*>(scenes_->CreateScene("ScenarioScene"));
        ASSERT_NE(story_, nullptr);
        scenes_->current = story_;
        // The manager's pending initialize is cleared, and the story is then initialized here by
        // hand before its text box is read.
        scenes_->ClearPendingInitialize();
        story_->Initialize();
        box_ = story_->CurrentTextBox();
        ASSERT_NE(box_, nullptr);
        // Three bare buttons are added to the window layout so that Button(name) finds them and
        // their selected flags can be checked.
        for (const char* name : {"tbU_AUTO", "tbU_SKIP", "tbU_JUMP"}) {
            auto button = std::make_unique<Controls::Button>();
            button->name = name;
            box_->windowLayout.children.push_back(std::move(button));
        }
        // The probe for the text-wait state is installed once here. SetState reuses it for that
        // id.
        auto probe = std::make_unique<ProbeState>();
        state_ = probe.get();
        story_->conductor.SetState(Scenario::StateTextWait, std::move(probe));
        SetState(Scenario::StateTextWait);
        ShowBox();
        input_->inputAvailable = 1;
    }
    void TearDown() override
    {
        scenes_.reset();
        boards_.reset();
        input_.reset();
        graphics_.reset();
        // The test hooks are cleared after the objects that use them have been destroyed.
        Drawing::DirectXGraphics::SetAdapterFactoryForTesting(nullptr);
        Platform::SetClockForTesting({});
    }

    // Any id other than text wait gets a fresh probe on each call. The cast assumes the slot for
    // id holds a ProbeState. The probe's events are cleared, and the conductor's stateId is set
    // directly without a transition.
    void SetState(int id)
    {
        // Every id answers through the probe, so the routing can be seen whatever the state.
        if (id != Scenario::StateTextWait) story_->conductor.SetState(id, std::make_unique<ProbeState>());
        auto* probe = dynamic_cast<ProbeState*>(story_->conductor.State(id));
        probe->id = id;
        probe->events.clear();
        state_ = probe;
        story_->conductor.stateId = id;
    }
    void ShowBox()
    {
        box_->SetOpenState(Objects::TextBoxOpen);
        box_->visible = 1;
    }
    Controls::Button* Button(const char* name) { return box_->FindButton(name); }
    // inputAvailable is set again before each update, because the handlers clear it when they
    // consume input.
    void Frame()
    {
        input_->inputAvailable = 1;
        scenes_->Update();
    }

    Input::Point point_{500, 300};
    TestSupport::ScriptFolder folder_;
    Debug::DebugManager log_;
    std::unique_ptr<Drawing::DirectXGraphics> graphics_;
    std::unique_ptr<Input::InputManager> input_;
    std::unique_ptr<Drawing::TextureBoardManager> boards_;
    Variable::Preference preference_;
    Scenario::HistoryManager history_;
    Scenario::AlreadyReadTextManager marks_;
    Effects::EffectManager effects_;
    std::unique_ptr<Scenes::SceneManager> scenes_;
    ScenarioScene* story_ = nullptr;
    Objects::TextBox* box_ = nullptr;
    ProbeState* state_ = nullptr;
};

enum class Event { LeftDown, LeftUp, RightDown, Wheel, KeyDown };

// Each row sets a reading mode and a state, sends one event, and checks four things: the mode
// after, what the probe received, whether input is still available, and the window's open state.
TEST_F(ScenarioSceneTest, EachClickReachesOneConsumer)
{
    struct Case {
        const char* what;
        Event event;
        int mode;
        int state;
        // openBefore and openAfter are raw values. 0 is the open state that ShowBox sets, and 3
        // marks a window closed before the event. A toggle leaves 1 when it reopens the window and
        // 2 when it closes it.
        int openBefore;
        int modeAfter;
        const char* stateGets;
        int inputAfter;
        int openAfter;
    };
    using namespace Scenario;
    // In auto or skip-all on a text wait, a left press only ends the mode and consumes the input.
    // The choice and touch-game states, and jump mode, keep their mode and pass the press on.
    const Case cases[] = {
        {"auto ends on a left press", Event::LeftDown, ReadAuto, StateTextWait, 0, ReadNormal, "", 0, 0},
        {"skip ends on a left press", Event::LeftDown, ReadSkipAll, StateTextWait, 0, ReadNormal, "", 0, 0},
        {"a choice keeps skip and its click", Event::LeftDown, ReadSkipRead, StateSelect, 0, ReadSkipRead, "ld ", 1, 0},
        {"the touch game keeps auto", Event::LeftDown, ReadAuto, StateSkinship, 0, ReadAuto, "ld ", 1, 0},
        {"normal left press", Event::LeftDown, ReadNormal, StateTextWait, 0, ReadNormal, "ld ", 1, 0},
        {"jump mode is not ended by a click", Event::LeftDown, ReadJump, StateTextWait, 0, ReadJump, "ld ", 1, 0},
        {"left release opens a hidden window", Event::LeftUp, ReadNormal, StateTextWait, 3, ReadNormal, "", 0, 1},
        {"left release on a shown window", Event::LeftUp, ReadNormal, StateTextWait, 0, ReadNormal, "lu ", 1, 0},
        {"right press ends skip, no toggle", Event::RightDown, ReadSkipAll, StateTextWait, 0, ReadNormal, "", 0, 0},
        {"right press closes the window", Event::RightDown, ReadNormal, StateTextWait, 0, ReadNormal, "rd ", 1, 2},
        {"right press opens it again", Event::RightDown, ReadNormal, StateTextWait, 3, ReadNormal, "rd ", 1, 1},
        {"no toggle in the touch game", Event::RightDown, ReadNormal, StateSkinship, 0, ReadNormal, "rd ", 1, 0},
        {"wheel", Event::Wheel, ReadNormal, StateTextWait, 0, ReadNormal, "wh ", 1, 0},
        {"key", Event::KeyDown, ReadNormal, StateTextWait, 0, ReadNormal, "kd ", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetState(c.state);
        story_->conductor.readingMode = c.mode;
        ShowBox();
        if (c.openBefore == 3) box_->SetOpenState(Objects::TextBoxClosed);
        input_->inputAvailable = 1;
        switch (c.event) {
        // Every event uses the same point, and the state gets what is left after the story's own
        // handling.
        case Event::LeftDown: story_->OnLeftButtonDown(point_); break;
        case Event::LeftUp: story_->OnLeftButtonUp(point_); break;
        case Event::RightDown: story_->OnRightButtonDown(point_); break;
        case Event::Wheel: story_->OnWheel(-120); break;
        case Event::KeyDown: story_->OnKeyDown(28); break;
        }
        EXPECT_EQ(story_->conductor.readingMode, c.modeAfter);
        EXPECT_EQ(state_->events, c.stateGets);
        EXPECT_EQ(input_->inputAvailable, c.inputAfter);
        EXPECT_EQ(box_->openState, c.openAfter);
    }
}

TEST_F(ScenarioSceneTest, TheGlossaryBoxTakesTheNextClickAndHoldsButtonsBack)
{
    // While tipsState is 2, the glossary box takes the press and release, and they never reach the
    // state.
    story_->tipsBox.tipsState = 2;
    story_->OnLeftButtonDown(point_);
    story_->OnLeftButtonUp(point_);
    EXPECT_EQ(state_->events, "") << "the release only closes the box";
    EXPECT_EQ(input_->inputAvailable, 0);
    EXPECT_NE(story_->tipsBox.tipsState, 2);

    story_->tipsBox.tipsState = 2;
    story_->OnRightButtonDown(point_);
    EXPECT_EQ(box_->openState, Objects::TextBoxOpen) << "no window toggle";

    // A pending button is held back while tipsState is 2 and runs on the first frame after it
    // returns to 0.
    story_->tipsBox.tipsState = 2;
    story_->pendingButton = "tbU_AUTO";
    Frame();
    EXPECT_EQ(story_->conductor.readingMode, Scenario::ReadNormal) << "the button waits";
    EXPECT_EQ(story_->pendingButton, "tbU_AUTO");
    story_->tipsBox.tipsState = 0;
    Frame();
    EXPECT_EQ(story_->conductor.readingMode, Scenario::ReadAuto);
    EXPECT_TRUE(story_->pendingButton.empty());
}

TEST_F(ScenarioSceneTest, ButtonsOpenTheirScreensOverTheStoryWhenThereAreAny)
{
    // The registry entries are replaced with probes, so each button's screen can be checked for
    // its caller and open mode.
    scenes_->registry["SaveLoadScene"] = [] { return new OpenedProbe(); };
    scenes_->registry["HistoryScene"] = [] { return new OpenedProbe(); };
    scenes_->registry["QuickLoadScene"] = [] { return new OpenedProbe(); };
    struct Case {
        const char* button;
        int mode;
    };
    // Save opens in mode 0 and load in mode 1. History and quick load never set a mode, so they
    // read -1.
    for (const Case c : {Case{"tbD_SAVE", 0}, Case{"tbD_LOAD", 1}, Case{"tbD_HISTORY", -1}, Case{"tbU_QLOAD", -1}}) {
        SCOPED_TRACE(c.button);
        story_->DispatchTextBoxButton(c.button);
        auto* opened = dynamic_cast<OpenedProbe*>(scenes_->current);
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->caller, story_);
        EXPECT_EQ(opened->mode, c.mode);
        scenes_->ReturnToCaller(opened);
        Frame();
        EXPECT_EQ(scenes_->current, story_);
    }
    // A screen this build does not have: nothing opens, the button is used up.
    scenes_->registry["QuickLoadScene"] = Scenes::UnavailableScene("QuickLoadScene");
    for (const char* button : {"tbU_QLOAD"}) {
        story_->pendingButton = button;
        Frame();
        EXPECT_EQ(scenes_->current, story_) << button;
        EXPECT_TRUE(story_->pendingButton.empty()) << button;
    }
    story_->DispatchTextBoxButton("tbU_x");
    // An unknown button starts closing the message window.
    EXPECT_EQ(box_->openState, Objects::TextBoxClosing);

    // A script's movie plays on the movie screen over the story; a movie that cannot be opened
    // is logged with the place of the script line that asked for it.
    {
        // The source place lives only in this block, yet the movie's log line, written after the
        // block ends, still carries " [story:9]". The place is therefore taken when the movie is
        // asked for.
        const Logging::Source place("story", 9);
        ASSERT_TRUE(story_->OpenMovie("sea"));
    }
    auto* movie = dynamic_cast<Scenes::MovieScene*>(scenes_->current);
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->caller, story_);
    EXPECT_EQ(movie->movieName, "sea");
    EXPECT_TRUE(movie->nextScene.empty()) << "it comes back to the story";
    movie->Initialize();
    const std::vector<std::string> lines = log_.Lines();
    ASSERT_FALSE(lines.empty());
    // rfind with position 0 tests that the last line begins with the movie-load failure message.
    EXPECT_EQ(lines.back().rfind("ムービーファイルの読み込みに失敗しました。", 0), 0u) << lines.back();
    EXPECT_NE(lines.back().find(" [story:9]"), std::string::npos) << lines.back();
}

// A message-window button asked for while the page's script is under way (a frame's time bound
// cut it, or a script that never waits) is taken in the frame it was asked for, a save as any
// other: no button waits behind the script.
TEST_F(ScenarioSceneTest, AButtonIsTakenAtOnceWhileThePagesScriptIsUnderWay)
{
    scenes_->registry["SaveLoadScene"] = [] { return new OpenedProbe(); };
    std::uint32_t now = 100000;
    // The lambda reads now by reference, so the test moves the clock between frames.
    Platform::SetClockForTesting([&now] { return now; });
    // "cost" takes the whole of a frame's script time.
    struct Command : Scenario::ScriptCommand {
        explicit Command(std::uint32_t* clock) : clock(clock) {}
        // Each execution adds a whole frame's script budget to the clock, so a frame runs one
        // "cost" element and stops. The frames count is therefore the number of elements queued.
        int Execute(Scenario::IScenarioScene*, Scenario::Element&) override
        {
            *clock += Scenario::MaxMillisecondsPerFrame;
            return Scenario::StatePlaying;
        }
        std::uint32_t* clock;
    };
    Scenario::CommandManager commands;
    commands.AddCommand("cost", std::make_unique<Command>(&now));
    Scenario::ScenarioConductor& conductor = story_->conductor;
    // The last case queues RunawayFrames + 5 elements, so a button is also taken while a runaway
    // script is still running.
    const struct {
        const char* button;
        int mode;
        int frames;  // the page's script takes that many frames
    } cases[] = {
        {"tbU_QSAVE", Scenario::ReadNormal, 3},  {"tbU_QSAVE", Scenario::ReadAuto, 3},
        {"tbU_QSAVE", Scenario::ReadSkipAll, 3}, {"tbD_SAVE", Scenario::ReadNormal, 3},
        {"tbU_x", Scenario::ReadNormal, 3},      {"tbU_QSAVE", Scenario::ReadNormal, Scenario::RunawayFrames + 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " mode " + std::to_string(c.mode) + " frames " + std::to_string(c.frames));
        conductor.readingMode = c.mode;
        for (int i = 0; i < c.frames; ++i) conductor.frontQueue.PushBack(std::make_unique<Scenario::Element>("cost", 0));
        conductor.stateId = Scenario::StatePlaying;
        Frame();
        now += 16;
        // After one frame the time bound has left elements in the queue, so the page's script is
        // still under way when the button is asked for.
        ASSERT_FALSE(conductor.frontQueue.Empty()) << "the time bound cut the page";
        story_->pendingButton = c.button;
        Frame();
        now += 16;
        EXPECT_TRUE(story_->pendingButton.empty()) << "taken in the frame it was asked for";
        if (std::string(c.button) == "tbD_SAVE") EXPECT_NE(scenes_->current, story_) << "the save screen is open";
        if (scenes_->current != story_) {
            scenes_->ReturnToCaller(scenes_->current);
            Frame();
        }
        ASSERT_EQ(scenes_->current, story_);
        // The queue is cleared and text wait restored, so each case starts from the same state.
        conductor.frontQueue.Clear();
        SetState(Scenario::StateTextWait);
    }
    conductor.readingMode = Scenario::ReadNormal;
}

TEST_F(ScenarioSceneTest, AutoAndSkipTogglesFollowTheModeAndSkipWaitsForReadPages)
{
    // The page script has a speaker line, one text line and a page break. The skip checks read the
    // read marks for this script.
    folder_.Script("page", "＠A\nab\n<pb>\n");
    marks_.LoadScript("page");
    box_->scriptFile = "page";
    box_->scriptLine = 0;
    story_->DispatchTextBoxButton("tbU_AUTO");
    EXPECT_EQ(story_->conductor.readingMode, Scenario::ReadAuto);
    EXPECT_EQ(Button("tbU_AUTO")->selected, 1);
    story_->DispatchTextBoxButton("tbU_AUTO");
    EXPECT_EQ(story_->conductor.readingMode, Scenario::ReadNormal);
    EXPECT_EQ(Button("tbU_AUTO")->selected, 0);

    story_->DispatchTextBoxButton("tbU_SKIP");
    EXPECT_EQ(story_->conductor.readingMode, Scenario::ReadNormal) << "an unread page is not skipped";
    EXPECT_EQ(Button("tbU_SKIP")->selected, 0);
    marks_.MarkRead("page", 0);
    story_->DispatchTextBoxButton("tbU_SKIP");
    EXPECT_EQ(story_->conductor.readingMode, Scenario::ReadSkipRead);
    EXPECT_EQ(Button("tbU_SKIP")->selected, 1);
    story_->DispatchTextBoxButton("tbU_SKIP");
    EXPECT_EQ(story_->conductor.readingMode, Scenario::ReadNormal);
    preference_.skipmode = 1;
    box_->scriptLine = 1;
    story_->DispatchTextBoxButton("tbU_SKIP");
    EXPECT_EQ(story_->conductor.readingMode, Scenario::ReadSkipAll) << "skipping everything needs no read mark";
}

TEST_F(ScenarioSceneTest, QuickSavesStayInsideTheirRing)
{
    struct Case {
        int stored;
        int slot;
    };
    // Stored values from 100 to 199 are kept. 0, 200, 42 and -1 all fall back to 100, so a quick
    // save never leaves slots 100..199.
    for (const Case c : {Case{0, 100}, Case{101, 101}, Case{199, 199}, Case{200, 100}, Case{42, 100}, Case{-1, 100}})
        EXPECT_EQ(ScenarioScene::QuickSaveSlot(c.stored), c.slot) << c.stored;
}

TEST_F(ScenarioSceneTest, JumpModeEndsByAnyPathWithItsBoardAndWindowBack)
{
    // With jumpmode 0 the jump button leaves the mode at normal.
    preference_.jumpmode = 0;
    story_->DispatchTextBoxButton("tbU_JUMP");
    EXPECT_EQ(story_->conductor.readingMode, Scenario::ReadNormal) << "jumping is switched off";

    preference_.jumpmode = 1;
    story_->DispatchTextBoxButton("tbU_JUMP");
    ASSERT_EQ(story_->conductor.readingMode, Scenario::ReadJump);
    // Jump mode adds a ColorBoard found by 21 and JumpBoardName, and hides the script text. Ten
    // frames bring the board to full alpha.
    auto* board = dynamic_cast<Objects::ColorBoard*>(story_->objectManager.FindObject(21, ScenarioScene::JumpBoardName));
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(box_->scriptHidden, 1);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(board->BoardAlpha(), 255);

    // A scene wait that ends the reading modes drops jump mode without calling EndJump.
    story_->conductor.readingMode = Scenario::ReadNormal;
    Frame();
    EXPECT_EQ(board->fadeState, 2) << "the black board fades";
    EXPECT_EQ(folder_.play.selectflag, 1);
    EXPECT_EQ(box_->openState, Objects::TextBoxOpening);
    for (int i = 0; i < 12; ++i) Frame();
    EXPECT_EQ(story_->objectManager.FindObject(21, ScenarioScene::JumpBoardName), nullptr);
}

TEST_F(ScenarioSceneTest, APressWhoseWindowStoppedIsForgotten)
{
    Controls::Button* autoButton = Button("tbU_AUTO");
    // The pending "deciding" press is kept while the button's click effect runs. It is dropped on
    // the first frame after the window is hidden.
    story_->pendingButton = Objects::PendingButtonDeciding;
    autoButton->state = Controls::ButtonEffect;
    Frame();
    EXPECT_EQ(story_->pendingButton, Objects::PendingButtonDeciding) << "the click effect still runs";
    box_->visible = 0;  // an effect took the window off
    Frame();
    EXPECT_TRUE(story_->pendingButton.empty());
}

TEST_F(ScenarioSceneTest, ALeftStoryTakesOnlyItsOwnEffects)
{
    auto* ownEffect = new StubEffect();
    story_->objectManager.AddObject(ownEffect, 0);
    // Lifetime hands out a weak pointer that expires when the effect is destroyed, so each
    // effect's end can be watched from outside.
    const std::weak_ptr<Effects::Effect*> own = ownEffect->Lifetime();
    auto* next = new OpenedProbe();
    auto* nextEffect = new StubEffect();
    next->objectManager.AddObject(nextEffect, 0);
    const std::weak_ptr<Effects::Effect*> theirs = nextEffect->Lifetime();
    // The current transition points at the story's own effect, so leaving the story must also
    // clear it.
    effects_.currentTransition = ownEffect;

    // Replacing the story destroys its effect at once and clears the transition. The next screen's
    // effect stays alive, and after one frame only one scene is alive.
    scenes_->ReplaceScene(next, story_);
    EXPECT_TRUE(own.expired()) << "gone before the next screen runs";
    EXPECT_EQ(effects_.currentTransition, nullptr);
    Frame();  // the story is finalized and deleted at the end of this pass
    EXPECT_FALSE(theirs.expired()) << "the next screen keeps its effects";
    EXPECT_EQ(scenes_->LiveScenes().size(), 1u);
}

// The options, a voice switch and a system variable changed during the story are in the save
// database once it ends, not only after the next save or at shutdown.
TEST_F(ScenarioSceneTest, AnEndingStoryWritesTheOptionsAndTheSystemVariables)
{
    IO::DataBaseManager databases;
    SQLite::Connection& db = databases.GetSaveDb();
    // An in-memory database gets the save schema and one voice row with play set to 1, which the
    // preference loads.
    ASSERT_TRUE(db.Open(":memory:"));
    TestSupport::ApplySchema(db, "savedata", true);
    ASSERT_TRUE(db.Execute("INSERT INTO charactervoicedata VALUES ('mio', 1)"));
    ASSERT_TRUE(preference_.DeserializeCharacterVoices(db));
    Variable::SystemVariableManager systemVariables;
    systemVariables.Add("seen_ending", 1);
    preference_.messagespeed = 4;
    ASSERT_GT(preference_.CharacterVoiceCount(), 0);
    // The last voice in the preference has play turned off. The check below expects the 'mio' row
    // to read 0 afterwards.
    preference_.GetCharacterVoice(preference_.CharacterVoiceCount() - 1)->play = 0;
    // Returns the first column of the first row, or -1 when the statement fails or returns no row.
    const auto value = [&](const char* sql) {
        auto s = db.Prepare(sql);
        return s && s->StepRow() ? s->ColumnInt(0) : -1;
    };

    // The story is replaced and given one frame to end. The three checks then read what it wrote.
    scenes_->ReplaceScene(new OpenedProbe(), story_);
    Frame();
    EXPECT_EQ(value("SELECT messagespeed FROM systemdata WHERE id = 0"), 4);
    EXPECT_EQ(value("SELECT play FROM charactervoicedata WHERE name = 'mio'"), 0);
    EXPECT_EQ(value("SELECT value FROM systemvariable WHERE name = 'seen_ending'"), 1);
}

}  // namespace

namespace {

// An empty scene registered as the title, so the test can see that the title screen opened.
class TitleProbe : public Scenes::Scene {};

TEST_F(ScenarioSceneTest, ARestoredPageStartsAtItsVoiceAndAMissingScriptLeadsToTheTitle)
{
    folder_.Script("saved", "<bgm name=\"b\">\n"   // 0
                            "<voice name=\"v1\">\n"  // 1
                            "＠A\n"                  // 2
                            "text\n"                 // 3
                            "<pb>\n");               // 4
    struct Case {
        int stored;
        int resumed;
    };
    for (const Case c : {Case{0, 0}, Case{2, 1}, Case{3, 3}, Case{1, 1}}) {
        folder_.play.scriptfile = "saved";
        folder_.play.scriptline = c.stored;
        story_->ResumeFromPlayData();
        EXPECT_EQ(folder_.play.scriptline, c.resumed) << c.stored;
        EXPECT_EQ(story_->conductor.stateId, Scenario::StatePlaying);
    }

    scenes_->registry["TitleScene"] = [] { return new TitleProbe(); };
    const std::size_t before = log_.Lines().size();
    // A missing script writes exactly one log line naming it and opens the title. After a frame,
    // only the title is alive.
    folder_.play.scriptfile = "gone";
    folder_.play.scriptline = 3;
    story_->ResumeFromPlayData();
    EXPECT_EQ(log_.Lines().size(), before + 1) << "one line says what is missing";
    EXPECT_NE(log_.Lines().back().find("gone"), std::string::npos);
    EXPECT_NE(dynamic_cast<TitleProbe*>(scenes_->current), nullptr);
    Frame();
    EXPECT_EQ(scenes_->LiveScenes().size(), 1u) << "the story goes";
}

}  // namespace

TEST_F(ScenarioSceneTest, AReplayBuildsOnlyItsOwnTwoWindowsUnderTheStoryNames)
{
    // Five records: two story windows, two memory windows and the history window.
    folder_.settings.textBox.textBox = {Record("dialogue"), Record("monologue"), Record("memory_dialogue"),
                                        Record("memory_monologue"), Record("history")};
    // Collects the window names in the container's own order, which the expectations show is
    // alphabetical.
    auto names = [](const ScenarioScene& scene) {
        std::vector<std::string> list;
        for (const auto& entry : scene.textBoxes) list.push_back(entry.first);
        return list;
    };
    // The manager keeps every scene it makes and deletes them with itself.
    auto* story = dynamic_cast<ScenarioScene*>(scenes_->CreateScene("ScenarioScene"));
    auto* replay = dynamic_cast<ScenarioScene*>(scenes_->CreateScene("MemoryScene"));
    ASSERT_NE(story, nullptr);
    ASSERT_NE(replay, nullptr);
    story->Initialize();
    replay->Initialize();
    // The story gets every window except history. The replay builds only two windows, and they
    // take the story names "dialogue" and "monologue".
    EXPECT_EQ(names(*story),
              (std::vector<std::string>{"dialogue", "memory_dialogue", "memory_monologue", "monologue"}));
    EXPECT_EQ(names(*replay), (std::vector<std::string>{"dialogue", "monologue"}));
}
