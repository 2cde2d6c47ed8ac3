// Controls: events and delegates, hit tests, the button's state machine and click effect,
// polygon regions, the scrollbar's drag, the volume slider and radio groups, and the flying
// accessory.

#include <gtest/gtest.h>

#include <limits>

#include "support/ObjectsFixture.h"
#include "support/SoundFixtures.h"
#include "audio/SoundManager.h"
#include "audio/SoundResources.h"
#include "platform/audio/AudioDevice.h"
#include "platform/timer/PeriodicTimer.h"
#include "controls/Accessory.h"
#include "controls/Button.h"
#include "controls/Scrollbar.h"
#include "controls/VolumeSlider.h"
#include "input/InputManager.h"
#include "input/MouseDecorater.h"
#include "objects/BoardObject.h"
#include "objects/LayoutObject.h"
#include "objects/ObjectManager.h"

namespace {

// Listeners take the point by reference; tests hand them one that lives long enough.
Input::Point& Pt(int x, int y)
{
    // One static point is reused, so each call overwrites the point an earlier call returned; use
    // it before calling Pt again.
    static Input::Point point;
    point = Input::Point{x, y};
    return point;
}

using ObjectsTesting::ObjectsFixture;
using Input::Point;

// Records the events it is bound to.
struct Listener {
    void OnClick(Controls::Control* sender) { events.push_back("click " + sender->name); }
    void OnEnter(Controls::Control* sender) { events.push_back("enter " + sender->name); }
    void OnLeave(Controls::Control* sender) { events.push_back("leave " + sender->name); }
    void OnEffect(Controls::Control* sender) { events.push_back("effect " + sender->name); }
    void OnChange(Controls::Control* sender) { events.push_back("change " + sender->name); }
    void OnClickSecond(Controls::Control*) { events.push_back("second"); }
    // State 4 is the value the click-sound test checks as Controls::ButtonInactive.
    void Deactivate(Controls::Control* sender) { static_cast<Controls::Button*>(sender)->state = 4; }
    std::vector<std::string> events;

    // Binds all five events, so a test expecting an empty log shows that none of them fired.
    void BindAll(Controls::Control& control)
    {
        Controls::Bind(control, Controls::EventClick, this, &Listener::OnClick);
        Controls::Bind(control, Controls::EventPointerEntered, this, &Listener::OnEnter);
        Controls::Bind(control, Controls::EventPointerLeft, this, &Listener::OnLeave);
        Controls::Bind(control, Controls::EventPressedWithEffect, this, &Listener::OnEffect);
        Controls::Bind(control, Controls::EventValueChanged, this, &Listener::OnChange);
    }
};

TEST(Control, HandlersRunInBindingOrderPerEvent)
{
    Controls::Control control;
    control.name = "c";
    Listener listener;
    // Two click handlers bound apart, with a value-changed handler between them, still run in
    // binding order and only for the fired event.
    Controls::Bind(control, Controls::EventClick, &listener, &Listener::OnClick);
    Controls::Bind(control, Controls::EventValueChanged, &listener, &Listener::OnChange);
    Controls::Bind(control, Controls::EventClick, &listener, &Listener::OnClickSecond);
    control.FireEvent(Controls::EventClick);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"click c", "second"}));
    EXPECT_EQ(control.GetWidth(), 0);
}

TEST(Control, RectangleHitTest)
{
    Controls::Control control;
    control.width = 100;
    control.height = 20;
    control.x = 10.7f;
    control.y = 5.2f;
    struct Case {
        int x, y;
        bool hit;
    };
    // The rectangle spans x 10..109 and y 5..24: the float position is truncated (10.7 to 10, 5.2
    // to 5) and the right and bottom edges are exclusive, so 110 and 25 miss.
    for (const Case& c : {Case{10, 5, true}, Case{109, 24, true}, Case{110, 5, false}, Case{10, 25, false},
                          Case{9, 5, false}}) {
        EXPECT_EQ(control.HitTest(Point{c.x, c.y}), c.hit) << c.x << "," << c.y;
    }
    control.x = -0.5f;  // truncates to 0, not -1
    control.y = 0.0f;
    EXPECT_FALSE(control.HitTest(Point{-1, 0}));
    EXPECT_TRUE(control.HitTest(Point{0, 0}));
    // Moving onto the control sets hover to 1.
    control.OnMouseMove(Pt(0, 0));
    EXPECT_EQ(control.hover, 1);
}

