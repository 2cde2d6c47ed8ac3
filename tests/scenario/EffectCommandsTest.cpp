// The tags that act on the stage as a whole, on a story screen with real objects and the real
// effects on the recording device: effects and transitions, the clear targets with their fade
// steps, the camera, the event-picture button and the hand-over to the touch game.

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>

#include "StageFixture.h"
#include "effects/ExchangeEffects.h"
#include "objects/BoardObject.h"
#include "objects/Character.h"
#include "objects/EventImage.h"
#include "scenario/EffectRows.h"
#include "scenario/SkinshipState.h"
#include "scenario/commands/EffectCommands.h"
#include "variable/PlayData.h"
#include "variable/Preference.h"
#include "support/SchemaDatabase.h"
#include "variable/SystemVariableManager.h"

namespace {

using Objects::Background;
using Objects::Character;
using Objects::EventImage;

// Fixture that runs script tags against the stage from StageFixture, with an effect manager wired
// to that stage, and one instance each of the effect, clear and camera commands, all shared by
// every test below.
class EffectCommandsTest : public StageTesting::StageFixture {
protected:
    void SetUp() override
    {
        StageFixture::SetUp();
        // A failed base setup leaves no scene to wire the effect manager to, so the rest of setup
        // is skipped.
        if (HasFatalFailure()) return;
        // The fade-step cases depend on 60 frames per second: fadetime 1000 gives 1000 / 60 = 16
        // frames, and 120 gives 2.
        settings->system.gameFps = 60;
        effects = std::make_unique<Effects::EffectManager>();
        effects->LoadRegistrations();
        // New effects go into the scene's object manager, so the layer queries below find them
        // beside the backgrounds and characters.
        effects->currentObjects = [this] { return &scene->objects; };
        // A running transition holds the story by switching the window's input off through this
        // hook, which is what the inputOff checks below observe.
        effects->setStoryInputOff = [this](Objects::ObjectManager*, int off) { scene->window.SetInputOff(off); };
    }

    void TearDown() override
    {
        // The stage's effects leave through their manager.
        if (scene) scene->objects.DeleteAllObjects();
        // The manager is released only after the stage's objects are deleted, because effects
        // leave through it.
        effects.reset();
        StageFixture::TearDown();
    }

    int Execute(Scenario::ScriptCommand& command, std::map<std::string, std::string> attributes)
    {
        Scenario::Element element("tag", 1);
        element.attributes = std::move(attributes);
        return command.Execute(scene.get(), element);
    }

    template <class T>
    int CountOf()
    {
        int n = 0;
        // Sums OnLayer<T> over every layer from 0 to LayerCount - 1.
        for (int layer = 0; layer < LayerCount; ++layer) n += static_cast<int>(OnLayer<T>(layer).size());
        return n;
    }

    // A full stage: a background on each background layer, a character, a shown event picture.
    void BuildStage()
    {
        Set({{"position", "背景下"}, {"object", "room.png"}});
        Set({{"position", "背景上"}, {"object", "sky.png"}});
        Set({{"position", "立ち絵左"}, {"object", "alice"}});
        Set({{"position", "イベント下"}, {"object", "ev01.png"}});
        // The 20 frames let the newly set objects settle before a clear or an effect acts on them.
        Frames(20);
    }

