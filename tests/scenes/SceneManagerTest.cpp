// The scene manager's scene changes (who is current, when scenes are resumed, initialized,
// finalized and deleted), the cross-fade, the modal dialog and the routing of input, on scenes
// that write what happens to them into one journal.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/Button.h"
#include "debug/DebugManager.h"
#include "drawing/DirectXGraphics.h"
#include "drawing/TextureBoard.h"
#include "effects/EffectManager.h"
#include "input/InputManager.h"
#include "objects/BoardObject.h"
#include "windows/Dialog.h"
#include "platform/graphics/RecordingDevice.h"
#include "platform/input/InputSystem.h"
#include "scenes/Scene.h"
#include "scenes/SceneManager.h"
#include "scenes/SceneRegistry.h"
#include "scenario/StoryFakes.h"
#include "variable/Preference.h"

namespace {

// Every probe writes here, including its destructor, so deletions appear in the order they happen.
// SetUp clears it for each test.
std::vector<std::string> journal;

// Writes each lifecycle and input call as "id:Event". The onUpdate, onInitialize and onFinalize
// hooks run once, while onAnswer runs on every answer.
struct ProbeScene : Scenes::Scene {
    explicit ProbeScene(std::string id) : id(std::move(id)) {}
    ~ProbeScene() override { journal.push_back(id + ":delete"); }
    void Initialize() override
    {
        Scene::Initialize();
        journal.push_back(id + ":Initialize");
        // std::exchange empties the hook before calling it, so it fires only once, and a hook that
        // brings the same call back does not run itself again.
        if (onInitialize) std::exchange(onInitialize, nullptr)();
    }
    void Finalize() override
    {
        Scene::Finalize();
        journal.push_back(id + ":Finalize");
        if (onFinalize) std::exchange(onFinalize, nullptr)();
    }
    void Update() override
    {
        journal.push_back(id + ":Update");
        if (onUpdate) std::exchange(onUpdate, nullptr)();
    }
    void Render() override { journal.push_back(id + ":Render"); }
    void Suspend() override { journal.push_back(id + ":Suspend"); }
    void Resume() override { journal.push_back(id + ":Resume"); }
    void OnLeftButtonUp(Input::Point&) override { journal.push_back(id + ":LeftUp"); }
    void OnKeyUp(int key) override { journal.push_back(id + ":Key" + std::to_string(key)); }
    void OnDialogResult(const std::string& name, int answer) override
    {
        journal.push_back(id + ":Answer " + name + " " + std::to_string(answer));
        if (onAnswer) onAnswer();
        // The base handler runs after the journal entry and the hook, so base actions such as the
        // "quit" on a GameEnd yes are logged after the answer.
        Scene::OnDialogResult(name, answer);
    }
    std::string id;
    std::function<void()> onUpdate;
    std::function<void()> onAnswer;
    std::function<void()> onInitialize;
    std::function<void()> onFinalize;
};

// A button standing on a scene's layer, counting the presses it gets from the input manager.
struct CountingButton : Controls::Button {
    CountingButton()
    {
        // A 100×100 rectangle at the origin with full alpha, so a click at (10, 10) lands on it.
        normalRect = {0, 0, 100, 100};
        alpha = 255;
    }
    void OnLeftButtonDown(Input::Point&) override { ++presses; }
    int presses = 0;
};

// A story screen: its current message window records the input switch.
struct StoryProbe : ProbeScene, TestSupport::FakeScene {
    using ProbeScene::ProbeScene;
    // Hands effects and DeleteAllObjects the scene's own objectManager, the one the transition
    // test clears.
    Objects::ObjectManager* GetObjectManager() override { return &objectManager; }
};

// Counts its deletions: a board deleted twice shows as 2.
int boardDeletions = 0;
struct CountedBoard : Objects::BoardObject {
    // Counting in the destructor exposes a cover that is deleted twice: the count would reach 2.
    ~CountedBoard() override { ++boardDeletions; }
};

// Stands for a transition: a cover board of its own on the top layer, taken off in Finalize.
struct CoveringEffect : Effects::Effect {
    explicit CoveringEffect(std::string id) : id(std::move(id)) {}
    void Initialize() override
    {
        cover = new CountedBoard();
        // The cover goes on layer 21 of the current stage, the same layer GetLayer reports.
        Stage()->AddObject(cover, 21);
    }
    void Finalize() override
    {
        journal.push_back(id + ":Finalize");
        // Finalize can be called again after the cover is gone. The null check makes any later
        // call only a journal line, which is how the tests count finalizations.
        if (cover == nullptr) return;
        // If there is no stage any more, the cover is only deleted.
        if (Objects::ObjectManager* stage = Stage()) stage->RemoveObject(cover, 21);
        delete cover;
        cover = nullptr;
    }
    void Update() override {}
    bool IsFinished() override { return finished; }
    int GetLayer() override { return 21; }
    std::string id;
    CountedBoard* cover = nullptr;
    bool finished = false;
};

class SceneManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        journal.clear();
        boardDeletions = 0;
        Drawing::DirectXGraphics::SetAdapterFactoryForTesting(
            [] { return std::make_unique<Platform::Graphics::RecordingAdapter>(); });
        graphics = std::make_unique<Drawing::DirectXGraphics>();
        ASSERT_TRUE(graphics->Initialize(1024, 576));
        auto system = std::make_unique<Platform::Input::ScriptedInputSystem>();
        keys = system.get();
        input = std::make_unique<Input::InputManager>(std::move(system));
        input->Initialize();
        boards = std::make_unique<Drawing::TextureBoardManager>();
        preference = std::make_unique<Variable::Preference>();
        // With the fade off, scene changes take effect without a snapshot unless a test turns the
        // fade on.
        preference->screenfade = 0;
        effects = std::make_unique<Effects::EffectManager>();
        scenes = std::make_unique<Scenes::SceneManager>();
        scenes->ConnectEffects(*effects);
        // The manager listens to both mouse and keyboard, so Click and PressAndReleaseKey reach
        // scenes the way real input would.
        input->AddMouseListener(scenes.get());
        input->AddKeyboardListener(scenes.get());
        scenes->onQuit = [] { journal.push_back("quit"); };
        first = Make("A");
        scenes->current = first;
        // One frame initializes and draws A before the test starts. The journal is then cleared so
        // tests see only their own events.
        Frame();
        journal.clear();
    }

    void TearDown() override
    {
        // Scenes go first: their effects leave through the manager.
        scenes.reset();
        effects.reset();
        preference.reset();
        boards.reset();
        input.reset();
        graphics.reset();
        Drawing::DirectXGraphics::SetAdapterFactoryForTesting(nullptr);
    }

    ProbeScene* Make(const std::string& id) { return new ProbeScene(id); }
    void Frame()
    {
        scenes->Update();
        scenes->Draw();
    }
    // Checks the manager's list of owned scenes without dereferencing, so a pointer to a deleted
    // scene can still be asked about.
    bool Alive(const Scenes::Scene* scene) const
    {
        const auto& live = scenes->LiveScenes();
        return std::any_of(live.begin(), live.end(), [scene](const auto& owned) { return owned.get() == scene; });
    }
    // A left click at (x, y) through the input manager, as the player makes it.
    void Click(int x, int y)
    {
        keys->cursor = {x, y};
        keys->mouse.buttons[0] = 0x80;
        input->Update();
        keys->mouse.buttons[0] = 0;
        input->Update();
    }
    void PressAndReleaseKey(int key)
    {
        keys->keys[key] = 0x80;
        input->Update();
        keys->keys[key] = 0;
        input->Update();
    }

    Debug::DebugManager log;
    std::unique_ptr<Drawing::DirectXGraphics> graphics;
    Platform::Input::ScriptedInputSystem* keys = nullptr;
    std::unique_ptr<Input::InputManager> input;
    std::unique_ptr<Drawing::TextureBoardManager> boards;
    std::unique_ptr<Variable::Preference> preference;
    std::unique_ptr<Effects::EffectManager> effects;
    std::unique_ptr<Scenes::SceneManager> scenes;
    ProbeScene* first = nullptr;
};