TEST(PolygonRegion, EvenOddTable)
{
    // A square, a concave "L", and a self-crossing star whose centre is outside by the even-odd rule.
    const Controls::PolygonRegion square({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    const Controls::PolygonRegion ell({{0, 0}, {4, 0}, {4, 6}, {10, 6}, {10, 10}, {0, 10}});
    const Controls::PolygonRegion star({{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}});
    // Two vertices enclose no area, so no point is inside.
    const Controls::PolygonRegion line({{0, 0}, {10, 10}});
    struct Case {
        const Controls::PolygonRegion* region;
        int x, y;
        bool inside;
    };
    // Left and top edges count as inside, right and bottom as outside: (0,0) is in the square,
    // (10,5) and (5,10) are not. (6,2) falls in the L's notch, which spans x 4..10 for y below 6.
    const Case cases[] = {
        {&square, 0, 0, true},   {&square, 9, 9, true},   {&square, 10, 5, false}, {&square, 5, 10, false},
        {&square, -1, 5, false}, {&ell, 2, 2, true},      {&ell, 6, 2, false},     {&ell, 8, 8, true},
        {&ell, 3, 9, true},      {&star, 50, 50, false},  {&star, 50, 10, true},   {&star, 10, 36, true},
        {&star, 95, 80, false},  {&line, 5, 5, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.region->Contains(Point{c.x, c.y}), c.inside) << c.x << "," << c.y;
}

class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        button.name = "b";
        button.width = 100;
        button.height = 40;
        button.x = 10;
        button.y = 10;
        button.alpha = 255;
        listener.BindAll(button);
    }
    std::vector<std::string>& Events() { return listener.events; }
    Input::MouseDecorater cursor;
    Controls::Button button;
    Listener listener;
};

TEST_F(ButtonTest, PlainClickSequences)
{
    Point on{20, 20};
    Point off{500, 500};
    // (20,20) is inside the button at (10,10) of 100 x 40; (500,500) is outside.
    button.OnMouseMove(on);
    button.OnLeftButtonDown(on);
    button.OnLeftButtonUp(on);
    // The press fires nothing; the release on the button gives the click, and the cursor kind
    // becomes 1.
    EXPECT_EQ(Events(), (std::vector<std::string>{"enter b", "click b"}));
    EXPECT_EQ(button.state, Controls::ButtonClicked);
    EXPECT_EQ(cursor.kind, 1);
    // After a click a move still on the button raises "entered" again; a move off sets 0 quietly.
    Events().clear();
    button.OnMouseMove(on);
    button.OnMouseMove(off);
    EXPECT_EQ(Events(), (std::vector<std::string>{"enter b", "leave b"}));
    // Forcing the clicked state again shows that a move off from it returns to normal without a
    // leave event.
    button.state = Controls::ButtonClicked;
    Events().clear();
    button.OnMouseMove(off);
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(button.state, Controls::ButtonNormal);

    // Press outside, move on, release: entered then click.
    Events().clear();
    // A press outside the button is ignored; the release on it still gives a click.
    button.OnLeftButtonDown(off);
    button.OnMouseMove(on);
    button.OnLeftButtonUp(on);
    EXPECT_EQ(Events(), (std::vector<std::string>{"enter b", "click b"}));

    // Press on, move off, release off: left, no click; back on and release: click.
    button.state = 0;
    Events().clear();
    button.OnLeftButtonDown(on);
    button.OnMouseMove(off);
    button.OnLeftButtonUp(off);
    button.OnMouseMove(on);
    button.OnLeftButtonUp(on);
    // The release off gives no click, and the later release on the button gives one without a new
    // press.
    EXPECT_EQ(Events(), (std::vector<std::string>{"leave b", "enter b", "click b"}));
}

TEST_F(ButtonTest, GateIgnoresTheButton)
{
    Point on{20, 20};
    struct Case {
        const char* what;
        std::function<void(Controls::Button&)> set;
    };
    // Each case sets one condition under which the button ignores the pointer: alpha below 255,
    // not visible, disabled, state 4 or state 3. The button must then fire nothing and keep the
    // state as set.
    const Case cases[] = {
        {"alpha 254", [](auto& b) { b.alpha = 254; }},   {"invisible", [](auto& b) { b.visible = 0; }},
        {"disabled", [](auto& b) { b.enabled = 0; }},     {"inactive", [](auto& b) { b.state = 4; }},
        {"in effect", [](auto& b) { b.state = 3; }},
    };
    for (const Case& c : cases) {
        Controls::Button b;
        // The button sits at the origin with size 50 x 50, so (20,20) is inside.
        b.width = b.height = 50;
        b.alpha = 255;
        Listener l;
        l.BindAll(b);
        c.set(b);
        const int state = b.state;
        b.OnMouseMove(on);
        b.OnLeftButtonDown(on);
        b.OnLeftButtonUp(on);
        EXPECT_TRUE(l.events.empty()) << c.what;
        EXPECT_EQ(b.state, state) << c.what;
    }
    // Hover only: the pointer is heard, presses and releases are not.
    button.hoverOnly = 1;
    button.OnMouseMove(on);
    button.OnLeftButtonUp(on);
    EXPECT_EQ(Events(), (std::vector<std::string>{"enter b"}));
}

TEST_F(ButtonTest, RegionReplacesTheRectangle)
{
    // The region's points match the button's placement at (10,10), so the region is in pointer
    // coordinates, not relative to the button.
    button.region = std::make_unique<Controls::PolygonRegion>(
        std::vector<Point>{{10, 10}, {110, 10}, {10, 50}});  // the upper-left triangle of the rectangle
    EXPECT_TRUE(button.HitTest(Point{15, 15}));
    EXPECT_FALSE(button.HitTest(Point{105, 45}));  // inside the rectangle, outside the region
}

TEST_F(ButtonTest, OtherClickEffectStaysPressedUntilTheOwnerResets)
{
    button.clickEffect = "ゆれ";
    button.OnMouseMove(Pt(20, 20));
    // A release with no press still counts; with this effect it fires the pressed-with-effect
    // event instead of click.
    button.OnLeftButtonUp(Pt(20, 20));
    EXPECT_EQ(Events(), (std::vector<std::string>{"enter b", "effect b"}));
    EXPECT_EQ(button.state, Controls::ButtonEffect);
    button.OnMouseMove(Pt(500, 500));
    EXPECT_EQ(button.state, Controls::ButtonEffect);
}

// Buttons here load a real PNG written by the fixture, and their draws are read back from the
// fixture's recording.
class ButtonDrawing : public ObjectsFixture {
protected:
    std::unique_ptr<Controls::Button> MakeButton()
    {
        // Four 20 x 10 looks stacked in one 20 x 40 picture.
        std::vector<std::uint32_t> pixels(20 * 40);
        // One distinct colour per look; the tests identify the look by its texture coordinate, not
        // by colour.
        const std::uint32_t looks[4] = {0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u};
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 20; ++x) pixels[y * 20 + x] = looks[y / 10];
        WritePng("Texture/UI/looks.png", 20, 40, pixels);
        auto b = std::make_unique<Controls::Button>();
        b->name = "b";
        b->imageFile = "looks.png";
        b->normalRect = {0, 0, 20, 10};
        b->hoverRect = {0, 10, 20, 10};
        b->pressedRect = {0, 20, 20, 10};
        b->disabledRect = {0, 30, 20, 10};
        // Initialize loads the picture, and the button then reports the normal rectangle's size,
        // 20 x 10, as the next test checks.
        b->Initialize();
        b->alpha = 255;
        return b;
    }
    // The v coordinate of the top of the drawn source rectangle (texels / 40).
    float DrawnTop(Controls::Button& b)
    {
        b.Draw();
        float top = 1e9f;
        for (int i = 0; i < 4; ++i) top = std::min(top, Recording().draws.back().vertices[i].v);
        return top * 40.0f;
    }
    Input::MouseDecorater cursor;
};