    // The manager built in SetUp; TearDown releases it after the stage's objects are deleted.
    std::unique_ptr<Effects::EffectManager> effects;
    Scenario::EffectCommand effect;
    Scenario::ClearCommand clear;
    Scenario::CameraCommand camera;
};

TEST_F(EffectCommandsTest, EffectsArePlacedAndOnlyOneTransitionAtATimeHoldsTheStory)
{
    // Each row gives a reading mode, whether the script is inside a choice item, the expected
    // result code, the layer the effect should land on, and whether the story should then be held.
    const struct {
        const char* name;
        int mode;
        bool insideSelect;
        int result;
        int layer;  // where the effect stands; -1 nowhere
        bool holds;
    } cases[] = {
        {"画面フラッシュ白", Scenario::ReadNormal, false, 1, 2, false},
        {"フェードイン開始", Scenario::ReadNormal, false, 7, 21, true},
        {"フェードイン開始", Scenario::ReadAuto, false, 7, 21, true},
        {"画面振動", Scenario::ReadNormal, false, 1, 0, false},
        {"画面振動", Scenario::ReadSkipRead, false, 1, -1, false},
        {"キャラ1回振動縦", Scenario::ReadSkipAll, false, 1, -1, false},
        {"画面フラッシュ白", Scenario::ReadJump, false, 1, -1, false},
        {"画面フラッシュ白", Scenario::ReadJump, true, 1, 2, false},
        {"画面フラッシュ白", Scenario::ReadNormal, true, 1, -1, false},
        {"存在しない", Scenario::ReadNormal, false, 1, -1, false},
        {"", Scenario::ReadNormal, false, 1, -1, false},
        // A layer name that names no layer: nothing takes the effect, nothing is kept of it.
        {"背景フェード", Scenario::ReadNormal, false, 1, -1, false},
    };
    // Every row starts from an empty stage with the window taking input, so one row's effect or
    // hold does not leak into the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(c.mode));
        scene->objects.DeleteAllObjects();
        scene->window.inputOff = false;
        conductor->readingMode = c.mode;
        conductor->insideSelectItem = c.insideSelect;
        // The position and argument are passed with no meaning attached; the loop below checks
        // that the placed effect keeps them exactly as given.
        EXPECT_EQ(Execute(effect, {{"name", c.name}, {"position", "どこでもない"}, {"argument", "in"}}), c.result);
        // A transition's start effect stands beside the main effect it made.
        std::vector<Effects::Effect*> named;
        for (int layer = 0; layer < LayerCount; ++layer) {
            for (Effects::Effect* e : OnLayer<Effects::Effect>(layer)) {
                if (e->name != c.name) continue;
                named.push_back(e);
                EXPECT_EQ(layer, c.layer);
                EXPECT_EQ(e->GetArgument(), "in");
                EXPECT_EQ(e->GetPosition(), "どこでもない");
            }
        }
        // Exactly one effect carries the requested name; a transition's main effect has a
        // different name, so it is not counted here.
        EXPECT_EQ(named.size(), c.layer >= 0 ? 1u : 0u);
        if (c.layer < 0) { EXPECT_EQ(CountOf<Effects::Effect>(), 0); }
        // Holding is seen in two places at once: the manager's current transition is set and the
        // story window's input is off.
        EXPECT_EQ(effects->currentTransition != nullptr, c.holds);
        EXPECT_EQ(scene->window.inputOff, c.holds);
    }

    // A second transition while one runs is dropped, and the script does not wait for it.
    conductor->readingMode = Scenario::ReadNormal;
    conductor->insideSelectItem = false;
    scene->objects.DeleteAllObjects();
    // Result 7 means the script waits for this transition to finish.
    ASSERT_EQ(Execute(effect, {{"name", "フェードアウト開始"}}), 7);
    Effects::Effect* running = effects->currentTransition;
    // Result 1 means the script goes on at once, and the running transition stays the one started
    // above.
    EXPECT_EQ(Execute(effect, {{"name", "フェードイン開始"}}), 1);
    EXPECT_EQ(effects->currentTransition, running);
    // Layer 21 still holds only two effects, so the dropped transition placed nothing.
    EXPECT_EQ(OnLayer<Effects::Effect>(21).size(), 2u) << "the running one and its main effect";
    // "場面転換" only freezes the picture: it is no transition.
    EXPECT_EQ(Execute(effect, {{"name", "場面転換"}}), 1);
}

