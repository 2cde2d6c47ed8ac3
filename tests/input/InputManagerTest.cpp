/*
 * Drives the input manager from a scripted input system whose key bytes, button bytes, cursor,
 * wheel, queued button edges and acquire flags the tests set before each frame. Two recorders
 * listen to both mouse and keyboard and write into one journal, so each expected journal shows the
 * order of events and of listeners, a before b. Frame clears the journal and runs one Update; the
 * window origin (100, 50) turns screen points into client points, so (130, 90) is reported as
 * 30,40.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "debug/DebugManager.h"
#include "drawing/DirectXGraphics.h"
#include "input/InputManager.h"
#include "platform/graphics/RecordingDevice.h"

using Input::InputManager;
using Input::Point;
using Platform::Input::ScriptedInputSystem;

namespace {

// Writes every event it hears into a shared journal.
struct Recorder : Input::IMouseListener, Input::IKeyboardListener {
    Recorder(std::string name, std::vector<std::string>* journal) : name(std::move(name)), journal(journal) {}
    void Note(const std::string& what) { journal->push_back(name + " " + what); }
    static std::string At(const Point& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
    void OnLeftButtonDown(Point& p) override { Note("left down " + At(p)); }
    void OnLeftButtonUp(Point& p) override { Note("left up " + At(p)); }
    void OnRightButtonDown(Point& p) override { Note("right down " + At(p)); }
    void OnRightButtonUp(Point& p) override { Note("right up " + At(p)); }
    void OnWheel(std::int32_t delta) override
    {
        Note("wheel " + std::to_string(delta));
        // Clearing the manager's wheelDelta inside the callback changes what the listeners after
        // this one receive, as b hearing 0 shows below.
        if (clearsWheel) InputManager::GetInstance()->wheelDelta = 0;
    }
    void OnMouseMove(Point& p) override { Note("move " + At(p)); }
    void OnKeyDown(int key) override { Note("down " + std::to_string(key)); }
    void OnKeyUp(int key) override { Note("up " + std::to_string(key)); }
    std::string name;
    std::vector<std::string>* journal;
    bool clearsWheel = false;
};

class InputManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto owned = std::make_unique<ScriptedInputSystem>();
        system = owned.get();
        system->windowOrigin = {100, 50};
        manager = std::make_unique<InputManager>(std::move(owned));
        ASSERT_TRUE(manager->Initialize());
        manager->AddMouseListener(&a);
        manager->AddKeyboardListener(&a);
        manager->AddMouseListener(&b);
        manager->AddKeyboardListener(&b);
        // One Update runs before the tests start and the journal is cleared after it, so each
        // test's first Frame starts from an empty journal.
        manager->Update();
        journal.clear();
    }

    std::vector<std::string> Frame()
    {
        journal.clear();
        manager->Update();
        return journal;
    }

    std::vector<std::string> journal;
    Recorder a{"a", &journal}, b{"b", &journal};
    ScriptedInputSystem* system = nullptr;
    std::unique_ptr<InputManager> manager;
};

using Journal = std::vector<std::string>;

}  // namespace

TEST_F(InputManagerTest, KeysAreReportedOnceOnPressAndOnceOnReleaseInCodeOrder)
{
    // 0x80 marks a key held and 0 released; 0xCB is set first, yet 28 (0x1C) is reported before
    // 203 (0xCB), because keys go out in code order.
    system->keys[0xCB] = 0x80;
    system->keys[0x1C] = 0x80;
    EXPECT_EQ(Frame(), (Journal{"a down 28", "b down 28", "a down 203", "b down 203"}));
    EXPECT_EQ(Frame(), Journal{});  // held: no repeat
    EXPECT_EQ(Frame(), Journal{});
    system->keys[0x1C] = 0;
    EXPECT_EQ(Frame(), (Journal{"a up 28", "b up 28"}));
}

TEST_F(InputManagerTest, MouseOrderIsButtonsThenMoveThenWheelWithOnePoint)
{
    system->cursor = {130, 90};
    system->mouse.buttons[0] = 0x80;
    system->mouse.buttons[2] = 0x80;  // the middle button raises nothing
    system->mouse.lZ = -240;
    // Buttons first, then one move, then the wheel, all at the one cursor point (130 - 100, 90 -
    // 50) = 30,40; the wheel value passes on unscaled.
    EXPECT_EQ(Frame(), (Journal{"a left down 30,40", "b left down 30,40", "a move 30,40", "b move 30,40",
                                "a wheel -240", "b wheel -240"}));
    system->mouse.buttons[0] = 0;
    system->mouse.buttons[1] = 0x80;
    // buttons[0] is left and buttons[1] right: the left release and the right press come in the
    // same frame, left's first.
    EXPECT_EQ(Frame(), (Journal{"a left up 30,40", "b left up 30,40", "a right down 30,40", "b right down 30,40"}));

    // A listener that clears the wheel silences the ones after it.
    a.clearsWheel = true;
    system->mouse.lZ = 120;
    EXPECT_EQ(Frame(), (Journal{"a wheel 120", "b wheel 0"}));
}

// Presses and releases reach the listeners one by one, in order and each where it happened,
// however many fell into one frame; then the move to where the pointer is now.
TEST_F(InputManagerTest, EveryPressAndReleaseOfAFrameReachesTheListenersInOrder)
{
    using Edge = Platform::Input::ButtonEdge;
    // Five edges in one frame, each with its own screen point and each shifted by the window
    // origin, e.g. (141, 95) to 41,45; the final move uses the cursor (160, 100), not the last
    // edge.
    system->edges = {Edge{0, true, {130, 90}}, Edge{0, false, {130, 90}}, Edge{1, true, {140, 95}},
                     Edge{1, false, {141, 95}}, Edge{0, true, {150, 100}}};
    system->mouse.buttons[0] = 0x80;  // the state after them
    system->cursor = {160, 100};
    EXPECT_EQ(Frame(), (Journal{"a left down 30,40", "b left down 30,40", "a left up 30,40", "b left up 30,40",
                                "a right down 40,45", "b right down 40,45", "a right up 41,45", "b right up 41,45",
                                "a left down 50,50", "b left down 50,50", "a move 60,50", "b move 60,50"}));
    EXPECT_EQ(Frame(), Journal{}) << "held: told once";

    // A release whose press the game never saw (made in the background) repeats nothing.
    system->acquireMouse = false;
    system->edges = {Edge{1, true, {160, 100}}};
    system->mouse.buttons[1] = 0x80;
    // With the mouse not acquired, neither the queued press nor the held button reaches any
    // listener.
    EXPECT_EQ(Frame(), Journal{});
    EXPECT_TRUE(system->edges.empty()) << "edges of the background are dropped";
    system->acquireMouse = true;
    system->edges = {Edge{1, false, {160, 100}}, Edge{0, false, {160, 100}}};
    system->mouse.buttons[0] = 0;
    system->mouse.buttons[1] = 0;
    // Only the left release is heard: its press was reported in the first frame, while the right
    // press came while unacquired, so its release has nothing to pair with.
    EXPECT_EQ(Frame(), (Journal{"a left up 60,50", "b left up 60,50"}));
}

TEST_F(InputManagerTest, ADeviceThatCannotBeAcquiredDeliversNothing)
{
    system->keys[0x39] = 0x80;
    system->mouse.buttons[0] = 0x80;
    system->cursor = {110, 60};
    // Key 57 down, left down and the move to 10,10, each for a and b.
    ASSERT_EQ(Frame().size(), 6u);

    // In the background: no repeated key-down, button-down or move, and no wheel.
    system->acquireKeyboard = false;
    system->acquireMouse = false;
    system->mouse.lZ = 360;
    // Neither the held key, the held button nor the cursor repeats, and wheelDelta stays 0.
    EXPECT_EQ(Frame(), Journal{});
    EXPECT_EQ(manager->wheelDelta, 0);
    EXPECT_EQ(Frame(), Journal{});

    // Back in front: the key released meanwhile gives its key-up.
    system->keys[0x39] = 0;
    system->acquireKeyboard = true;
    // Only the keyboard is acquired again, so only its change is reported; the mouse, still
    // unacquired, says nothing of its held button.
    EXPECT_EQ(Frame(), (Journal{"a up 57", "b up 57"}));
}

TEST_F(InputManagerTest, ListenerListsHoldEachListenerOnce)
{
    // Adding a listener already on the list does not make it hear twice.
    manager->AddMouseListener(&a);
    manager->RemoveMouseListener(&b);
    system->cursor = {120, 70};
    EXPECT_EQ(Frame(), (Journal{"a move 20,20"}));
    manager->RemoveMouseListener(&a);
    system->cursor = {121, 70};
    EXPECT_EQ(Frame(), Journal{});
}

TEST(InputManagerSetUp, EachFailingStepIsLoggedAndEndsInitialisation)
{
    Debug::DebugManager log;
    struct Case {
        const char* line;
        void (*configure)(ScriptedInputSystem&);
    };
    // Each case makes one creation step of the scripted system fail; its line must be the last
    // logged, so nothing is logged after the failing step.
    const Case cases[] = {
        {"InputManager: create keyboard device failed.\n", [](ScriptedInputSystem& s) { s.createKeyboard = false; }},
        {"InputManager: keyboard SetDataFormat failed.\n", [](ScriptedInputSystem& s) { s.formatKeyboard = false; }},
        {"InputManager: keyboard SetCooperativeLevel failed.\n",
         [](ScriptedInputSystem& s) { s.cooperateKeyboard = false; }},
        {"InputManager: create mouse device failed.\n", [](ScriptedInputSystem& s) { s.createMouse = false; }},
        {"InputManager: mouse SetDataFormat failed.\n", [](ScriptedInputSystem& s) { s.formatMouse = false; }},
        {"InputManager: mouse SetCooperativeLevel failed.\n", [](ScriptedInputSystem& s) { s.cooperateMouse = false; }},
    };
    for (const Case& c : cases) {
        auto system = std::make_unique<ScriptedInputSystem>();
        c.configure(*system);
        InputManager manager(std::move(system));
        EXPECT_FALSE(manager.Initialize());
        EXPECT_EQ(log.Lines().back(), c.line);
        manager.Update();  // polls what exists, without failing
    }
    // Without an input system the very first step fails, and the cursor then reads as (0, 0).
    InputManager none(nullptr);
    EXPECT_FALSE(none.Initialize());
    EXPECT_EQ(log.Lines().back(), "InputManager: create DirectInput8 failed.\n");
    none.Update();
    EXPECT_EQ(none.GetCursorPosition(), (Point{0, 0}));
}

TEST(InputManagerCursor, FullScreenMapsTheScaledPictureToGamePixels)
{
    Drawing::DirectXGraphics::SetAdapterFactoryForTesting(
        [] { return std::make_unique<Platform::Graphics::RecordingAdapter>(); });
    Drawing::DirectXGraphics graphics;
    // The game picture is 1280 by 720; the full-screen cases scale it onto displays of other
    // sizes.
    ASSERT_TRUE(graphics.Initialize(1280, 720));
    auto owned = std::make_unique<ScriptedInputSystem>();
    ScriptedInputSystem* system = owned.get();
    system->windowOrigin = {200, 100};
    InputManager manager(std::move(owned));

    system->cursor = {300, 150};
    // Windowed, a point is only shifted by the window origin: (300 - 200, 150 - 100).
    EXPECT_EQ(manager.GetCursorPosition(), (Point{100, 50}));  // windowed: client pixels
    manager.SetCursorPosition({10, 20});
    EXPECT_EQ(system->cursor, (Platform::Input::ScreenPoint{210, 120}));

    // The full-screen window covers its display, which may lie anywhere on the desktop (a
    // second monitor right of, left of or above the first).
    struct Case {
        int displayWidth, displayHeight;
        Platform::Input::ScreenPoint origin, screen;
        Point game;
    };
    // Each case: display size, display origin, screen point, game point. 1920x1080 is an exact 1.5
    // scale. 1920x1200 also scales by 1.5, limited by the width, leaving 1080 rows and bars of 60
    // above and below: screen y 60 is game 0, (1919, 1139) gives 1279.3, 719.3 with fractions
    // dropped, and the bar's top row lands at -60 / 1.5 = -40, outside the picture, unclamped.
    // Other origins are subtracted first: (-1, 839) from (-1920, -300) is local (1919, 1139).
    const Case cases[] = {{1920, 1080, {0, 0}, {960, 540}, {640, 360}},
                          {1920, 1200, {0, 0}, {0, 60}, {0, 0}},
                          {1920, 1200, {0, 0}, {1919, 1139}, {1279, 719}},
                          {1920, 1200, {0, 0}, {0, 0}, {0, -40}},
                          {1920, 1080, {1920, 0}, {2880, 540}, {640, 360}},
                          {1920, 1200, {-1920, -300}, {-1920, -240}, {0, 0}},
                          {1920, 1200, {-1920, -300}, {-1, 839}, {1279, 719}}};
    graphics.presentParameters.windowed = false;
    for (const Case& c : cases) {
        graphics.displayWidth = c.displayWidth;
        graphics.displayHeight = c.displayHeight;
        system->windowOrigin = c.origin;
        system->cursor = c.screen;
        EXPECT_EQ(manager.GetCursorPosition(), c.game) << c.screen.x << "," << c.screen.y;
    }
    // Placing the cursor goes the other way, onto the same display.
    system->windowOrigin = {0, 0};
    // The display is still the last case's 1920 by 1200: 640 * 1.5 = 960 and 360 * 1.5 + 60 = 600,
    // then the window origin is added.
    manager.SetCursorPosition({640, 360});
    EXPECT_EQ(system->cursor, (Platform::Input::ScreenPoint{960, 600}));
    system->windowOrigin = {1920, 0};
    manager.SetCursorPosition({640, 360});
    EXPECT_EQ(system->cursor, (Platform::Input::ScreenPoint{2880, 600}));
    // The factory is reset so graphics made after this test do not get the recording adapter.
    Drawing::DirectXGraphics::SetAdapterFactoryForTesting(nullptr);
}
