/*
 * Tests the main frame and its child view: listener registration and dispatch, including duplicate
 * adds, removal during a call and the current message; close requests with and without a scene;
 * frame pacing under a fake clock and frames that throw; leaving full screen on deactivation; the
 * order singletons are made and deleted in; and the message loop ending with the window. FrameTest
 * installs a clock that returns its `now` field and gives each test its own per-user folder before
 * the frame opens. TearDown destroys the frame before it restores the start options and the clock.
 */
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/ChildView.h"
#include "app/MainFrame.h"
#include "debug/DebugManager.h"
#include "drawing/DirectXGraphics.h"
#include "platform/system/Clock.h"
#include "platform/system/SystemFolders.h"
#include "support/TempFolder.h"
#include "platform/window/Window.h"
#include "scenes/Scene.h"
#include "scenes/SceneManager.h"
#include "utility/Singleton.h"
#include "variable/Preference.h"

namespace {

using Platform::WindowMessage;

// Fields not passed here keep their defaults, so `text` stays empty unless a test sets it.
WindowMessage Msg(std::uint32_t id, std::uintptr_t wParam = 0, std::intptr_t lParam = 0)
{
    WindowMessage m;
    m.message = id;
    m.wParam = wParam;
    m.lParam = lParam;
    return m;
}

// Keeps each delivered message id in arrival order, and the frame that delivered the last one.
struct RecordingListener : CMainFrame::IMessageListener {
    std::vector<std::uint32_t> seen;
    Platform::MessageFrame* frame = nullptr;
    void OnMessage(Platform::MessageFrame* f, std::uint32_t message, std::uintptr_t, std::intptr_t) override
    {
        frame = f;
        seen.push_back(message);
    }
};

// A frame with a fake clock, so frames come exactly when the test says.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tests move time forward by assigning `now`; nothing else advances the clock.
        Platform::SetClockForTesting([this] { return now; });
        // A per-user folder of its own: the engine holds its per-user folder while it runs, and
        // these tests run side by side.
        CChildView::StartOptions options;
        options.locations = IO::FileManager::Locations{Platform::GetProgramPath(), userRoot.Path().string(),
                                                       Platform::GetTempFolderPath()};
        CChildView::SetStartOptionsForTesting(std::move(options));
    }
    void TearDown() override
    {
        // The frame goes first, so its shutdown still runs with the test clock and start options
        // in place.
        frame.reset();
        CChildView::SetStartOptionsForTesting({});
        Platform::SetClockForTesting({});
    }
    // Returns LoadFrame's result; the frame is kept even when loading fails, so TearDown still
    // destroys it.
    bool Open()
    {
        frame = std::make_unique<CMainFrame>();
        return frame->LoadFrame();
    }

    // With a start of 1000 the first 60 fps frame falls due at 1017.
    std::uint32_t now = 1000;
    TestSupport::TempFolder userRoot;
    std::unique_ptr<CMainFrame> frame;
};

// `a` is added twice for WM_CHAR, yet one dispatch calls it once and one removal unsubscribes it
// entirely; WM_KEYDOWN has no listeners, so its dispatch reaches nobody.
TEST(MessageListeners, AddTwiceReceivesOnceAndRemoveOnceRemovesEntirely)
{
    CMainFrame frame;
    RecordingListener a, b;
    frame.AddMessageListener(Platform::WM_CHAR, &a);
    frame.AddMessageListener(Platform::WM_CHAR, &a);
    frame.AddMessageListener(Platform::WM_CHAR, &b);
    frame.AddMessageListener(Platform::WM_IME_COMPOSITION, &a);

    frame.Dispatch(Msg(Platform::WM_CHAR, 'x'));
    EXPECT_EQ(a.seen, std::vector<std::uint32_t>{Platform::WM_CHAR});
    EXPECT_EQ(b.seen, std::vector<std::uint32_t>{Platform::WM_CHAR});
    EXPECT_EQ(a.frame, &frame);

    frame.RemoveMessageListener(Platform::WM_CHAR, &a);
    frame.Dispatch(Msg(Platform::WM_CHAR, 'y'));
    frame.Dispatch(Msg(Platform::WM_KEYDOWN, 0x41));
    EXPECT_EQ(a.seen.size(), 1u) << "one removal unsubscribes a listener added twice";
    EXPECT_EQ(b.seen.size(), 2u);

    frame.Dispatch(Msg(Platform::WM_IME_COMPOSITION));
    EXPECT_EQ(a.seen.back(), Platform::WM_IME_COMPOSITION) << "other messages stay subscribed";
}