TEST_F(EffectCommandsTest, ClearedObjectsFadeByTheirKindsStepsOrGoAtOnceWhileSkipping)
{
    // fadetime / gameFps frames: 1000 ms at 60 gives 16.
    const struct {
        // Rows of fadetime, reading mode and the expected fade step for backgrounds, characters
        // and event pictures; an empty fadetime uses each kind's own step of 255, 10 and 16.
        const char* fadetime;
        int mode;
        int backgroundStep, characterStep, pictureStep;
    } cases[] = {
        {"1000", Scenario::ReadNormal, 255 / 16, 255 / 16, 255 / 16},
        {"", Scenario::ReadNormal, 255, 10, 16},
        {"60", Scenario::ReadAuto, 255, 10, 16},  // one frame: a quotient of 255
        {"120", Scenario::ReadNormal, 127, 127, 127},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("fadetime ") + c.fadetime);
        scene->objects.DeleteAllObjects();
        // The stage is built while reading normally, so it is fully in place before the row's mode
        // applies to the clear.
        conductor->readingMode = Scenario::ReadNormal;
        BuildStage();
        // ReadAuto behaves like normal reading here; the skip modes are covered further down.
        conductor->readingMode = c.mode;
        EXPECT_EQ(Execute(clear, {{"target", "object"}, {"argument", "all"}, {"fadetime", c.fadetime}}), 1);
        for (Background* b : OnLayer<Background>(0)) {
            EXPECT_EQ(b->fadeState, Objects::BackgroundFadingOutDelete);
            EXPECT_EQ(b->fadeStep, c.backgroundStep);
        }
        ASSERT_EQ(OnLayer<Character>(5).size(), 1u);
        EXPECT_EQ(OnLayer<Character>(5)[0]->state, Objects::CharacterFadingOutDelete);
        EXPECT_EQ(OnLayer<Character>(5)[0]->fadeStep, c.characterStep);
        ASSERT_EQ(OnLayer<EventImage>(14).size(), 1u);
        EXPECT_EQ(OnLayer<EventImage>(14)[0]->fadeState, Objects::EventImageFadingOutDelete);
        EXPECT_EQ(OnLayer<EventImage>(14)[0]->fadeStep, c.pictureStep);
        // 300 frames are enough for the slowest step listed, 10 a frame, to bring an alpha of 255
        // to zero.
        Frames(300);
        EXPECT_EQ(CountOf<Background>() + CountOf<Character>() + CountOf<EventImage>(), 0) << "all of it leaves";
    }

    // An alpha below the frame count still fades (a step of at least 1) and leaves.
    scene->objects.DeleteAllObjects();
    conductor->readingMode = Scenario::ReadNormal;
    BuildStage();
    // With alpha 10 and 16 frames, 10 / 16 is 0, so the step is held at 1 and the picture still
    // fades out.
    OnLayer<Background>(0)[0]->alpha = 10;
    Execute(clear, {{"target", "object"}, {"argument", "背景下"}, {"fadetime", "1000"}});
    EXPECT_EQ(OnLayer<Background>(0)[0]->fadeStep, 1);
    EXPECT_EQ(OnLayer<Background>(1)[0]->fadeState, Objects::BackgroundNoFade) << "only the named layer";
    // At a step of 1, ten frames take alpha 10 to zero, and the background leaves.
    Frames(10);
    EXPECT_TRUE(OnLayer<Background>(0).empty());

    // Skipping: backgrounds and characters are gone within the command, event pictures at the
    // next update.
    for (int mode : {Scenario::ReadSkipRead, Scenario::ReadSkipAll}) {
        scene->objects.DeleteAllObjects();
        conductor->readingMode = Scenario::ReadNormal;
        BuildStage();
        // Only the clear runs in the skip mode; the stage itself was built while reading normally.
        conductor->readingMode = mode;
        Execute(clear, {{"target", "object"}, {"argument", "all"}, {"fadetime", "1000"}});
        EXPECT_EQ(CountOf<Background>() + CountOf<Character>(), 0);
        ASSERT_EQ(OnLayer<EventImage>(14).size(), 1u);
        // The event picture is already at alpha 0 but stays on its layer until one more update
        // removes it.
        EXPECT_EQ(OnLayer<EventImage>(14)[0]->BoardAlpha(), 0);
        Frames(1);
        EXPECT_EQ(CountOf<EventImage>(), 0);
    }
}