TEST_F(ButtonDrawing, LooksByStateSelectedAndEnabled)
{
    auto b = MakeButton();
    EXPECT_EQ(b->width, 20);
    EXPECT_EQ(b->height, 10);
    struct Case {
        int state, selected, enabled;
        float top;
    };
    // State 0 draws the normal look (top 0), 1 the hover look (10), 2 and 3 the pressed look (20),
    // 4 the disabled look (30). A selected button in state 0 shows hover, and a disabled one shows
    // the disabled look whatever its state.
    for (const Case& c : {Case{0, 0, 1, 0}, Case{1, 0, 1, 10}, Case{2, 0, 1, 20}, Case{3, 0, 1, 20},
                          Case{4, 0, 1, 30}, Case{0, 1, 1, 10}, Case{2, 1, 0, 30}}) {
        b->state = c.state;
        b->selected = c.selected;
        b->enabled = c.enabled;
        EXPECT_NEAR(DrawnTop(*b), c.top, 0.01f) << c.state << c.selected << c.enabled;
    }
    // A selected button returns to the hover state at the next update.
    b->enabled = 1;
    b->state = 0;
    b->selected = 1;
    b->Update();
    EXPECT_EQ(b->state, Controls::ButtonHover);
}

TEST_F(ButtonDrawing, EnlargeEffectRunsFifteenUpdatesThenClicks)
{
    auto b = MakeButton();
    b->x = 100;
    b->y = 50;
    b->clickEffect = "拡大";
    Listener l;
    l.BindAll(*b);
    b->OnMouseMove(Pt(105, 55));
    b->OnLeftButtonUp(Pt(105, 55));
    EXPECT_EQ(l.events, (std::vector<std::string>{"enter b", "effect b"}));
    ASSERT_NE(b->effectBoard, nullptr);
    EXPECT_EQ(b->effectBoard->x, 100);  // centred on the button: 20/2 + 100 - 20/2
    EXPECT_EQ(b->effectBoard->y, 50);
    // Fourteen updates run here, with moves off the button that are ignored; the fifteenth, after
    // the draw, ends the effect and fires click.
    for (int i = 1; i < 15; ++i) {
        b->Update();
        b->OnMouseMove(Pt(500, 500));  // deaf during the effect
    }
    EXPECT_EQ(l.events.size(), 2u);
    const std::size_t draws = Recording().draws.size();
    b->Draw();
    EXPECT_EQ(Recording().draws.size(), draws + 2);  // the copy is drawn over the button
    b->Update();
    EXPECT_EQ(l.events.back(), "click b");
    EXPECT_EQ(b->state, Controls::ButtonNormal);
    // The copy finishes at scale 1.5 and is still kept after the click.
    EXPECT_NEAR(b->effectBoard->scale, 1.5f, 1e-4f);
}