TEST(MessageListeners, RemovingTheLastDeletesTheEntryAndALaterAddMakesANewList)
{
    CMainFrame frame;
    RecordingListener a, stranger;
    // MessageListeners gives null for a message that has no list; removing from an absent list
    // creates none.
    frame.RemoveMessageListener(Platform::WM_CHAR, &a);  // nothing listed: nothing happens
    EXPECT_EQ(frame.MessageListeners(Platform::WM_CHAR), nullptr);

    frame.AddMessageListener(Platform::WM_CHAR, &a);
    frame.RemoveMessageListener(Platform::WM_CHAR, &stranger);  // not in the list: kept as is
    ASSERT_NE(frame.MessageListeners(Platform::WM_CHAR), nullptr);
    EXPECT_EQ(frame.MessageListeners(Platform::WM_CHAR)->size(), 1u);

    frame.RemoveMessageListener(Platform::WM_CHAR, &a);
    EXPECT_EQ(frame.MessageListeners(Platform::WM_CHAR), nullptr);

    // Removing the last listener dropped the entry, so this add starts a new list that holds only
    // `stranger`.
    frame.AddMessageListener(Platform::WM_CHAR, &stranger);
    ASSERT_NE(frame.MessageListeners(Platform::WM_CHAR), nullptr);
    EXPECT_EQ(*frame.MessageListeners(Platform::WM_CHAR), std::vector<CMainFrame::IMessageListener*>{&stranger});
}

TEST(MessageListeners, SeeTheMessageTextAndMayUnsubscribeWhileCalled)
{
    struct SelfRemoving : CMainFrame::IMessageListener {
        std::string text;
        int calls = 0;
        void OnMessage(Platform::MessageFrame* f, std::uint32_t message, std::uintptr_t, std::intptr_t) override
        {
            ++calls;
            text = f->GetCurrentMessage()->text;
            // Removing itself while it is being called must not skip `second`; within the call the
            // frame exposes the message it is dispatching, text included, and afterwards
            // GetCurrentMessage is null again.
            f->RemoveMessageListener(message, this);
        }
    };
    CMainFrame frame;
    SelfRemoving first;
    RecordingListener second;
    frame.AddMessageListener(Platform::WM_CHAR, &first);
    frame.AddMessageListener(Platform::WM_CHAR, &second);
    WindowMessage m = Msg(Platform::WM_CHAR, 0x3042);
    m.text = "あ";
    frame.Dispatch(m);
    frame.Dispatch(m);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(first.text, "あ");
    EXPECT_EQ(second.seen.size(), 2u) << "the listener after a removed one is still called";
    EXPECT_EQ(frame.GetCurrentMessage(), nullptr);
}

// A scene that records what the frame and the frame step do with it.
struct ProbeScene : Scenes::Scene {
    int initialized = 0, updates = 0, renders = 0, askQuit = 0;
    // Odd update numbers throw std::runtime_error and even ones throw an int, so both kinds of
    // throw are covered.
    std::vector<int> throwOnUpdate;  // update numbers (1-based) that throw
    void Initialize() override { ++initialized; }
    void Update() override
    {
        ++updates;
        for (int n : throwOnUpdate) {
            if (n == updates) {
                if (n % 2 == 1) throw std::runtime_error("texture failed");
                throw 42;  // not even an exception class
            }
        }
    }
    void Render() override { ++renders; }
    void AskQuit(Controls::Control*) override { ++askQuit; }
};

// With no scene to ask (an unknown start scene name) nothing else could ever close the window.
TEST_F(FrameTest, CloseRequestWithoutSceneCloses)
{
    ASSERT_TRUE(Open());
    RecordingListener listener;
    frame->AddMessageListener(Platform::WM_CLOSE, &listener);
    // The start scene name is unknown in this setup, so no scene is current after Open.
    ASSERT_EQ(Scenes::SceneManager::GetInstance()->current, nullptr);

    frame->Dispatch(Msg(Platform::WM_CLOSE));
    EXPECT_EQ(listener.seen.size(), 1u) << "listeners observe without swallowing";
    EXPECT_FALSE(frame->IsWindow());
    EXPECT_FALSE(Platform::MainWindow::Exists());
    EXPECT_EQ(frame->View(), nullptr);
    // With no scene, one close request destroys the window and the view and shuts down the engine,
    // so even the scene manager instance is gone.
    EXPECT_EQ(Scenes::SceneManager::GetInstance(), nullptr) << "closing shut the engine down";
}