using Journal = std::vector<std::string>;

// One scene change, with the journal expected at the change and during the next frame, the scene
// expected to be current afterwards, and which of A and B should still be live.
struct ChangeCase {
    const char* name;
    // Makes the change on the manager, with A current and B made by the case.
    std::function<void(Scenes::SceneManager&, ProbeScene* a, ProbeScene* b)> change;
    Journal atChange;
    Journal nextFrame;
    const char* current;
    bool aAlive;
    bool bAlive;
};

}  // namespace

// Every case expects "B:Initialize" even when B never becomes current: a scene is live from
// construction and is initialized before the next frame is drawn.
TEST_F(SceneManagerTest, SceneChangesResumeFirstInitializeBeforeDrawingAndDeleteAfterTheUpdate)
{
    const std::vector<ChangeCase> cases = {
        {"push", [](auto& m, auto* a, auto* b) { m.PushScene(b, a); }, {"A:Suspend", "B:Resume"},
         {"B:Initialize", "B:Update", "B:Render"}, "B", true, true},
        {"replace", [](auto& m, auto* a, auto* b) { m.ReplaceScene(b, a); }, {"A:Suspend", "B:Resume"},
         {"B:Initialize", "B:Update", "A:Finalize", "A:delete", "B:Render"}, "B", false, true},
        {"return", [](auto& m, auto* a, auto* b) {
             m.PushScene(b, a);
             journal.clear();
             m.ReturnToCaller(b);
         },
         {"B:Suspend", "A:Resume"}, {"B:Initialize", "A:Update", "B:Finalize", "B:delete", "A:Render"}, "A", true,
         false},
        {"return without a caller", [](auto& m, auto* a, auto*) { m.ReturnToCaller(a); }, {},
         {"B:Initialize", "A:Update", "A:Render"}, "A", true, true},
        {"replace with no scene", [](auto& m, auto* a, auto*) { m.ReplaceScene(nullptr, a); }, {},
         {"B:Initialize", "A:Update", "A:Render"}, "A", true, true},
        {"clear others", [](auto& m, auto* a, auto* b) {
             m.PushScene(b, a);
             journal.clear();
             m.ClearOtherScenes();
         },
         {"A:Finalize", "A:delete"}, {"B:Initialize", "B:Update", "B:Render"}, "B", false, true},
        {"return or title without a title", [](auto& m, auto* a, auto*) { m.ReturnToCallerOrTitle(a); }, {},
         {"B:Initialize", "A:Update", "A:Render"}, "A", true, true},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilding the fixture gives each case a fresh manager, with A current and already
        // initialized.
        TearDown();
        SetUp();
        ProbeScene* a = first;
        ProbeScene* b = Make("B");
        c.change(*scenes, a, b);
        EXPECT_EQ(journal, c.atChange);
        journal.clear();
        Frame();
        EXPECT_EQ(journal, c.nextFrame);
        EXPECT_EQ(static_cast<ProbeScene*>(scenes->current)->id, c.current);
        EXPECT_EQ(Alive(a), c.aAlive);
        EXPECT_EQ(Alive(b), c.bAlive);
        // After a push, B's caller is A. After a replace, A is gone and B has no caller.
        if (c.bAlive && c.current == std::string("B")) { EXPECT_EQ(b->caller, c.aAlive ? a : nullptr); }
    }
}