TEST_F(EffectCommandsTest, ClearingEffectsByNameOrAllAndClearingTheWholeStageKeepsTheFrontLayer)
{
    // Two flashes land on layer 2, the focus lines on another layer, and the transition puts two
    // effects on layer 21, five in all.
    Execute(effect, {{"name", "画面フラッシュ白"}});
    Execute(effect, {{"name", "画面フラッシュ白"}});
    Execute(effect, {{"name", "集中線"}});
    ASSERT_EQ(Execute(effect, {{"name", "フェードアウト開始"}}), 7);
    EXPECT_EQ(CountOf<Effects::Effect>(), 5) << "the transition with its main effect";

    // By name: the first found across the layers, and only it; a name that finds none: nothing.
    Execute(clear, {{"target", "effect"}, {"argument", "画面フラッシュ白"}});
    // Of the two flashes on layer 2, only the first found is removed.
    EXPECT_EQ(OnLayer<Effects::Effect>(2).size(), 1u);
    // A name that matches no effect, here a picture's file name, removes nothing, so the count
    // stays at 4.
    Execute(clear, {{"target", "effect"}, {"argument", "room.png"}});
    EXPECT_EQ(CountOf<Effects::Effect>(), 4);
    // Without a name every effect goes, the running transition with its cover, and the story
    // window takes clicks again.
    Execute(clear, {{"target", "effect"}});
    // With no argument every effect goes, and the transition's hold on the story is released as
    // well.
    EXPECT_EQ(CountOf<Effects::Effect>(), 0);
    EXPECT_EQ(effects->currentTransition, nullptr);
    EXPECT_FALSE(scene->window.inputOff);
    EXPECT_EQ(Count(21), 0) << "the transition's boards went with it";

    // "all": layers 0 to 20 are emptied at once, effects and all; "最前面" stays; the window hides.
    BuildStage();
    // Three effects are added on top of the rebuilt stage so that the full clear has effects as
    // well as pictures to empty.
    Execute(effect, {{"name", "集中線"}});
    Execute(effect, {{"name", "雨"}});
    Execute(effect, {{"name", "画面色フラッシュ"}, {"argument", "赤"}});
    // A plain board on layer 21 shows that the front layer survives the full clear.
    auto* front = new Objects::BoardObject();
    scene->objects.AddObject(front, 21);
    const int frontCount = Count(21);
    // The full clear returns 1, empties layers 0 to 20 in one step, hides the window and switches
    // its input off.
    EXPECT_EQ(Execute(clear, {{"target", "all"}}), 1);
    for (int layer = 0; layer < 21; ++layer) EXPECT_EQ(Count(layer), 0) << "layer " << layer;
    EXPECT_EQ(Count(21), frontCount);
    // The window's hidden value is 1 after the full clear and 2 after the textbox clear, so each
    // clear adds one.
    EXPECT_EQ(scene->window.hidden, 1);
    EXPECT_TRUE(scene->window.inputOff);

    // The message window alone.
    scene->window.inputOff = false;
    Execute(clear, {{"target", "textbox"}});
    // Clearing only the textbox hides the window again and switches its input off without touching
    // any layer.
    EXPECT_EQ(scene->window.hidden, 2);
    EXPECT_TRUE(scene->window.inputOff);
}