TEST_F(ButtonDrawing, ClickSoundPlaysAfterTheHandlersUnlessOneDeactivated)
{
    const auto folder = AudioTest::TempFolder("controls-click");
    AudioTest::WriteOgg(folder / "SE" / "click.ogg", AudioTest::Tone(1, 8000, 0.2, 440, 8000), 1, 8000);
    Audio::Resources::Overrides overrides;
    // Sound names are resolved under soundFolder, where click.ogg was written in its SE subfolder.
    overrides.soundFolder = folder.string() + "/";
    Audio::Resources::SetOverridesForTesting(overrides);
    {
        Audio::SoundManager sound;
        sound.Initialize(std::make_unique<Platform::ManualAudioDevice>(8000), std::make_unique<Platform::ManualTimer>());
        auto quiet = MakeButton();
        quiet->clickSound = "click";
        Listener l;
        // The only click handler deactivates the button, and the button then does not play its
        // click sound, so the sound is never loaded.
        Controls::Bind(*quiet, Controls::EventClick, &l, &Listener::Deactivate);
        // (1,1) is inside the 20 x 10 button at the origin.
        quiet->OnMouseMove(Pt(1, 1));
        quiet->OnLeftButtonUp(Pt(1, 1));
        EXPECT_EQ(quiet->state, Controls::ButtonInactive);
        EXPECT_FALSE(sound.IsLoaded("click"));

        auto loud = MakeButton();
        loud->clickSound = "click";
        loud->OnMouseMove(Pt(1, 1));
        loud->OnLeftButtonUp(Pt(1, 1));
        EXPECT_TRUE(sound.IsLoaded("click"));
        EXPECT_TRUE(sound.IsBufferPlaying("click"));
    }
    Audio::Resources::SetOverridesForTesting({});
    std::filesystem::remove_all(folder);
}