TEST_F(SceneManagerTest, AChangeMadeInAnUpdateKeepsTheOldSceneUntilTheEndOfThatPass)
{
    // Replacing A inside its own Update: A stays usable until the update returns, and is finalized
    // and deleted before B initializes and renders.
    first->onUpdate = [this] {
        scenes->ReplaceScene(Make("B"), first);
        journal.push_back("A still here: " + first->id);
    };
    Frame();
    EXPECT_EQ(journal, (Journal{"A:Update", "A:Suspend", "B:Resume", "A still here: A", "A:Finalize", "A:delete", "B:Initialize",
                                "B:Render"}));
}

// Scenes made by a Finalize and scenes deleted by an Initialize: the manager's own walks stay on
// scenes that still live.
TEST_F(SceneManagerTest, AFinalizeThatMakesScenesAndAnInitializeThatDeletesOneAreSafe)
{
    // Enough new scenes that the list of live scenes must grow while the replaced one finalizes.
    first->onFinalize = [this] {
        // The 40 scenes made here plus B account for the 41 live scenes checked below.
        for (int i = 0; i < 40; ++i) Make("N" + std::to_string(i));
    };
    ProbeScene* b = Make("B");
    scenes->ReplaceScene(b, first);
    Frame();
    EXPECT_FALSE(Alive(first));
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "A:delete"), 1);
    EXPECT_EQ(scenes->LiveScenes().size(), 41u);
    EXPECT_EQ(std::count_if(journal.begin(), journal.end(),
                            [](const std::string& line) { return line.starts_with("N") && line.ends_with(":Initialize"); }),
              40)
        << "initialized before the frame is drawn";

    // The new current scene clears the others while one made with it still waits to initialize.
    scenes->ClearOtherScenes();
    ProbeScene* c = Make("C");
    ProbeScene* d = Make("D");
    scenes->ReplaceScene(c, b);
    // C's Initialize runs while B, the replaced scene, and D, never initialized, are both still
    // pending. The expected journal shows both finalized and deleted before C updates.
    c->onInitialize = [this] { scenes->ClearOtherScenes(); };
    journal.clear();
    Frame();
    EXPECT_EQ(journal, (Journal{"C:Initialize", "B:Finalize", "B:delete", "D:Finalize", "D:delete", "C:Update",
                                "C:Render"}));
    EXPECT_FALSE(Alive(d));
    EXPECT_EQ(scenes->LiveScenes().size(), 1u);
}