TEST_F(EffectCommandsTest, ClearAndCameraLogTheirMistakesAndTheCameraKeepsOutOfJumps)
{
    // Each mistaken call still returns 1 and writes exactly one log line, given here word for
    // word.
    const struct {
        Scenario::ScriptCommand* command;
        std::map<std::string, std::string> attributes;
        const char* logged;
    } cases[] = {
        {&clear, {}, "<clear>：targetの指定が必要です。"},
        {&clear, {{"target", "objects"}}, "<clear>：無効なtargetが指定されました。(objects)"},
        {&clear, {{"target", "object"}, {"argument", "背景"}}, "<clear>：無効なpositionです。(背景)"},
        {&clear, {{"target", "accessory"}}, "<clear>：無効なpositionです。()"},
        {&camera, {}, "<camera>：actionの指定が必要です。"},
        {&camera, {{"action", "move"}, {"x", "10"}}, "<camera>：speedの指定が必要です。"},
        {&camera, {{"action", "zoom"}, {"scale", "2"}}, "<camera>：speedの指定が必要です。"},
        {&camera, {{"action", "pan"}, {"speed", "3"}}, "<action>：不明なactionです。(pan)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        ClearLog();
        EXPECT_EQ(Execute(*c.command, c.attributes), 1);
        // NewLines returns only the lines written since the last ClearLog, so each row sees just
        // its own message.
        EXPECT_EQ(NewLines(), std::vector<std::string>{c.logged});
    }

    // A pan to the screen's centre is no pan; a reset needs no speed.
    Drawing::MovableCamera& view = scene->camera;
    // The pan target is the point less half the screen, 512 and 288, so panning to 512,288 gives a
    // target of 0,0.
    Execute(camera, {{"action", "move"}, {"x", "512"}, {"y", "288"}, {"speed", "4"}});
    EXPECT_EQ(view.moveTargetX, 0.0f);
    EXPECT_EQ(view.moveTargetY, 0.0f);
    // Worked through: 612 - 512 = 100 and 188 - 288 = -100.
    Execute(camera, {{"action", "move"}, {"x", "612"}, {"y", "188"}, {"speed", "4"}});
    EXPECT_EQ(view.moveTargetX, 100.0f);
    EXPECT_EQ(view.moveTargetY, -100.0f);
    Execute(camera, {{"action", "zoom"}, {"scale", "1.5"}, {"speed", "10"}});
    EXPECT_EQ(view.zoomTarget, 1.5f);
    ClearLog();
    Execute(camera, {{"action", "reset"}});
    EXPECT_TRUE(NewLines().empty());
    EXPECT_EQ(view.zoomTarget, 1.0f);
    EXPECT_EQ(view.moveTargetX, 0.0f);

    // Never while jumping, and never inside a choice block.
    for (auto [mode, inside] : {std::pair{Scenario::ReadJump, true}, std::pair{Scenario::ReadNormal, true}}) {
        // Both combinations have insideSelectItem set, and the zoom target stays at 1.0, the value
        // left by the reset above.
        conductor->readingMode = mode;
        conductor->insideSelectItem = inside;
        Execute(camera, {{"action", "zoom"}, {"scale", "3"}, {"speed", "1"}});
        EXPECT_EQ(view.zoomTarget, 1.0f);
    }
}

TEST_F(EffectCommandsTest, AZoomWithoutAViewIsRefusedAndLoggedAndTheCameraKeepsItsView)
{
    Drawing::MovableCamera& view = scene->camera;
    // A speed of 0 followed by one UpdateZoom puts the 1.5 zoom fully in place, giving a fixed
    // projection to compare against.
    Execute(camera, {{"action", "zoom"}, {"scale", "1.5"}, {"speed", "0"}});
    view.UpdateZoom();
    const Platform::Graphics::Matrix shown = view.projection;
    // Empty, zero, negative, non-numeric, overflowing and very small scales are each refused with
    // a log line naming the raw text.
    for (const char* scale : {"", "0", "-2", "abc", "1e400", "0.00001"}) {
        SCOPED_TRACE(scale);
        ClearLog();
        EXPECT_EQ(Execute(camera, {{"action", "zoom"}, {"scale", scale}, {"speed", "10"}}), 1);
        EXPECT_EQ(NewLines(), std::vector<std::string>{std::string("<camera>：scaleの値が不正です。(") + scale + ")"});
        // Twelve updates give a refused zoom time to show itself; the target and the projection
        // must both stay as they were.
        for (int frame = 0; frame < 12; ++frame) view.UpdateZoom();
        EXPECT_EQ(view.zoomTarget, 1.5f);
        EXPECT_EQ(view.projection, shown) << "the stage stays in sight";
    }
}

TEST_F(EffectCommandsTest, NumbersAreReadAsDecimalsHeldAtTheEndsOfAnInt)
{
    // The pan's target is the point less half the screen, held within an int too.
    Drawing::MovableCamera& view = scene->camera;
    // The speed and the y value do not fit in an int and are held at INT32_MAX; x is INT32_MIN,
    // and x less 512 would fall below it, so the result is held at INT32_MIN.
    Execute(camera, {{"action", "move"}, {"x", "-2147483648"}, {"y", "99999999999"}, {"speed", "99999999999"}});
    EXPECT_EQ(view.moveTargetX, static_cast<float>(INT32_MIN));
    // y is first held at INT32_MAX and then has half the screen height, 288, subtracted.
    EXPECT_EQ(view.moveTargetY, static_cast<float>(INT32_MAX - 288));
    EXPECT_EQ(view.moveFramesLeft, INT32_MAX);

    // The longest fade: one alpha unit a frame.
    BuildStage();
    // A fadetime held at INT32_MAX gives so many frames that 255 divided by their number is 0, so
    // the step falls back to 1.
    Execute(clear, {{"target", "object"}, {"argument", "背景下"}, {"fadetime", "99999999999"}});
    ASSERT_EQ(OnLayer<Background>(0).size(), 1u);
    EXPECT_EQ(OnLayer<Background>(0)[0]->fadeStep, 1);

    Variable::PlayData playData;
    Scenario::EventGraphicCommand shown;
    // The display value is held at the ends of an int in both directions and then stored as the
    // picture page.
    Execute(shown, {{"name", "ev01"}, {"display", "99999999999"}});
    EXPECT_EQ(scene->picturePage, INT32_MAX);
    Execute(shown, {{"name", "ev01"}, {"display", "-99999999999"}});
    EXPECT_EQ(scene->picturePage, INT32_MIN);
}

TEST_F(EffectCommandsTest, EventPicturesAreOfferedToTheViewerAndWithdrawnInEveryMode)
{
    Variable::PlayData playData;
    Variable::SystemVariableManager system;
    // The picture's flag exists beforehand with a value of 0, so showing the picture can be seen
    // to set it to 1.
    system.Add("ev01", 0);
    Scenario::EventGraphicCommand shown;
    Scenario::EventGraphicEndCommand ended;

    // Showing a picture records its name in the play data, sets its flag to 1, shows the click
    // layout fully opaque and moves to page 3.
    EXPECT_EQ(Execute(shown, {{"name", "ev01"}, {"display", "3"}}), 1);
    EXPECT_EQ(playData.eventgraphic, "ev01");
    EXPECT_EQ(system.GetValue("ev01"), 1);
    EXPECT_EQ(scene->clickLayout.visible, 1);
    EXPECT_EQ(scene->clickLayout.alpha, 255);
    EXPECT_EQ(scene->picturePage, 3);
    // A picture without a variable creates none.
    Execute(shown, {{"name", "ev99"}});
    // When no variable exists for the picture, none is created, and with no display attribute the
    // page is 0.
    EXPECT_FALSE(system.Exists("ev99"));
    EXPECT_EQ(scene->picturePage, 0);
    ClearLog();
    Execute(shown, {});
    EXPECT_EQ(NewLines(), std::vector<std::string>{"<eventgraphic>：nameの指定が必要です。"});

    // While jumping, the show tag leaves the page at 0.
    conductor->readingMode = Scenario::ReadJump;
    Execute(shown, {{"name", "ev01"}, {"display", "5"}});
    EXPECT_EQ(scene->picturePage, 0) << "not while jumping";
    scene->picturePage = 7;
    // The end tag returns 1 and resets the name, the layout and the page even while jumping.
    EXPECT_EQ(Execute(ended, {}), 1);
    EXPECT_EQ(playData.eventgraphic, "");
    EXPECT_EQ(scene->clickLayout.visible, 0);
    EXPECT_EQ(scene->clickLayout.alpha, 0);
    EXPECT_EQ(scene->picturePage, 0);
}

TEST_F(EffectCommandsTest, TheTouchTagHandsItsSetToTheTouchGameAndStopsAutoReading)
{
    Variable::Preference preference;
    Scenario::SkinshipCommand touch;
    // Rows of nothankyou text, the preference's selectstop, the reading mode before and the
    // expected flag and mode after; the comparison is case-sensitive, so only lowercase "off" sets
    // the flag to 0.
    const struct {
        const char* nothankyou;
        int selectstop;
        int mode;
        int flag;
        int modeAfter;
    } cases[] = {
        {"", 0, Scenario::ReadAuto, 1, Scenario::ReadAuto},
        {"off", 0, Scenario::ReadSkipAll, 0, Scenario::ReadSkipAll},
        {"OFF", 1, Scenario::ReadAuto, 1, Scenario::ReadNormal},
        {"on", 0, Scenario::ReadJump, 1, Scenario::ReadNormal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nothankyou);
        // With selectstop 1 auto reading drops to normal; a jump always ends in normal reading.
        preference.selectstop = c.selectstop;
        conductor->readingMode = c.mode;
        // Only the jump row runs inside a choice item.
        conductor->insideSelectItem = c.mode == Scenario::ReadJump;
        const int released = scene->window.released;
        EXPECT_EQ(Execute(touch, {{"name", "cat"}, {"nothankyou", c.nothankyou}}), Scenario::StateSkinship);
        auto* state = dynamic_cast<Scenario::SkinshipState*>(conductor->State(Scenario::StateSkinship));
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->areaSetName, "cat");
        EXPECT_EQ(state->noThankYou, c.flag);
        EXPECT_EQ(conductor->readingMode, c.modeAfter);
        // The window's released counter rises by one exactly when the reading mode changed.
        EXPECT_EQ(scene->window.released - released, c.modeAfter != c.mode ? 1 : 0);
    }
    conductor->readingMode = Scenario::ReadNormal;
    conductor->insideSelectItem = false;
    ClearLog();
    EXPECT_EQ(Execute(touch, {}), 1);
    EXPECT_EQ(NewLines(), std::vector<std::string>{"<skinship>：nameの指定が必要です。"});
}