TEST_F(FrameTest, CloseRequestAsksTheCurrentSceneAndAConfirmedQuitCloses)
{
    ASSERT_TRUE(Open());
    auto* scene = new ProbeScene();
    Scenes::SceneManager::GetInstance()->current = scene;

    frame->Dispatch(Msg(Platform::WM_CLOSE));
    // With a scene present, the close request only calls AskQuit once and the window stays open.
    EXPECT_EQ(scene->askQuit, 1);
    EXPECT_TRUE(frame->IsWindow());

    // What the scene does once the player said yes: allow, then post the close.
    frame->closeAllowed = 1;
    frame->PostMessage(Platform::WM_CLOSE);
    // PumpMessages hands each queued message, here the posted close, to Dispatch.
    Platform::MainWindow::PumpMessages([this](const WindowMessage& m) { frame->Dispatch(m); });
    EXPECT_FALSE(frame->IsWindow());
}

TEST_F(FrameTest, TickRunsOnlyDueFramesAndSwallowsWhatAFrameThrows)
{
    ASSERT_TRUE(Open());
    CChildView* view = frame->View();
    auto* scene = new ProbeScene();
    // Updates 1 and 2 throw, one of each kind.
    scene->throwOnUpdate = {1, 2};
    view->SceneManager()->current = scene;

    // At now 1000 nothing is due until 1017, so this Tick runs no update.
    EXPECT_EQ(view->MillisecondsUntilNextFrame(), 17u) << "60 fps: the first frame after 17 ms";
    view->Tick();
    EXPECT_EQ(scene->updates, 0);

    // The first frame that gets to draw resets the device instead, the next one renders.
    const std::vector<std::uint32_t> times = {1017, 1033, 1049, 1065};
    for (std::uint32_t t : times) {
        now = t;
        EXPECT_EQ(view->MillisecondsUntilNextFrame(), 0u);
        EXPECT_NO_THROW(view->Tick());
    }
    // The scene is initialized once, not again after each throw.
    EXPECT_EQ(scene->initialized, 1);
    EXPECT_EQ(scene->updates, 4) << "every due frame ran, also after the ones that threw";
    EXPECT_EQ(scene->renders, 1) << "the frames that threw were left incomplete";
    EXPECT_EQ(view->MillisecondsUntilNextFrame(), 16u);
}

TEST_F(FrameTest, SwitchingAwayFromFullScreenReturnsToAWindowAndTurnsThePreferenceOff)
{
    ASSERT_TRUE(Open());
    Drawing::DirectXGraphics* graphics = Drawing::DirectXGraphics::GetInstance();
    ASSERT_NE(graphics, nullptr);
    Scenes::SceneManager* scenes = Scenes::SceneManager::GetInstance();
    std::unique_ptr<Variable::Preference> own;
    // A Preference is created only when none exists; `own` deletes it at the end of the test.
    if (Variable::Preference::GetInstance() == nullptr) own = std::make_unique<Variable::Preference>();
    Variable::Preference* preference = Variable::Preference::GetInstance();

    struct Case {
        const char* what;
        int fullscreen;
        bool active;
        int closeAllowed;
        bool windowedAfter;
        int fullscreenAfter;
    };
    // Fields: preference before, activated or not, closeAllowed, expected windowed, expected
    // preference after. Deactivating in full screen goes windowed, asks for a reset and clears the
    // preference; while closing it goes windowed but keeps the preference at 1; activating, or a
    // preference already off, changes nothing.
    const Case cases[] = {
        {"deactivated in full screen", 1, false, 0, true, 0},
        {"activated", 1, true, 0, false, 1},
        {"deactivated while windowed", 0, false, 0, false, 0},
        {"deactivated while closing", 1, false, 1, true, 1},
    };
    for (const Case& c : cases) {
        preference->fullscreen = c.fullscreen;
        // Each case starts from full-screen present parameters and a ready device, so one case
        // cannot leak into the next.
        graphics->presentParameters.windowed = false;  // as after the switch to full screen
        scenes->deviceReady = 1;
        frame->closeAllowed = c.closeAllowed;
        frame->Dispatch(Msg(Platform::WM_ACTIVATEAPP, c.active ? 1 : 0));
        EXPECT_EQ(graphics->IsWindowed(), c.windowedAfter) << c.what;
        EXPECT_EQ(scenes->deviceReady, c.windowedAfter ? 0 : 1) << c.what << ": a reset is due";
        EXPECT_EQ(preference->fullscreen, c.fullscreenAfter) << c.what;
    }
    frame->closeAllowed = 0;
    EXPECT_TRUE(frame->IsWindow());
}

// Points at the running test's log only while the observer is installed.
std::vector<std::string>* lifecycle = nullptr;

void RecordLifecycle(const std::type_info& type, bool created)
{
    int status = 0;
    // When demangling fails (status not 0) the raw type name is logged; std::free accepts the null
    // result.
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    lifecycle->push_back(std::string(created ? "+" : "-") + (status == 0 ? name : type.name()));
    std::free(name);
}