TEST_F(SceneManagerTest, ClosingSuspendsFinalizesAndDeletesAPushedStackInCreationOrder)
{
    ProbeScene* b = Make("B");
    scenes->PushScene(b, first);
    scenes->PushScene(Make("C"), b);
    journal.clear();
    // Destroying the manager suspends, finalizes and deletes each scene in turn, A, B, C, in the
    // order they were made.
    scenes.reset();
    EXPECT_EQ(journal, (Journal{"A:Suspend", "A:Finalize", "A:delete", "B:Suspend", "B:Finalize", "B:delete",
                                "C:Suspend", "C:Finalize", "C:delete"}));
}

TEST_F(SceneManagerTest, CrossFadeShowsTheOldFrameFadingOverSixteenUpdatesAndHoldsClicks)
{
    // Off: the change is immediate and input stays available.
    scenes->PushScene(Make("B"), first);
    EXPECT_EQ(scenes->overlayObjects.FindObject(Scenes::SceneManager::SnapshotLayer, "__SnapScene__"), nullptr);
    Frame();
    EXPECT_EQ(input->inputAvailable, 1);

    preference->screenfade = 1;
    // With the fade on, the change captures the old frame at once as a snapshot at full alpha.
    scenes->ReturnToCaller(scenes->current);
    auto* picture = dynamic_cast<Objects::BoardObject*>(
        scenes->overlayObjects.FindObject(Scenes::SceneManager::SnapshotLayer, "__SnapScene__"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->alpha, 255);
    std::vector<int> alphas;
    for (int update = 0; update < 15; ++update) {
        Frame();
        EXPECT_EQ(input->inputAvailable, 0);
        alphas.push_back(picture->alpha);
    }
    // Alpha falls by 16 per update: 255 − 16 = 239 after the first and 255 − 15 × 16 = 15 after
    // the fifteenth. The sixteenth update removes the picture, and input returns one frame later.
    EXPECT_EQ(alphas.front(), 239);
    EXPECT_EQ(alphas.back(), 15);
    Frame();
    EXPECT_EQ(scenes->overlayObjects.FindObject(Scenes::SceneManager::SnapshotLayer, "__SnapScene__"), nullptr);
    Frame();
    EXPECT_EQ(input->inputAvailable, 1);
}

// A change during a fade starts the fade again from the new capture (which shows the old fade
// as it was drawn): one picture at a time, however fast the changes come.
TEST_F(SceneManagerTest, AChangeDuringAFadeReplacesTheFadingPicture)
{
    preference->screenfade = 1;
    const auto pictures = [&] {
        std::vector<Objects::Object*> found;
        scenes->overlayObjects.GetLayerObjects(Scenes::SceneManager::SnapshotLayer, found);
        return found.size();
    };
    for (int change = 0; change < 40; ++change) {
        // Even changes push a new B and odd ones return from it, two frames apart, so each change
        // lands while the previous fade is running.
        if (change % 2 == 0) scenes->PushScene(Make("B"), scenes->current);
        else scenes->ReturnToCaller(scenes->current);
        Frame();
        Frame();
        ASSERT_EQ(pictures(), 1u) << "change " << change;
    }
    auto* picture = dynamic_cast<Objects::BoardObject*>(
        scenes->overlayObjects.FindObject(Scenes::SceneManager::SnapshotLayer, "__SnapScene__"));
    ASSERT_NE(picture, nullptr);
    // The last change was followed by two frames, giving 255 − 2 × 16 = 223.
    EXPECT_EQ(picture->alpha, 255 - 2 * 16);
    // 2 + 14 = 16 updates since the last change, which removes the picture, and one more frame
    // restores input.
    for (int update = 0; update < 14; ++update) Frame();
    EXPECT_EQ(pictures(), 0u);
    Frame();
    EXPECT_EQ(input->inputAvailable, 1);
}

TEST_F(SceneManagerTest, TheDialogIsModalOverTheSceneButKeysStillReachIt)
{
    auto* button = new CountingButton();
    first->objectManager.AddObject(button, 20);
    Click(10, 10);
    EXPECT_EQ(button->presses, 1);

    // The source holds a backslash and an n, not a newline, and the dialog shows them as "<br>".
    scenes->OpenDialog("GameEnd", "quit?\\nreally");
    ASSERT_NE(scenes->dialog, nullptr);
    EXPECT_EQ(scenes->dialog->messageText.text, "quit?<br>really");
    journal.clear();
    Click(10, 10);
    PressAndReleaseKey(28);
    Frame();
    EXPECT_EQ(button->presses, 1) << "the scene's controls take no press under the dialog";
    // Under the dialog the scene still gets its keys and its Render, but no click and no Update.
    EXPECT_EQ(journal, (Journal{"A:Key28", "A:Render"})) << "no click and no update for the scene below";

    // No: the dialog closes and nothing else happens.
    scenes->dialog->answer = 1;
    journal.clear();
    Frame();
    EXPECT_EQ(scenes->dialog, nullptr);
    EXPECT_EQ(journal, (Journal{"A:Answer GameEnd 1", "A:Render"}));
    Click(10, 10);
    EXPECT_EQ(button->presses, 2);

    // Yes to "GameEnd": the program is asked to close.
    first->AskQuit(nullptr);
    scenes->dialog->answer = 2;
    journal.clear();
    Frame();
    EXPECT_EQ(journal, (Journal{"A:Answer GameEnd 2", "quit", "A:Render"}));
}

TEST_F(SceneManagerTest, AnAnswerThatOpensAnotherQuestionKeepsItOpenUnlessItHasTheSameName)
{
    // A different name keeps the new dialog open with its answer reset to 0. Reopening the same
    // name is closed along with the answer.
    for (const std::string next : {"Other", "First"}) {
        SCOPED_TRACE(next);
        first->onAnswer = [this, next] { scenes->OpenDialog(next, "again"); };
        scenes->OpenDialog("First", "one");
        scenes->dialog->answer = 2;
        Frame();
        if (next == "Other") {
            ASSERT_NE(scenes->dialog, nullptr);
            EXPECT_EQ(scenes->dialog->dialogName, "Other");
            EXPECT_EQ(scenes->dialog->answer, 0);
            first->onAnswer = nullptr;
            scenes->dialog->answer = 1;
            Frame();
        }
        EXPECT_EQ(scenes->dialog, nullptr);
    }
}

TEST_F(SceneManagerTest, SuspendedScenesTakeNoPressesAndTitleAnswerClearsTheOthers)
{
    auto* below = new CountingButton();
    first->objectManager.AddObject(below, 20);
    ProbeScene* b = Make("B");
    scenes->PushScene(b, first);
    Frame();
    Click(10, 10);
    // A's button under the pushed B gets no press.
    EXPECT_EQ(below->presses, 0);

    // "Title" answered yes with no title screen: the others go at once, the current one stays.
    journal.clear();
    b->AskReturnToTitle(nullptr);
    scenes->dialog->answer = 2;
    Frame();
    // With no title scene, a yes to "Title" finalizes and deletes the other scenes within the same
    // frame, and B stays current.
    EXPECT_EQ(journal, (Journal{"B:Answer Title 2", "A:Finalize", "A:delete", "B:Render"}));
    EXPECT_EQ(scenes->current, b);
}

TEST_F(SceneManagerTest, SystemButtonsAndTheRightClickGoBackOnlyThroughButtons)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, bool>> children;  // name, is a button
        bool rightClickGoesBack;
    };
    const std::vector<Case> cases = {
        {"two backs", {{"!_back", true}, {"!_back", true}, {"!_title", true}}, true},
        {"a back that is not a button", {{"!_back", false}}, false},
        {"no back", {{"other", true}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeScene* b = Make("B");
        scenes->PushScene(b, first);
        for (const auto& [name, isButton] : c.children) {
            std::unique_ptr<Objects::Object> child;
            if (isButton) child = std::make_unique<Controls::Button>();
            else child = std::make_unique<Objects::Object>();
            child->name = name;
            b->layout.children.push_back(std::move(child));
        }
        b->BindSystemButtons();
        for (const auto& child : b->layout.children) {
            if (auto* button = dynamic_cast<Controls::Button*>(child.get())) {
                // rfind from position 0 is a prefix test for "!_".
                const bool system = button->name.rfind("!_", 0) == 0;
                // Bound system buttons get the click effect named here, and other buttons keep an
                // empty one.
                EXPECT_EQ(button->clickEffect, system ? "拡大" : "");
            }
        }
        Input::Point point{5, 5};
        b->OnRightButtonUp(point);
        EXPECT_EQ(scenes->current, c.rightClickGoesBack ? static_cast<Scenes::Scene*>(first) : b);
        // When the right click did not go back, the case returns by hand so the next case starts
        // with A current.
        if (scenes->current == b) scenes->ReturnToCaller(b);
        Frame();
    }
    // A bound "!_back" clicked goes back through the scene's own Back.
    ProbeScene* c = Make("C");
    scenes->PushScene(c, first);
    auto back = std::make_unique<Controls::Button>();
    back->name = "!_back";
    Controls::Button* button = back.get();
    c->layout.children.push_back(std::move(back));
    c->BindSystemButtons();
    button->FireEvent(1);
    EXPECT_EQ(scenes->current, first);
}

TEST_F(SceneManagerTest, EffectsLiveOnTheCurrentSceneAndFinishedOnesGoAfterItsUpdate)
{
    auto* effect = new CoveringEffect("fx");
    effect->Initialize();
    ASSERT_TRUE(effects->AddToLayer(effect));
    // An effect added while A is current is held by A's object manager.
    EXPECT_TRUE(first->objectManager.Holds(effect));

    Frame();
    EXPECT_EQ(journal, (Journal{"A:Update", "A:Render"}));
    journal.clear();
    first->onUpdate = [effect] { effect->finished = true; };
    Frame();
    // The finished effect is finalized after the scene's Update and before Render, and its cover
    // is deleted once.
    EXPECT_EQ(journal, (Journal{"A:Update", "fx:Finalize", "A:Render"}));
    EXPECT_EQ(boardDeletions, 1);
    EXPECT_FALSE(first->objectManager.Holds(effect));
}

TEST_F(SceneManagerTest, AFinalizedSceneLosesItsOwnEffectsOnceAndTheRunningTransitionWithThem)
{
    // A holds the running transition; B, which replaces it, has an effect of its own.
    auto* held = new CoveringEffect("held");
    held->Initialize();
    ASSERT_TRUE(effects->AddToLayer(held));
    effects->currentTransition = held;
    ProbeScene* b = Make("B");
    // The replace makes B current at once, so the effect added below lands on B while A still
    // holds the running transition.
    scenes->ReplaceScene(b, first);
    auto* own = new CoveringEffect("own");
    own->Initialize();
    ASSERT_TRUE(effects->AddToLayer(own));
    EXPECT_TRUE(b->objectManager.Holds(own));

    Frame();
    EXPECT_EQ(effects->currentTransition, nullptr);
    // Finalizing A finalizes the transition it held, exactly once, and clears currentTransition.
    // B's own effect is left alone.
    EXPECT_EQ(boardDeletions, 1);  // A's cover, once
    EXPECT_TRUE(b->objectManager.Holds(own));
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "held:Finalize"), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "own:Finalize"), 0);
}