TEST_F(EffectCommandsTest, LastingEffectsAreKeptInTheirSlotAndStartAgainWhenItIsLoaded)
{
    // An in-memory database with the save schema applied stands for the save file.
    SQLite::Connection db;
    ASSERT_TRUE(db.Open(":memory:"));
    TestSupport::ApplySchema(db, "savedata", false);
    Set({{"position", "背景下"}, {"object", "room.png"}});
    // Rain and the background lamp are lasting effects and go into the slot; the flash does not.
    Execute(effect, {{"name", "雨"}, {"argument", "斜め"}});
    Execute(effect, {{"name", "背景ランプ"}, {"argument", "room.png"}});
    Execute(effect, {{"name", "画面フラッシュ白"}});  // not a lasting one
    // Rows are written for slot 3 only, each carrying a slot, an empty column, the effect name and
    // its argument.
    ASSERT_TRUE(Scenario::SaveEffectRows(db, 3, scene->objects));
    // Another slot's rows and a name no longer registered stay out of slot 3's stage.
    ASSERT_TRUE(db.Execute("INSERT INTO effectdata VALUES (4, '', '集中線', '');"
                           "INSERT INTO effectdata VALUES (3, '', '黒い霧', '');"));

    // The stage is rebuilt with a different background before the slot is loaded.
    scene->objects.DeleteAllObjects();
    Set({{"position", "背景下"}, {"object", "sky.png"}});
    ASSERT_TRUE(Scenario::RestoreEffectRows(db, 3, scene->objects));
    std::vector<std::pair<std::string, std::string>> restored;
    for (int layer = 0; layer < LayerCount; ++layer)
        for (Effects::Effect* e : OnLayer<Effects::Effect>(layer)) restored.emplace_back(e->name, e->GetArgument());
    // Restored effects are read back in layer order, which puts the lamp ahead of the rain, each
    // with its saved argument.
    EXPECT_EQ(restored, (std::vector<std::pair<std::string, std::string>>{{"背景ランプ", "room.png"}, {"雨", "斜め"}}));

    // A database without the table: the save fails (the slot keeps its old save), the load reads nothing.
    SQLite::Connection bare;
    ASSERT_TRUE(bare.Open(":memory:"));
    // Without the effectdata table, the save returns false and the load returns false with a
    // one-line log.
    EXPECT_FALSE(Scenario::SaveEffectRows(bare, 1, scene->objects));
    ClearLog();
    EXPECT_FALSE(Scenario::RestoreEffectRows(bare, 1, scene->objects));
    EXPECT_EQ(NewLines(), std::vector<std::string>{"effect deserialize error(1)"});
}