// A press sampled by the input manager reaches the topmost button through the object manager,
// and the release and moves reach it through its owner.
TEST(InputToControls, PressFromTheInputManagerReachesTheTopmostButton)
{
    // A raw pointer is kept to drive the scripted cursor and buttons after the input manager takes
    // ownership.
    auto owned = std::make_unique<Platform::Input::ScriptedInputSystem>();
    auto* system = owned.get();
    Input::InputManager input(std::move(owned));
    ASSERT_TRUE(input.Initialize());
    Input::MouseDecorater cursor;
    Objects::ObjectManager manager;  // registers itself as a listener
    Listener listener;
    // Both buttons cover the same 100 x 40 area at (50,50); only the layer tells them apart.
    auto add = [&](const char* n, int layer) {
        auto* b = new Controls::Button();
        b->name = n;
        b->normalRect = {0, 0, 100, 40};  // GetWidth / GetHeight come from the normal rectangle
        b->width = 100;
        b->height = 40;
        b->x = 50;
        b->y = 50;
        b->alpha = 255;
        Controls::Bind(*b, Controls::EventClick, &listener, &Listener::OnClick);
        manager.AddObject(b, layer);
        return b;
    };
    auto* under = add("under", 20);
    auto* top = add("top", 21);
    // The first update samples the cursor over both buttons before any press.
    system->cursor = {60, 60};
    input.Update();
    // Setting the first mouse button and updating produces the press.
    system->mouse.buttons[0] = 0x80;
    input.Update();  // the press: only the top button hears it and takes the hover look
    EXPECT_EQ(top->state, Controls::ButtonHover);
    EXPECT_EQ(under->state, Controls::ButtonNormal);
    system->mouse.buttons[0] = 0;
    input.Update();  // the object manager passes no release on: its owner would
    EXPECT_TRUE(listener.events.empty());
    auto& p = Pt(60, 60);
    top->OnLeftButtonUp(p);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"click top"}));
    manager.Release();
    system->mouse.buttons[0] = 0x80;
    input.Update();  // released managers no longer listen
}