TEST_F(SceneManagerTest, TransitionsSwitchTheStoryWindowsInputAndALoadMidTransitionGivesItBack)
{
    auto* story = new StoryProbe("S");
    scenes->ReplaceScene(story, first);
    Frame();
    effects->setStoryInputOff(nullptr, 1);
    // setStoryInputOff with 1 switches the current story window's input off.
    EXPECT_TRUE(story->window.inputOff);
    auto* held = new CoveringEffect("held");
    held->Initialize();
    ASSERT_TRUE(effects->AddToLayer(held));
    effects->currentTransition = held;

    // Loading a slot deletes every object of the screen.
    story->objectManager.DeleteAllObjects();
    // Deleting the story's objects deletes the transition's cover, clears the transition and gives
    // the window its input back.
    EXPECT_EQ(boardDeletions, 1);
    EXPECT_EQ(effects->currentTransition, nullptr);
    EXPECT_FALSE(story->window.inputOff);

    // The same from a load or backlog screen standing over the story: the story's own window
    // gets its input back, not the screen that is current.
    auto* cover = new CoveringEffect("cover");
    cover->Initialize();
    ASSERT_TRUE(effects->AddToLayer(cover));
    effects->currentTransition = cover;
    effects->setStoryInputOff(nullptr, 1);
    auto* other = new StoryProbe("L");
    scenes->PushScene(other, story);
    Frame();
    ASSERT_EQ(scenes->current, other);
    story->objectManager.DeleteAllObjects();
    EXPECT_EQ(effects->currentTransition, nullptr);
    // With L pushed over S, clearing S's objects restores S's own window, and L's window is not
    // touched.
    EXPECT_FALSE(story->window.inputOff);
    EXPECT_FALSE(other->window.inputOff);
    other->window.inputOff = true;
    scenes->ReturnToCaller(other);
    Frame();

    // Without a message window (or without a story screen) the switch touches nothing.
    story->hasWindow = false;
    effects->setStoryInputOff(nullptr, 1);
    // With hasWindow false the switch leaves the window as it was.
    EXPECT_FALSE(story->window.inputOff);
}