TEST_F(EffectCommandsTest, ASlotBringsBackOnlyTheLastingEffectsAStoryRuns)
{
    SQLite::Connection db;
    ASSERT_TRUE(db.Open(":memory:"));
    TestSupport::ApplySchema(db, "savedata", false);
    Set({{"position", "背景下"}, {"object", "room.png"}});
    // A transition's parts and a screen change belong to a running script, never to a save.
    ASSERT_TRUE(db.Execute("INSERT INTO effectdata VALUES (5, '', '場面転換開始', '');"
                           "INSERT INTO effectdata VALUES (5, '', '場面転換', '');"
                           "INSERT INTO effectdata VALUES (5, '', '画面フラッシュ白', '');"));
    // Forty lamp rows plus three rows that are not lasting effects make 43 rows, more than can be
    // restored.
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(db.Execute("INSERT INTO effectdata VALUES (5, '', '背景ランプ', 'room.png');"));
    ClearLog();
    ASSERT_TRUE(Scenario::RestoreEffectRows(db, 5, scene->objects));
    std::size_t lamps = 0;
    for (int layer = 0; layer < LayerCount; ++layer) {
        for (Effects::Effect* e : OnLayer<Effects::Effect>(layer)) {
            EXPECT_EQ(e->name, "背景ランプ");
            ++lamps;
        }
    }
    // Exactly MaxRestoredEffects lamps come back; the transition rows start no transition.
    EXPECT_EQ(lamps, Scenario::MaxRestoredEffects);
    EXPECT_EQ(Effects::EffectManager::GetInstance()->currentTransition, nullptr);
    std::vector<std::string> refusals;
    for (const std::string& line : NewLines())
        if (line.rfind("effectdata:", 0) == 0) refusals.push_back(line);
    // 43 rows less 32 restored gives 11 refused, reported as a single line.
    EXPECT_EQ(refusals, std::vector<std::string>{
                            "effectdata: 11 effect rows of slot 5 refused (no lasting effect, or more than 32)"});
    scene->objects.DeleteAllObjects();

    // A crafted slot: a name too long to be one, an argument longer than a script line, and no
    // more rows read than effects run at once.
    ASSERT_TRUE(db.Execute("INSERT INTO effectdata VALUES (6, '', replace(hex(zeroblob(513)), '0', 'x'), '');"
                           "INSERT INTO effectdata VALUES (6, '', '背景ランプ', replace(hex(zeroblob(4097)), '0', 'x'));"
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 70)"
                           "  INSERT INTO effectdata SELECT 6, '', '背景ランプ', 'room.png' FROM n;"));
    // Slot 6 holds 72 rows: a 513-byte zeroblob becomes 1026 hex characters, over the 1024-byte
    // name limit; 4097 bytes become 8194, over the 8192-byte argument limit; and 70 lamp rows
    // follow.
    ClearLog();
    ASSERT_TRUE(Scenario::RestoreEffectRows(db, 6, scene->objects));
    const std::vector<std::string> lines = NewLines();
    // Only 64 rows are read, and 32 of them are restored, so 64 - 32 = 32 are refused.
    for (const std::string expected :
         {"effectdata(6): only the first 64 rows are read",
          "effectdata(6): a text of 1026 bytes in classname was not read (longer than 1024 bytes)",
          "effectdata(6): a text of 8194 bytes in argument was not read (longer than 8192 bytes)",
          "effectdata: 32 effect rows of slot 6 refused (no lasting effect, or more than 32)"}) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
    }
    scene->objects.DeleteAllObjects();
}

}  // namespace