TEST(Scrollbar, DragAlongEitherAxis)
{
    Input::MouseDecorater cursor;
    Controls::Scrollbar bar;
    bar.name = "bar";
    bar.orientation = 1;
    bar.y = 100;
    bar.maximum = 300;
    bar.thumbRect = {0, 0, 16, 20};
    Listener l;
    l.BindAll(bar);
    bar.OnLeftButtonDown(Pt(200, 105));  // beside the thumb: the track is not clickable
    EXPECT_EQ(bar.dragging, 0);
    // The thumb sits at (0,100) with size 16 x 20; (5,105) is inside it, so the grab offset is 5.
    bar.OnLeftButtonDown(Pt(5, 105));  // 5 below the thumb's top
    EXPECT_EQ(bar.dragging, 1);
    // The offset is the pointer minus the bar's y minus the grab offset: 250 - 100 - 5 = 145.
    bar.OnMouseMove(Pt(5, 250));
    EXPECT_EQ(bar.thumbOffsetY, 145);
    // 1000 - 100 - 5 = 895 is clamped to the maximum 300.
    bar.OnMouseMove(Pt(5, 1000));
    EXPECT_EQ(bar.thumbOffsetY, 300);
    bar.OnMouseMove(Pt(5, 2000));
    // The offset stays 300 on the third move, so only the two moves that changed it fired change
    // events.
    EXPECT_EQ(l.events, (std::vector<std::string>{"change bar", "change bar"}));
    bar.OnLeftButtonUp(Pt(900, 900));
    EXPECT_EQ(bar.dragging, 0);
    EXPECT_EQ(l.events.size(), 2u);
    // Once released, moves no longer drag the thumb.
    bar.OnMouseMove(Pt(5, 120));
    EXPECT_EQ(bar.thumbOffsetY, 300);

    Controls::Scrollbar across;
    across.orientation = 0;
    across.x = 50;
    across.minimum = 10;
    across.maximum = 5;  // an inverted range gives the maximum
    across.thumbRect = {0, 0, 20, 16};
    across.thumbVisible = 0;  // a hidden thumb can still be grabbed
    // (52,3) is 2 pixels into the thumb at x 50.
    across.OnLeftButtonDown(Pt(52, 3));
    ASSERT_EQ(across.dragging, 1);
    // 400 - 50 - 2 = 348 is clamped to 5, the maximum.
    across.OnMouseMove(Pt(400, 3));
    EXPECT_EQ(across.thumbOffsetX, 5);
    EXPECT_EQ(across.thumbOffsetY, 0);
}

// A thumb or a place at the end of the int range: the sums are held at the end of the range, so
// the thumb is still grabbed where it stands and dragged within the range (they wrapped before).
TEST(Scrollbar, AThumbAtTheEndOfTheIntRangeIsGrabbedWhereItStands)
{
    Input::MouseDecorater cursor;
    Controls::Scrollbar wide;
    wide.orientation = 0;
    wide.x = 100;
    wide.maximum = 1000;
    // x plus this width exceeds the int range, yet a press at 150 is still inside the thumb and 50
    // into it.
    wide.thumbRect = {0, 0, std::numeric_limits<int>::max(), 20};
    wide.OnLeftButtonDown(Pt(150, 5));
    ASSERT_EQ(wide.dragging, 1);
    EXPECT_EQ(wide.grabOffset, 50);
    // The most negative pointer gives 0 and the largest gives the maximum 1000.
    wide.OnMouseMove(Pt(std::numeric_limits<int>::min(), 5));
    EXPECT_EQ(wide.thumbOffsetX, 0);
    wide.OnMouseMove(Pt(std::numeric_limits<int>::max(), 5));
    EXPECT_EQ(wide.thumbOffsetX, 1000);

    Controls::Scrollbar far;
    far.orientation = 1;
    far.y = 2147483000.0f;  // 2147483008 as a float
    far.thumbOffsetY = 500;  // the thumb's top at 2147483508
    far.maximum = std::numeric_limits<int>::max();
    far.thumbRect = {0, 0, 16, 100};
    far.OnLeftButtonDown(Pt(5, 2147483600));
    ASSERT_EQ(far.dragging, 1);
    // The pointer 2147483600 minus the thumb's top 2147483508 gives the grab offset 92.
    EXPECT_EQ(far.grabOffset, 92);
    far.OnMouseMove(Pt(5, 2147483640));
    EXPECT_EQ(far.thumbOffsetY, 2147483640 - 2147483008 - 92);
    Controls::Control control;
    control.x = 2147483600.0f;  // 2147483648 as a float: beyond the range, at its end
    control.width = 100;
    control.height = 10;
    // The right edge lies beyond the int range; the most negative point must still not count as a
    // hit.
    EXPECT_FALSE(control.HitTest(Point{std::numeric_limits<int>::min(), 0}));
    control.x = 2147483500.0f;
    // 2147483500 becomes 2147483520 as a float, so 2147483600 is 80 into the 100-wide rectangle.
    EXPECT_TRUE(control.HitTest(Point{2147483600, 0}));
}