// The managers that exist are made and deleted in the engine's fixed order. Each manager added
// to the start-up belongs in this list at its place.
TEST_F(FrameTest, StartUpAndShutdownCreateAndDeleteManagersInOrder)
{
    std::vector<std::string> log;
    lifecycle = &log;
    // The observer is called for every singleton made or deleted while it is set.
    Utility::singletonObserver = &RecordLifecycle;
    const bool opened = Open();
    // The window is destroyed before the observer is removed, so the deletions are logged too; the
    // assert comes after both globals are reset, so a failed open leaves no pointer to this local
    // log behind.
    frame->DestroyWindow();
    Utility::singletonObserver = nullptr;
    lifecycle = nullptr;
    ASSERT_TRUE(opened);

    // Twenty-two managers are made and the same twenty-two deleted; the deletion order is not the
    // reverse of the creation order.
    const std::vector<std::string> expected = {
        "+IO::FileManager",
        "+Setting::SettingManager",
        "+Drawing::DirectXGraphics",
        "+Input::InputManager",
        "+Scenes::SceneManager",
        "+Scenario::CommandManager",
        "+IO::DataBaseManager",
        "+IO::SaveManager",
        "+Variable::Preference",
        "+Variable::PlayData",
        "+Audio::SoundManager",
        "+Drawing::TextureBoardManager",
        "+Variable::SystemVariableManager",
        "+Variable::VariableManager",
        "+Debug::DebugManager",
        "+Scenario::AlreadyReadTextManager",
        "+Scenario::HistoryManager",
        "+Input::MouseDecorater",
        "+GameData::AchievementManager",
        "+Effects::EffectManager",
        "+GameData::TipsManager",
        "+GameData::EventGraphicManager",
        "-GameData::AchievementManager",
        "-Input::MouseDecorater",
        "-GameData::EventGraphicManager",
        "-GameData::TipsManager",
        "-Effects::EffectManager",
        "-Variable::VariableManager",
        "-Scenario::HistoryManager",
        "-Scenario::AlreadyReadTextManager",
        "-Variable::SystemVariableManager",
        "-Scenario::CommandManager",
        "-Variable::PlayData",
        "-Drawing::TextureBoardManager",
        "-Audio::SoundManager",
        "-Debug::DebugManager",
        "-Variable::Preference",
        "-IO::SaveManager",
        "-IO::DataBaseManager",
        "-Scenes::SceneManager",
        "-Input::InputManager",
        "-Drawing::DirectXGraphics",
        "-Setting::SettingManager",
        "-IO::FileManager",
    };
    EXPECT_EQ(log, expected);
}

TEST_F(FrameTest, StartUpLeavesTheDeviceToBeResetAndShutdownDeletesTheScenes)
{
    ASSERT_TRUE(Open());
    Scenes::SceneManager* manager = frame->View()->SceneManager();
    EXPECT_EQ(manager, Scenes::SceneManager::GetInstance());
    // After start-up the device is not ready, so the first frame that draws resets it.
    EXPECT_EQ(manager->deviceReady, 0);
    EXPECT_EQ(manager->current, nullptr);

    struct Counted : Scenes::Scene {
        std::vector<std::string>* log;
        explicit Counted(std::vector<std::string>* l) : log(l) {}
        void Suspend() override { log->push_back("suspend"); }
        void Finalize() override { log->push_back("finalize"); }
        ~Counted() override { log->push_back("delete"); }
    };
    std::vector<std::string> log;
    // The test keeps no pointer to this scene; DestroyWindow reaches it anyway and suspends,
    // finalizes and deletes it, in that order.
    new Counted(&log);
    frame->DestroyWindow();
    EXPECT_EQ(log, (std::vector<std::string>{"suspend", "finalize", "delete"}));
}

TEST_F(FrameTest, MessageLoopRunsFramesAndEndsWithTheWindow)
{
    ASSERT_TRUE(Open());
    auto* scene = new ProbeScene();
    frame->View()->SceneManager()->current = scene;
    int idles = 0;
    // Each idle call ticks the view and adds 8 ms, half a frame; after the third update the close
    // is allowed and posted, and the loop returns once the window is gone.
    const int code = Platform::MainWindow::RunMessageLoop(
        [this](const WindowMessage& m) { frame->Dispatch(m); },
        [&]() -> std::uint32_t {
            ++idles;
            if (frame->IsWindow()) frame->View()->Tick();
            now += 8;  // half a frame per idle call
            if (scene->updates == 3) {
                frame->closeAllowed = 1;
                frame->PostMessage(Platform::WM_CLOSE);
            }
            return 0;
        });
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(frame->IsWindow());
    // The first frame is due 17 ms after start and frames come at most every second idle call, so
    // three updates take at least six idle calls.
    EXPECT_GE(idles, 6);
}

}  // namespace