TEST(SceneRegistryTest, FirstRegistrationWinsAndEveryScreenNameIsRegistered)
{
    // A second registration of LogoScene with a null factory does not replace the program's own.
    Scenes::RegisterScene("LogoScene", [] { return nullptr; });
    Scenes::SceneManager scenes;
    scenes.LoadRegistry();
    // The names are in alphabetical order, the order in which the registry is walked.
    const std::vector<std::string> names = {
        "ConfigScene", "EventGraphicScene", "FictionScene", "HistoryScene", "LogoScene", "MemoryScene",
        "MovieScene", "NameEntryScene", "QuickLoadScene", "SaveLoadScene", "ScenarioScene",
        "SpecialGraphicScene", "SpecialGroomingScene", "SpecialInformationScene", "SpecialMenuScene",
        "SpecialSoundScene", "SpecialSubScenarioScene", "SpecialVoiceScene", "StatusScene", "TestScene",
        "TitleScene", "WordScene"};
    std::vector<std::string> registered;
    for (const auto& [name, factory] : scenes.registry) registered.push_back(name);
    EXPECT_EQ(registered, names);

    // The program's own logo screen, not the later registration.
    Debug::DebugManager log;
    Scenes::Scene* logo = scenes.CreateScene("LogoScene");
    EXPECT_NE(logo, nullptr);
    // Every screen is built: the last one to come makes its scene; an unknown name makes nothing.
    EXPECT_NE(scenes.CreateScene("SpecialGroomingScene"), nullptr);
    EXPECT_EQ(scenes.CreateScene("NoSuchScene"), nullptr);
    // Neither the built scenes nor the unknown name wrote anything to the log.
    EXPECT_TRUE(log.Lines().empty());
}