class Groups : public ObjectsFixture {
protected:
    // Seven buttons named step0 to step6 and one child of another kind, so binding can be shown to
    // skip names that find no button.
    void SetUp() override
    {
        ObjectsFixture::SetUp();
        for (int i = 0; i < 7; ++i) {
            auto* b = new Controls::Button();
            layout.AddChild("step" + std::to_string(i), b, "");
        }
        layout.AddChild("notButton", new Objects::BoardObject(), "");
    }
    // The cast is valid only for indexes 0 to 6, the buttons added in SetUp.
    Controls::Button& Step(int i) { return *static_cast<Controls::Button*>(layout.children[i].get()); }
    std::vector<int> Lit()
    {
        std::vector<int> lit;
        for (int i = 0; i < 7; ++i) lit.push_back(Step(i).selected);
        return lit;
    }
    Objects::LayoutObject layout;
};

TEST_F(Groups, VolumeSliderSteps)
{
    Controls::VolumeSlider slider;
    slider.name = "volume";
    slider.BindButtons(layout, {"step0", "step1", "step2", "step3", "step4", "step5", "step6"});
    Listener l;
    l.BindAll(slider);
    // SetValue(3) lights every step up to the level, steps 0 to 3, and fires no event.
    slider.SetValue(3);
    EXPECT_EQ(Lit(), (std::vector<int>{1, 1, 1, 1, 0, 0, 0}));
    // Clicking the step already at the level changes nothing lit but fires the one change event.
    Step(3).Click();
    EXPECT_EQ(Lit(), (std::vector<int>{1, 1, 1, 1, 0, 0, 0}));
    EXPECT_EQ(l.events, (std::vector<std::string>{"change volume"}));
    // Clicking step 0 sets the level to 0 and lights only that step.
    Step(0).Click();
    EXPECT_EQ(Lit(), (std::vector<int>{1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(slider.level, 0);
    // 7 is past the last step index and is ignored, while -1 is accepted and lights none.
    slider.SetValue(7);
    EXPECT_EQ(slider.level, 0);
    slider.SetValue(-1);
    EXPECT_EQ(slider.level, -1);
    EXPECT_EQ(Lit(), (std::vector<int>(7, 0)));
    // Finalize clears the step pointers.
    slider.Finalize();
    EXPECT_EQ(slider.steps[0], nullptr);
}

TEST_F(Groups, RadioGroupSelection)
{
    Controls::MultiSelect group;
    group.name = "radio";
    group.BindButtons(layout, {"step0", "missing", "notButton", "step1", "step2"});
    // step0, step1 and step2 are found, so indexes 0, 1 and 2 map to them.
    ASSERT_EQ(group.buttons.size(), 3u);  // names that find no button are skipped
    Listener l;
    l.BindAll(group);
    group.SetSelectedIndex(1);
    EXPECT_EQ(group.GetSelectedIndex(), 1);
    // Clicking the button already selected fires nothing; clicking step2 selects index 2, fires a
    // change and lights only that button.
    Step(1).Click();
    EXPECT_TRUE(l.events.empty());
    Step(2).Click();
    EXPECT_EQ(l.events, (std::vector<std::string>{"change radio"}));
    EXPECT_EQ(Lit(), (std::vector<int>{0, 0, 1, 0, 0, 0, 0}));
    // An index beyond the three buttons is ignored.
    group.SetSelectedIndex(5);
    EXPECT_EQ(group.GetSelectedIndex(), 2);

    Controls::MultiSelect none;
    // With no names found, the selected index is -1.
    none.BindButtons(layout, {"x", "y"});
    EXPECT_EQ(none.GetSelectedIndex(), -1);
}

class AccessoryTest : public ObjectsFixture {
protected:
    void SetUp() override
    {
        ObjectsFixture::SetUp();
        graphics->gameWidth = 1280;
        graphics->gameHeight = 720;
    }
    Input::MouseDecorater cursor;
};

TEST_F(AccessoryTest, FlightPathWrapsFromExitToEntry)
{
    Controls::Accessory accessory;
    accessory.rect = {0, 0, 100, 50};
    accessory.x = accessory.startX = -100;
    accessory.y = accessory.startY = 300;
    accessory.moveX = 4;
    // The entry lies one rectangle width left of the start (-100 - 100 = -200), and for a
    // rightward move of 4 the exit is the game width 1280.
    accessory.ComputeFlightPath();
    EXPECT_EQ(accessory.entryX, -200.0f);
    EXPECT_EQ(accessory.entryY, 300.0f);
    EXPECT_EQ(accessory.exitX, 1280.0f);
    EXPECT_EQ(accessory.exitY, 300.0f);
    accessory.x = 1276;
    accessory.Update();
    EXPECT_EQ(accessory.x, 1280.0f);  // reaching the exit exactly is not passing it
    // Passing the exit jumps to the entry at -200 instead of moving on, and movement resumes on
    // the following update.
    accessory.Update();
    EXPECT_EQ(accessory.x, -200.0f);
    accessory.Update();
    EXPECT_EQ(accessory.x, -196.0f);

    Controls::Accessory still;
    still.x = 5;
    // With no move set, the accessory stays where it is and its exit stays 0.
    still.ComputeFlightPath();
    still.Update();
    EXPECT_EQ(still.x, 5.0f);
    EXPECT_EQ(still.exitX, 0.0f);
}

TEST_F(AccessoryTest, FadesAndClicks)
{
    Objects::ObjectManager manager;
    auto* accessory = new Controls::Accessory();
    accessory->name = "a";
    accessory->rect = {0, 0, 10, 10};
    accessory->fadeMode = Controls::AccessoryFadingIn;
    manager.AddObject(accessory, 16);
    manager.Update();
    EXPECT_EQ(accessory->alpha, 255);  // step 0 means all at once
    EXPECT_EQ(accessory->fadeMode, Controls::AccessoryNoFade);
    accessory->alpha = 0;
    accessory->fadeMode = Controls::AccessoryFadingIn;
    // Fading in by 17 from 0: fourteen updates reach 238, and the fifteenth stops at 255.
    accessory->fadeStep = 17;
    for (int i = 0; i < 14; ++i) manager.Update();
    EXPECT_EQ(accessory->alpha, 238);
    manager.Update();
    EXPECT_EQ(accessory->alpha, 255);

    Listener l;
    l.BindAll(*accessory);
    accessory->OnLeftButtonDown(Pt(5, 5));
    accessory->OnMouseMove(Pt(5, 5));
    EXPECT_TRUE(l.events.empty());  // no jump target: never clickable, no hand
    EXPECT_EQ(cursor.kind, 0);
    accessory->jumpBlock = "block";
    // Through the manager, with a jump block set, the press is a click and the cursor kind becomes
    // 1.
    manager.OnLeftButtonDown(Pt(5, 5));
    EXPECT_EQ(l.events, (std::vector<std::string>{"click a"}));
    EXPECT_EQ(cursor.kind, 1);

    const std::size_t draws = Recording().draws.size();
    accessory->alpha = 0;
    // At alpha 0 nothing is drawn.
    accessory->Draw();
    EXPECT_EQ(Recording().draws.size(), draws);

    accessory->alpha = 255;
    accessory->fadeMode = Controls::AccessoryFadingOutDelete;
    accessory->fadeStep = 0;
    // Fading out with deletion at step 0 removes the accessory from layer 16 on this one update.
    manager.Update();
    EXPECT_EQ(manager.FindObject(16, "a"), nullptr);
}

}  // namespace
