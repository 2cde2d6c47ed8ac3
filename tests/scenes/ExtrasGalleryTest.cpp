// The gallery, the event-picture viewer, the memory list and the voice room through the scene
// manager, with layouts, rows, pictures and sounds written by each test.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "ExtrasFixture.h"
#include "objects/BoardObject.h"
#include "objects/Character.h"
#include "scenes/EventGraphicScene.h"
#include "scenes/ScenarioScene.h"
#include "scenes/SpecialGraphicScene.h"
#include "scenes/SpecialSubScenarioScene.h"
#include "scenes/SpecialVoiceScene.h"

using namespace ExtrasTesting;

namespace {

// Pads to two digits, as the layout and row names need: 5 gives "05" and 12 gives "12". Values
// from 0 to 99 give exactly two characters.
std::string Two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Sets up a gallery with four tab buttons, twelve thumbnail slots and twelve new marks, the page
// buttons and 25 event rows. The gallery is then pushed over a probe caller, so each test starts
// on tab 0, page 0.
class GalleryTest : public ExtrasFixture {
protected:
    void SetUp() override
    {
        // The base SetUp builds the managers that the writes and GameRows below use, so it has to
        // run first.
        ExtrasFixture::SetUp();
        std::vector<SF::LayoutItem> items = {Board(0, 0, "sp_graphic_bg", 8, 8)};
        // The tab buttons sp_graphic_chara1..4 stand at x 100, 200, 300 and 400. Tab n lists the
        // rows whose type is n-1.
        for (int n = 1; n <= 4; ++n) items.push_back(Button(100 * n, 10, "sp_graphic_chara" + std::to_string(n)));
        items.push_back(Board(10, 40, "sp_graphic_name", 20, 36));
        items.push_back(Button(10, 500, "sp_graphic_back"));
        items.push_back(Button(60, 500, "sp_graphic_next"));
        // Slot n is a 60x40 button at x = 20 + 70n, so slot 1 is at 90 and slot 12 is at 860, all
        // at y 100.
        for (int slot = 1; slot <= 12; ++slot) items.push_back(Button(20 + 70 * slot, 100, "sp_graphic_01_CG" + Two(slot), 60, 40));
        // Each new mark is a board at the same x as its slot, 10 above it.
        for (int slot = 1; slot <= 12; ++slot) items.push_back(Board(20 + 70 * slot, 90, "sp_graphic_new" + Two(slot)));
        // ButtonFile turns the '!' into '_', so this button's object file is "__back.qvobj".
        items.push_back(Button(900, 500, "!_back"));
        WriteLayout("SP_Graphic", items);
        WriteLayout("SP_Graphic_click", {Button(950, 10, "sp_graphic_click_x")});
        // Tab 0: thirteen pictures; tab 1: twelve; tab 2: none.
        std::string rows = "INSERT INTO special_eventgraphic (thumbnail, event_name, type) VALUES ";
        // Rows 1..13 become events ev01..ev13 of type 0 (tab 0). Rows 14..25 become fb14..fb25 of
        // type 1 (tab 1). The system variable is 0 for ev01 (not seen), 2 for ev03 (opened) and 1
        // for every other row (seen, new).
        for (int i = 1; i <= 25; ++i) {
            const std::string event = (i <= 13 ? "ev" : "fb") + Two(i);
            // Each row gets its own thumbnail object, th01..th25, of 60x40.
            ButtonFile("th" + Two(i), 60, 40);
            // Only the first tuple goes without a leading comma, giving "('th01', 'ev01', 0),
            // ('th02', 'ev02', 0), ...".
            rows += std::string(i > 1 ? ", " : "") + "('th" + Two(i) + "', '" + event + "', " + (i <= 13 ? "0" : "1") + ")";
            systemVariables->Add(event, i == 1 ? 0 : i == 3 ? 2 : 1);
        }
        // GameRows rebuilds gamedata.qved from the schema and these rows, then reopens it through
        // a fresh database manager.
        GameRows(rows + ";");
        // The probe is made current and framed before the gallery exists, so it is the scene the
        // gallery returns to.
        caller = new ProbeScene();
        scenes->current = caller;
        Frame();
        gallery = dynamic_cast<Scenes::SpecialGraphicScene*>(scenes->CreateScene("SpecialGraphicScene"));
        ASSERT_NE(gallery, nullptr);
        // PushScene records the caller. The viewer test below checks that a pushed scene's caller
        // is the scene under it.
        scenes->PushScene(gallery, caller);
        Frame();
    }
    Controls::Button* Slot(int slot) { return FindButton(*gallery, "sp_graphic_01_CG" + Two(slot)); }
    Objects::Object* Mark(int slot) { return gallery->layout.FindChild("sp_graphic_new" + Two(slot)); }
    // FindChild's result is dereferenced without a check, so the name must exist in the gallery
    // layout.
    int Visible(const char* name) { return gallery->layout.FindChild(name)->visible; }
    // Counts the gallery items that hold a button. With twelve slots a page, tab 0's 13 pictures
    // bind 12 on page 0 and 1 on page 1.
    int BoundSlots() const
    {
        int bound = 0;
        for (const auto& item : gallery->items) bound += item.button != nullptr ? 1 : 0;
        return bound;
    }

    ProbeScene* caller = nullptr;
    Scenes::SpecialGraphicScene* gallery = nullptr;
};

}  // namespace

TEST_F(GalleryTest, PagesOfTwelveShowOnlyThePageButtonsThatLeadOn)
{
    // Tab 0 is selected on opening.
    EXPECT_EQ(FindButton(*gallery, "sp_graphic_chara1")->selected, 1);
    EXPECT_EQ(BoundSlots(), 12);
    // The items follow the row order, so the twelfth slot of page 0 holds ev12.
    EXPECT_EQ(gallery->items[11].eventName, "ev12");
    EXPECT_EQ(Visible("sp_graphic_back"), 0);
    EXPECT_EQ(Visible("sp_graphic_next"), 1);

    // 13 pictures make two pages. After Next only ev13 remains, in slot 1, and the other eleven
    // slots are hidden rather than left showing page 0.
    Press(FindButton(*gallery, "sp_graphic_next"));
    EXPECT_EQ(gallery->page, 1);
    EXPECT_EQ(BoundSlots(), 1);
    EXPECT_EQ(gallery->items[0].eventName, "ev13");
    EXPECT_EQ(Slot(1)->visible, 1);
    for (int slot = 2; slot <= 12; ++slot) EXPECT_EQ(Slot(slot)->visible, 0) << "nothing of page 0 in slot " << slot;
    EXPECT_EQ(Visible("sp_graphic_back"), 1);
    EXPECT_EQ(Visible("sp_graphic_next"), 0);

    // Twelve pictures: one page, no page button.
    Press(FindButton(*gallery, "sp_graphic_chara2"));
    // Switching tabs starts again at page 0.
    EXPECT_EQ(gallery->page, 0);
    EXPECT_EQ(BoundSlots(), 12);
    EXPECT_EQ(Visible("sp_graphic_back"), 0);
    EXPECT_EQ(Visible("sp_graphic_next"), 0);
    // Selection moves from the old tab button to the new one, so only one tab is selected at a
    // time.
    EXPECT_EQ(FindButton(*gallery, "sp_graphic_chara1")->selected, 0);
    EXPECT_EQ(FindButton(*gallery, "sp_graphic_chara2")->selected, 1);
}

TEST_F(GalleryTest, UnseenPicturesAreDisabledSeenOnesMarkedNewUntilOpenedHere)
{
    // The slot's state follows each event's variable: 0 is inactive with no mark, 1 is active with
    // the new mark, and 2 is active with no mark.
    EXPECT_EQ(Slot(1)->state, Controls::ButtonInactive) << "ev01 not shown by the story yet";
    EXPECT_EQ(Mark(1)->visible, 0);
    EXPECT_EQ(Mark(2)->visible, 1) << "seen, never opened";
    EXPECT_EQ(Slot(3)->state, Controls::ButtonNormal);
    EXPECT_EQ(Mark(3)->visible, 0) << "opened before";

    // Opening a seen picture raises its variable from 1 to 2 and hides its mark at once, before
    // the viewer is pushed.
    Press(Slot(2));
    EXPECT_EQ(systemVariables->GetValue("ev02"), 2);
    EXPECT_EQ(Mark(2)->visible, 0);
    auto* viewer = dynamic_cast<Scenes::EventGraphicScene*>(scenes->current);
    ASSERT_NE(viewer, nullptr) << "the viewer is pushed over the gallery";
    EXPECT_EQ(viewer->caller, gallery);
    EXPECT_EQ(viewer->viewState, Scenes::EventGraphicScene::NormalView);
    // Back takes the sender; null is passed because nothing reads it here. The following Frame is
    // what brings the gallery back as current.
    viewer->Back(nullptr);
    Frame();
    EXPECT_EQ(scenes->current, gallery);
    // Going to page 1 and back rebuilds page 0 from the variables, which shows that the hidden
    // mark comes from ev02 being 2.
    Press(FindButton(*gallery, "sp_graphic_next"));
    Press(FindButton(*gallery, "sp_graphic_back"));
    EXPECT_EQ(Mark(2)->visible, 0) << "and on every later visit";
}

TEST_F(GalleryTest, AnEmptyTabShowsOneEmptyPageAndLeftThumbnailsDoNothing)
{
    // The button is taken before the tab changes, so it is page 0's slot 5 on tab 0 (ev05, value
    // 1).
    Controls::Button* left = Slot(5);
    Press(FindButton(*gallery, "sp_graphic_chara3"));
    // Tab 2 has no rows of type 2, so the entries are empty, yet page 0 still exists.
    EXPECT_EQ(gallery->entries.size(), 0u);
    EXPECT_EQ(gallery->page, 0);
    EXPECT_EQ(BoundSlots(), 0);
    for (int slot = 1; slot <= 12; ++slot) {
        EXPECT_EQ(Slot(slot)->visible, 0) << slot;
        EXPECT_EQ(Mark(slot)->visible, 0) << slot;
    }
    EXPECT_EQ(Visible("sp_graphic_back"), 0);
    EXPECT_EQ(Visible("sp_graphic_next"), 0);
    // A thumbnail of the tab before may still raise its click: it reaches no entry.
    Press(left);
    EXPECT_EQ(scenes->current, gallery);
    // ev05 stays 1: no entry was reached, so nothing was opened or marked.
    EXPECT_EQ(systemVariables->GetValue("ev05"), 1);
}

namespace {

// Sets up the viewer's click layout and three plain pictures 576 high: 800, 1024 and 1600 wide.
// Event "pan" has pan_0, two 800-wide tiles side by side (1600 in all), plus pan_1 and pan_2, one
// 1024 tile each. Event "single" has one 1600 tile. Region r (v_region) lies on pan_1 and region w
// (v_wide) on pan_0.
class ViewerTest : public ExtrasFixture {
protected:
    void SetUp() override
    {
        ExtrasFixture::SetUp();
        WriteLayout("SP_Graphic_click",
               {Button(960, 0, "sp_graphic_click_x"), Button(960, 520, "sp_graphic_click_icon"),
                Button(480, 0, "sp_graphic_click_up"), Button(480, 540, "sp_graphic_click_down"),
                Button(0, 260, "sp_graphic_click_left"), Button(980, 260, "sp_graphic_click_right")});
        WriteSolidPng("Texture/Event/half.png", 800, 576, 0xFF204060u);
        WriteSolidPng("Texture/Event/full.png", 1024, 576, 0xFF406020u);
        WriteSolidPng("Texture/Event/long.png", 1600, 576, 0xFF602040u);
        Music("Voice", "v_region", 1.0);
        Music("Voice", "v_wide", 1.0);
        GameRows("INSERT INTO eventgraphicclick_info (cg_name, filename, display_order, x, y, width, height, eventname) VALUES"
                 " ('pan_0', 'half.png', 0, 0, 0, 800, 576, 'pan'), ('pan_0', 'half.png', 0, 800, 0, 800, 576, 'pan'),"
                 " ('pan_1', 'full.png', 1, 0, 0, 1024, 576, 'pan'), ('pan_2', 'full.png', 2, 0, 0, 1024, 576, 'pan'),"
                 " ('one_0', 'long.png', 0, 0, 0, 1600, 576, 'single');"
                 "INSERT INTO eventgraphicclick_rect (name, x, y, width, height, voice, cg_name, display_order) VALUES"
                 " ('r', 100, 100, 50, 50, 'v_region', 'pan_1', 1), ('w', 1200, 100, 100, 100, 'v_wide', 'pan_0', 0);");
        caller = new ProbeScene();
        scenes->current = caller;
        Frame();
    }
    // The event and starting picture are set before the push, so the first frame already shows
    // that picture.
    Scenes::EventGraphicScene* OpenViewer(const std::string& event, int picture, bool fromStory = false)
    {
        auto* viewer = dynamic_cast<Scenes::EventGraphicScene*>(scenes->CreateScene("EventGraphicScene"));
        EXPECT_NE(viewer, nullptr);
        if (fromStory) viewer->OpenFromStory(event, picture);
        else viewer->Open(event, picture);
        scenes->PushScene(viewer, caller);
        Frame();
        return viewer;
    }
    // Only a button release reaches the manager, with no move, press or frame, unlike the
    // fixture's ClickAt.
    void Click(int x, int y)
    {
        Input::Point p{x, y};
        scenes->OnLeftButtonUp(p);
    }
    // A release of the right button at a fixed point in the middle of the picture.
    void RightClick()
    {
        Input::Point p{500, 300};
        scenes->OnRightButtonUp(p);
    }
    int Shown(Scenes::EventGraphicScene& viewer, const char* name) { return FindButton(viewer, name)->visible; }

    ProbeScene* caller = nullptr;
};

}  // namespace

TEST_F(ViewerTest, APictureWiderThanTheScreenPansBetweenThreePositionsWithAnEaseOut)
{
    auto* viewer = OpenViewer("pan", 0);
    // pan_0 has two info rows, so two tiles.
    ASSERT_EQ(viewer->tiles.size(), 2u);
    EXPECT_EQ(viewer->panMode, Scenes::EventGraphicScene::PanHorizontal);
    EXPECT_EQ(viewer->panPositions[0].x, 0);
    // 1600 - 1024 = 576 of travel. The three stops are 0, half of it (-288) and all of it (-576).
    EXPECT_EQ(viewer->panPositions[1].x, -288);
    EXPECT_EQ(viewer->panPositions[2].x, -576);
    EXPECT_EQ(viewer->tiles[0].board->x, -288) << "opens centred";
    // With the first tile at -288, the second tile follows 800 further on, at 512.
    EXPECT_EQ(viewer->tiles[1].board->x, 512);
    EXPECT_EQ(Shown(*viewer, "sp_graphic_click_left"), 1);
    // A horizontal pan shows the left arrow, but not the up arrow.
    EXPECT_EQ(Shown(*viewer, "sp_graphic_click_up"), 0);

    // Panning left from the centre moves the offset from -288 toward 0 over many frames.
    viewer->PanLeft(nullptr);
    std::vector<int> offsets;
    for (int frame = 0; frame < 30; ++frame) {
        Frame();
        offsets.push_back(viewer->offset.x);
        // Clicks and right clicks wait for the pan.
        Click(500, 300);
        RightClick();
    }
    EXPECT_EQ(viewer->viewState, Scenes::EventGraphicScene::Panning);
    EXPECT_EQ(scenes->current, viewer);
    EXPECT_EQ(viewer->currentPicture, 0);
    // The ease-out makes the first step larger than the last. The offsets never go down.
    EXPECT_GT(offsets[1] - offsets[0], offsets[29] - offsets[28]) << "fast first, slow last";
    for (std::size_t i = 1; i < offsets.size(); ++i) EXPECT_GE(offsets[i], offsets[i - 1]);
    // The 31st frame finishes: the offset and the first tile land on position 0 and the viewer
    // goes back to NormalView.
    Frame();
    EXPECT_EQ(viewer->offset.x, 0);
    EXPECT_EQ(viewer->tiles[0].board->x, 0);
    EXPECT_EQ(viewer->viewState, Scenes::EventGraphicScene::NormalView);
    EXPECT_EQ(viewer->panPosition, 0);
    // At position 0, PanLeft starts no pan.
    viewer->PanLeft(nullptr);
    EXPECT_EQ(viewer->viewState, Scenes::EventGraphicScene::NormalView) << "no position left of the first";

    // One tile wider than the screen is not panned.
    auto* single = OpenViewer("single", 0);
    EXPECT_EQ(single->panMode, Scenes::EventGraphicScene::NoPan);
    EXPECT_EQ(Shown(*single, "sp_graphic_click_left"), 0);
}

TEST_F(ViewerTest, RegionsSpeakInClickModeWhereThePanHasMovedThem)
{
    auto* viewer = OpenViewer("pan", 0);
    EXPECT_EQ(Shown(*viewer, "sp_graphic_click_icon"), 1);
    // The icon enters click mode: the close button appears and the arrows are hidden.
    viewer->OnIconClicked(nullptr);
    EXPECT_EQ(Shown(*viewer, "sp_graphic_click_x"), 1);
    EXPECT_EQ(Shown(*viewer, "sp_graphic_click_left"), 0);
    // The region at x 1200 of the picture stands at 912 while the picture is centred.
    EXPECT_EQ(viewer->FindRegion({912, 100}), &viewer->regions[0]);
    EXPECT_EQ(viewer->FindRegion({1011, 199}), &viewer->regions[0]);
    EXPECT_EQ(viewer->FindRegion({1012, 150}), nullptr) << "right edge outside";
    EXPECT_EQ(viewer->FindRegion({911, 150}), nullptr);
    // (500, 300) is not in w. In click mode a click loads no voice and does not advance the
    // picture.
    Click(500, 300);
    EXPECT_FALSE(sound->IsLoaded("v_wide"));
    EXPECT_EQ(viewer->currentPicture, 0) << "clicks off the regions do nothing in click mode";
    // (950, 150) falls inside w's 912..1011 range, so v_wide starts.
    Click(950, 150);
    EXPECT_TRUE(sound->IsBufferPlaying("v_wide"));
    // A right click leaves click mode when the gallery opened the viewer.
    RightClick();
    EXPECT_EQ(viewer->viewState, Scenes::EventGraphicScene::NormalView);
    EXPECT_EQ(scenes->current, viewer);
}

TEST_F(ViewerTest, ClicksShowTheNextPicturesThenTheViewerReturnsOnce)
{
    auto* viewer = OpenViewer("pan", 0);
    // The resume count is noted so the test can show the caller is resumed exactly once, however
    // many ways out are tried.
    const int resumed = caller->resumed;
    // In normal view a click moves on one picture. pan_1 is exactly 1024 wide, so it is not
    // panned, and it carries region r.
    Click(500, 300);
    EXPECT_EQ(viewer->currentPicture, 1);
    EXPECT_EQ(viewer->panMode, Scenes::EventGraphicScene::NoPan);
    EXPECT_EQ(viewer->regions.size(), 1u);
    Click(500, 300);
    EXPECT_EQ(viewer->currentPicture, 2);
    EXPECT_EQ(Shown(*viewer, "sp_graphic_click_icon"), 0) << "no regions on this picture";
    // A click past the last picture (pan_2) returns to the caller.
    Click(500, 300);
    EXPECT_EQ(scenes->current, caller);
    RightClick();  // reaches the caller now
    Input::Point again{500, 300};
    // A second right click and a Back on the viewer that already returned must not resume the
    // caller again.
    viewer->OnRightButtonUp(again);
    viewer->Back(nullptr);
    EXPECT_EQ(caller->resumed, resumed + 1) << "returned once";
    Frame();

    // An event without pictures opens empty and returns on the first click.
    auto* empty = OpenViewer("nothing", 0);
    EXPECT_EQ(empty->pictureCount, 0);
    EXPECT_EQ(scenes->current, empty);
    Click(500, 300);
    EXPECT_EQ(scenes->current, caller);
}

TEST_F(ViewerTest, FromTheStoryItOpensInClickModeAndXOrARightClickReturns)
{
    // Each round opens a fresh viewer at picture 1 from the story and leaves it one of the two
    // ways. The Frame after each round settles the return before the next push.
    for (const bool byButton : {true, false}) {
        SCOPED_TRACE(byButton ? "x" : "right click");
        auto* viewer = OpenViewer("pan", 1, true);
        EXPECT_EQ(viewer->viewState, Scenes::EventGraphicScene::ClickMode);
        EXPECT_EQ(Shown(*viewer, "sp_graphic_click_x"), 1);
        // From the story the viewer starts in click mode with the close button, and the icon is
        // hidden.
        EXPECT_EQ(Shown(*viewer, "sp_graphic_click_icon"), 0);
        if (byButton) viewer->OnCloseClicked(nullptr);
        else RightClick();
        EXPECT_EQ(scenes->current, caller);
        Frame();
    }
}

TEST_F(ViewerTest, TheStorysPictureButtonOpensTheOfferedPictureInClickModeOverTheStory)
{
    // A story scene is pushed over the probe, so its picture button has a story to open over.
    auto* story = dynamic_cast<Scenes::ScenarioScene*>(scenes->CreateScene("ScenarioScene"));
    ASSERT_NE(story, nullptr);
    scenes->PushScene(story, caller);
    Frame();
    story->DispatchTextBoxButton("tb_CGClick");
    EXPECT_EQ(scenes->current, story) << "no picture offered: nothing opens";

    // The event name and the page the story offers decide which picture opens. Page 1 is pan_1,
    // which has one region.
    playData->eventgraphic = "pan";
    story->eventPicturePage = 1;
    story->DispatchTextBoxButton("tb_CGClick");
    auto* viewer = dynamic_cast<Scenes::EventGraphicScene*>(scenes->current);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->caller, story);
    EXPECT_TRUE(viewer->fromStory);
    EXPECT_EQ(viewer->viewState, Scenes::EventGraphicScene::ClickMode);
    EXPECT_EQ(viewer->currentPicture, 1) << "the page the story offers";
    EXPECT_EQ(viewer->regions.size(), 1u);
    EXPECT_EQ(Shown(*viewer, "sp_graphic_click_x"), 1);
    Frame();
    Click(500, 300);
    // Opened from the story, the viewer is in click mode, so a click off the regions neither
    // advances nor returns.
    EXPECT_EQ(scenes->current, viewer) << "a click off the regions stays";
    RightClick();
    EXPECT_EQ(scenes->current, story);
}

// The story plays every loaded voice again when it comes back: a region's voice, playing or
// played to its end, goes with the viewer first.
TEST_F(ViewerTest, ARegionsVoiceGoesBeforeTheStoryResumesItsVoices)
{
    auto* story = dynamic_cast<Scenes::ScenarioScene*>(scenes->CreateScene("ScenarioScene"));
    ASSERT_NE(story, nullptr);
    scenes->PushScene(story, caller);
    Frame();
    // Each tick is 50 ms. Two ticks (100 ms) leave the 1-second voice playing, while 30 ticks
    // (1500 ms) run past its end. Both cases must leave it unloaded after the return.
    for (const int ticks : {2, 30}) {
        SCOPED_TRACE(ticks);
        auto* viewer = dynamic_cast<Scenes::EventGraphicScene*>(scenes->CreateScene("EventGraphicScene"));
        ASSERT_NE(viewer, nullptr);
        viewer->OpenFromStory("pan", 1);
        scenes->PushScene(viewer, story);
        Frame();
        // (120, 120) lies inside region r (100..149 on both axes) of the unpanned pan_1.
        Click(120, 120);
        ASSERT_TRUE(sound->IsLoaded("v_region"));
        Tick(ticks);
        RightClick();
        ASSERT_EQ(scenes->current, story);
        EXPECT_FALSE(sound->IsBufferPlaying("v_region"));
        EXPECT_FALSE(sound->IsLoaded("v_region"));
        Frame();
    }
}

namespace {

// Sets up a list of ten memory boxes, page buttons, a textbox and a back button. The box layout
// holds a cursor, a title, a new mark and a check mark. BGM06 is the music expected when the list
// comes back from a replay.
class MemoryListTest : public ExtrasFixture {
protected:
    void SetUp() override
    {
        ExtrasFixture::SetUp();
        std::vector<SF::LayoutItem> items;
        for (int n = 1; n <= 10; ++n) items.push_back(Board(20, 40 * n, "sp_memory_box" + Two(n)));
        items.push_back(Button(10, 500, "sp_memory_back"));
        items.push_back(Button(60, 500, "sp_memory_next"));
        items.push_back(Board(600, 40, "textbox"));
        items.push_back(Button(900, 500, "!_back"));
        WriteLayout("SP_Memory", items);
        WriteLayout("SP_Memory_Box", {Board(0, 0, "sp_memory_cursor", 300, 30), Board(10, 5, "sp_memory_title"),
                                 Board(280, 5, "sp_memory_new"), Board(280, 5, "sp_memory_check")});
        Music("BGM", "BGM06", 1.0);
    }
    // `count` memories "m01"... with flags "f01"...; rows of another type or not memories besides.
    Scenes::SpecialSubScenarioScene* OpenList(int count)
    {
        // Two decoy rows: one of type 1 and one with is_memory 0. The page counts below only add
        // up if both are left out.
        std::string rows = "INSERT INTO special_subscenario_item (type, title, explanation, flag_name, script, is_memory)"
                           " VALUES (1, 'x', 'x', 'fx', 'sx', 1), (0, 'y', 'y', 'fy', 'sy', 0)";
        for (int i = 1; i <= count; ++i)
            rows += ", (0, 'm" + Two(i) + "', 'about m" + Two(i) + "', 'f" + Two(i) + "', 'script" + Two(i) + "', 1)";
        // GameRows replaces the database each time, so OpenList can be called again in the same
        // test with another count.
        GameRows(rows + ";");
        caller = new ProbeScene();
        scenes->current = caller;
        Frame();
        auto* list = dynamic_cast<Scenes::SpecialSubScenarioScene*>(scenes->CreateScene("SpecialSubScenarioScene"));
        scenes->PushScene(list, caller);
        Frame();
        return list;
    }
    static int VisibleRows(const Scenes::SpecialSubScenarioScene& list)
    {
        int visible = 0;
        // Adds each item's visible flag, so only items shown on the current page count.
        for (const auto& item : list.items) visible += item.visible;
        return visible;
    }
    static int Shown(Scenes::SpecialSubScenarioScene& list, const char* name) { return list.layout.FindChild(name)->visible; }

    ProbeScene* caller = nullptr;
};

}  // namespace

TEST_F(MemoryListTest, PagesOfTenEndOnAnEmptyPageForWholeTens)
{
    struct Case {
        int count;
        std::vector<int> rowsPerPage;
    };
    // 25 gives 10, 10 and 5 rows. A whole 20 gives 10, 10 and then an empty third page. 0 gives a
    // single empty page.
    const std::vector<Case> cases = {{25, {10, 10, 5}}, {20, {10, 10, 0}}, {0, {0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        auto* list = OpenList(c.count);
        for (std::size_t page = 0; page < c.rowsPerPage.size(); ++page) {
            EXPECT_EQ(list->page, static_cast<int>(page));
            EXPECT_EQ(VisibleRows(*list), c.rowsPerPage[page]);
            EXPECT_EQ(Shown(*list, "sp_memory_back"), page == 0 ? 0 : 1);
            EXPECT_EQ(Shown(*list, "sp_memory_next"), page + 1 == c.rowsPerPage.size() ? 0 : 1);
            // Called on the last page too, where it must not move on, as the check after the loop
            // shows.
            list->NextPage(nullptr);
        }
        EXPECT_EQ(list->page, static_cast<int>(c.rowsPerPage.size()) - 1) << "not past the last page";
        // The list is replaced by a probe, and the Frame lets it go before the next case opens a
        // new list over a new caller.
        scenes->ReplaceScene(new ProbeScene(), list);
        Frame();
    }
}

TEST_F(MemoryListTest, TitlesAndMarksFollowEachMemorysVariable)
{
    // f11 is 0 (locked), f12 is 1 (unlocked, new) and f13 is 2 (watched). No variables exist for
    // f01..f10.
    systemVariables->Add("f11", 0);
    systemVariables->Add("f12", 1);
    systemVariables->Add("f13", 2);
    auto* list = OpenList(13);
    list->NextPage(nullptr);
    // The reference stays on the items, which a page change refills. So after PreviousPage, row[0]
    // holds memory 01.
    const auto& row = list->items;
    // The number of the memory goes before its title. A locked memory shows the question marks in
    // place of its title.
    EXPECT_EQ(row[0].title.text, "11　？？？？？？？？？？");
    EXPECT_EQ(row[1].title.text, "12　m12");
    EXPECT_EQ(row[2].title.text, "13　m13");
    // The pairs are (new mark, check mark): value 0 shows neither, 1 shows new, and 2 shows the
    // check.
    const std::vector<std::pair<int, int>> marks = {{0, 0}, {1, 0}, {0, 1}};  // new, watched
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto& item = list->items[i];
        EXPECT_EQ(item.layout.FindChild("sp_memory_new")->visible, marks[i].first);
        EXPECT_EQ(item.layout.FindChild("sp_memory_check")->visible, marks[i].second);
    }
    list->PreviousPage(nullptr);
    EXPECT_EQ(row[0].title.text, "01　？？？？？？？？？？") << "a variable that does not exist: locked";
}

TEST_F(MemoryListTest, AMemoryPlaysOverTheListWhichGetsThePlayBackAsItWas)
{
    systemVariables->Add("f02", 1);
    // The play state before the list opens is what each return must bring back.
    playVariables->Add("affection", 5);
    playData->givenname = "Mio";
    playData->scriptfile = "chapter3";
    auto* list = OpenList(3);
    EXPECT_FALSE(sound->IsLoaded("BGM06")) << "opening the list plays no music";
    RegisterProbe("MemoryScene");
    // f01 does not exist, so memory 01 is locked and its click creates nothing.
    list->items[0].FireEvent(Controls::EventClick);
    EXPECT_TRUE(probes.empty()) << "a locked memory does not start";
    list->items[1].FireEvent(Controls::EventClick);
    ASSERT_EQ(probes.size(), 1u);
    ProbeScene* replay = probes[0];
    EXPECT_EQ(scenes->current, replay);
    EXPECT_EQ(replay->caller, list);
    // The probe records the file only if Initialize ran first, so "script02" shows the replay was
    // initialized before it started.
    EXPECT_EQ(replay->started, "script02") << "initialized at once, then started";
    // Starting an unlocked memory raises its flag from 1 to 2 and switches the marks from new to
    // check.
    EXPECT_EQ(systemVariables->GetValue("f02"), 2);
    EXPECT_EQ(list->items[1].layout.FindChild("sp_memory_check")->visible, 1);
    EXPECT_EQ(list->items[1].layout.FindChild("sp_memory_new")->visible, 0);
    EXPECT_FALSE(playVariables->Exists("affection")) << "the replay starts from the game's start values";

    // The replay changes the play; the list gets it back as it was, by either way back.
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way);
        // Changes that a replay could make, set just before it ends.
        playVariables->Add("affection", 90);
        playVariables->Add("replayOnly", 1);
        playData->scriptfile = "script02";
        // Way 0 returns the replay to its caller and way 1 replaces it with the list. Both must
        // restore the saved variables and play data and start BGM06.
        if (way == 0) scenes->ReturnToCaller(replay);
        else scenes->ReplaceScene(list, replay);
        EXPECT_EQ(scenes->current, list);
        EXPECT_EQ(playVariables->GetValue("affection"), 5);
        EXPECT_FALSE(playVariables->Exists("replayOnly"));
        EXPECT_EQ(playData->scriptfile, "chapter3");
        EXPECT_EQ(playData->givenname, "Mio");
        EXPECT_TRUE(sound->IsBufferPlaying("BGM06")) << "the title music on coming back";
        Frame();
        // Each restored list can start the memory again, each time creating one more probe.
        list->items[1].FireEvent(Controls::EventClick);
        ASSERT_EQ(probes.size(), static_cast<std::size_t>(way) + 2);
        replay = probes.back();
    }
}

namespace {

// Sets up a voice room with two characters, two volume buttons, three title slots, two character
// objects ca and cb with three faces each, two backgrounds and four voices of 0.6 s. The rows give
// character 0 three lines in volume 0 and one in volume 1, and character 1 one line.
class VoiceRoomTest : public ExtrasFixture {
protected:
    void SetUp() override
    {
        ExtrasFixture::SetUp();
        std::vector<SF::LayoutItem> items;
        for (int n = 1; n <= 2; ++n) items.push_back(Button(10, 40 * n, "sp_voice_chara0" + std::to_string(n)));
        items.push_back(Board(10, 150, "sp_voice_charname", 40, 20));
        // Object file names turn '.' into '_', so these buttons keep their '.' in the layout name
        // only.
        for (int n = 1; n <= 2; ++n) items.push_back(Button(100 * n, 200, "sp_voice_VOL." + std::to_string(n), 80, 30));
        for (int n = 1; n <= 3; ++n) {
            items.push_back(Button(600, 40 * n, "sp_voice_titlebase" + std::to_string(n), 200, 30));
            items.push_back(Board(600, 40 * n, "sp_voice_title" + std::to_string(n), 200, 30));
        }
        items.push_back(Board(300, 400, "textbox"));
        items.push_back(Button(900, 500, "!_back"));
        WriteLayout("SP_Voice", items);
        WriteSolidPng("Texture/Character/c.png", 64, 64, 0xFFFFFFFFu);
        for (const char* name : {"ca", "cb"}) {
            SF::Character c;
            c.name = name;
            c.imageFile = "c.png";
            c.body = {0, 0, 32, 32};
            for (int f = 0; f < 3; ++f) c.faces.push_back({"face", 0, 0, {{0, 0, 8, 8}}});
            WriteResource(std::string("Object/Character/") + name + ".qvobj", SF::ObjectFile(c));
        }
        WriteSolidPng("Texture/Background/bg1.png", 32, 32, 0xFF000080u);
        WriteSolidPng("Texture/Background/bg2.png", 32, 32, 0xFF008000u);
        for (const char* voice : {"v_a", "v_b", "v_c", "v_d"}) Music("Voice", voice, 0.6);
        // lockA is 1 and lockB is 0, so line v_b (lockA and lockB) is locked and v_c (lockA alone)
        // is not.
        systemVariables->Add("lockA", 1);
        systemVariables->Add("lockB", 0);
        // In the flag column, empty parts between ';' are dropped: 'lockA;;lockB' gives {lockA,
        // lockB} and ';lockA;' gives {lockA}. The volume rows go in out of order so the test can
        // check the ordering. In the timeline, v_a switches the picture to cb at 0 ms and has
        // faces at 100 and 9000 ms. v_d has a picture and a face, both at 100 ms.
        GameRows(
            "INSERT INTO special_voice_menu VALUES (0, 0, 0, 0, 0, 'v_a', ''), (0, 0, 1, 0, 24, 'v_b', 'lockA;;lockB'),"
            " (0, 0, 2, 0, 48, 'v_c', ';lockA;'), (0, 1, 0, 0, 72, 'v_d', ''), (1, 0, 0, 0, 96, 'v_a', '');"
            "INSERT INTO special_voice_vol VALUES (0, 1, 'bg2', 'cb', 'second volume'), (0, 0, 'bg1', 'ca', 'first volume'),"
            " (1, 0, 'missing', 'nothing', 'other');"
            "INSERT INTO special_voice_character VALUES ('v_a', 0, 0, '立ち絵中', 'cb', 0), ('v_a', 1, 100, '', '', 2),"
            " ('v_a', 1, 9000, '', '', 3), ('v_d', 0, 100, '立ち絵左', 'cb', 0), ('v_d', 1, 100, '', '', 3);");
        caller = new ProbeScene();
        scenes->current = caller;
        Frame();
        room = dynamic_cast<Scenes::SpecialVoiceScene*>(scenes->CreateScene("SpecialVoiceScene"));
        ASSERT_NE(room, nullptr);
        scenes->PushScene(room, caller);
        Frame();
    }
    Controls::Button* Title(int n) { return FindButton(*room, "sp_voice_titlebase" + std::to_string(n)); }
    int TitleShown(int n) { return room->layout.FindChild("sp_voice_title" + std::to_string(n))->visible; }

    ProbeScene* caller = nullptr;
    Scenes::SpecialVoiceScene* room = nullptr;
};

}  // namespace

TEST_F(VoiceRoomTest, OpensOnTheFirstCharacterAndVolumeAndSelectionsChangeWhatStands)
{
    // These counts are for the selected character 0 and its selected volume 0.
    EXPECT_EQ(room->characterCount, 2);
    EXPECT_EQ(room->volCount, 2);
    EXPECT_EQ(room->voiceCount, 3);
    EXPECT_EQ(room->vols.size(), 2u);
    EXPECT_EQ(room->vols[0].background, "bg1") << "ordered by volume";
    ASSERT_NE(room->standing, nullptr);
    EXPECT_EQ(room->standing->name, "ca");
    ASSERT_NE(room->background, nullptr);
    EXPECT_EQ(FindButton(*room, "sp_voice_chara01")->selected, 1);
    EXPECT_EQ(FindButton(*room, "sp_voice_VOL.1")->selected, 1);
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(TitleShown(n), 1) << n;
    EXPECT_EQ(room->lines[1].flags, (std::vector<std::string>{"lockA", "lockB"}));
    EXPECT_EQ(Title(1)->clickEffect, Controls::EnlargeEffect);
    // Title 2 is v_b, locked by lockB, so it gets no enlarge effect.
    EXPECT_EQ(Title(2)->clickEffect, "") << "locked: a plain click";
    EXPECT_EQ(Title(3)->clickEffect, Controls::EnlargeEffect);

    // Another volume: its background and titles, the same standing picture.
    Drawing::TextureBoard* first = room->background;
    // Volume 2 has only v_d. Title 1 stays, the second title board is hidden, and the third base
    // button is hidden too.
    Press(FindButton(*room, "sp_voice_VOL.2"));
    EXPECT_NE(room->background, first);
    EXPECT_EQ(room->standing->name, "ca");
    EXPECT_EQ(TitleShown(1), 1);
    EXPECT_EQ(TitleShown(2), 0);
    EXPECT_EQ(Title(3)->visible, 0);

    // Another character: its first volume; a missing background keeps the last one, a missing
    // character object leaves no picture.
    Drawing::TextureBoard* second = room->background;
    Press(FindButton(*room, "sp_voice_chara02"));
    // A new character starts on its volume 0. That volume's row names a missing background and the
    // object "nothing".
    EXPECT_EQ(room->characterIndex, 1);
    EXPECT_EQ(room->volIndex, 0);
    EXPECT_EQ(room->background, second);
    EXPECT_EQ(room->standing, nullptr);
}

TEST_F(VoiceRoomTest, UnlockNeedsEveryListedFlagAboveZero)
{
    // A negative value counts as unset.
    systemVariables->Add("neg", -1);
    struct Case {
        std::vector<std::string> flags;
        bool unlocked;
    };
    const std::vector<Case> cases = {{{}, true},
                                     {{"lockA"}, true},
                                     {{"lockA", "lockB"}, false},
                                     {{"neg"}, false},
                                     {{"lockA", "not a variable"}, false}};
    // Every flag must exist and be above 0, and an empty list unlocks. As traced: lockA alone
    // passes, lockA with lockB fails, and a missing variable fails.
    for (const Case& c : cases) EXPECT_EQ(Scenes::SpecialVoiceScene::AllFlagsSet(c.flags), c.unlocked);

    // A locked title stops the voice that plays and starts nothing.
    Press(Title(1));
    EXPECT_TRUE(sound->IsBufferPlaying("v_a"));
    // Pressing a locked title stops v_a, loads no v_b and keeps the line index at 0.
    Press(Title(2));
    EXPECT_FALSE(sound->IsLoaded("v_a"));
    EXPECT_FALSE(sound->IsLoaded("v_b"));
    EXPECT_EQ(room->lineIndex, 0);
}

TEST_F(VoiceRoomTest, TimelineEventsComeDueOnTheTimerThreadAndApplyOnTheWindowThread)
{
    // The picture row at 0 ms is applied during the press. The 100 ms and 9000 ms face rows stay
    // pending.
    Press(Title(1));
    // Time 0: the picture changes before the voice starts, and the new one follows the voice.
    ASSERT_NE(room->standing, nullptr);
    EXPECT_EQ(room->standing->name, "cb");
    EXPECT_TRUE(sound->IsBufferPlaying("v_a"));
    EXPECT_EQ(room->PendingEvents().size(), 2u);

    // The sound manager's reports on another thread while the window thread draws frames.
    std::thread timer([this] {
        for (int i = 0; i < 6; ++i) Tick();
    });
    for (int i = 0; i < 6; ++i) Frame();
    timer.join();
    Frame();
    // The database's face 2 shows as faceIndex 1, and face 3 as faceIndex 2.
    EXPECT_EQ(room->standing->faceIndex, 1) << "the face of 100 ms";
    EXPECT_EQ(room->PendingEvents().size(), 1u);

    // The end of the voice makes the rest due; nothing is applied off the window thread.
    Tick(20);
    EXPECT_FALSE(sound->IsLoaded("v_a"));
    EXPECT_EQ(room->DueEvents().size(), 1u);
    EXPECT_EQ(room->standing->faceIndex, 1);
    Frame();
    EXPECT_EQ(room->standing->faceIndex, 2);
    EXPECT_TRUE(room->DueEvents().empty());
}

TEST_F(VoiceRoomTest, EventsDueTogetherApplyInDatabaseOrder)
{
    Press(FindButton(*room, "sp_voice_VOL.2"));
    // This plays v_d, whose picture row and face row both carry 100 ms.
    Press(Title(1));
    // The report comes from another thread. Both rows come due together, yet nothing changes until
    // the window thread frames.
    std::thread report([this] { room->OnGain(1000, 150); });
    report.join();
    EXPECT_EQ(room->standing->name, "ca") << "not before the window thread's frame";
    Frame();
    ASSERT_NE(room->standing, nullptr);
    EXPECT_EQ(room->standing->name, "cb") << "the picture first";
    // The picture row comes before the face row, so the face lands on cb and not on ca.
    EXPECT_EQ(room->standing->faceIndex, 2) << "then the face of the new picture";
    const Objects::LayerPoint left = Objects::ObjectManager::GetLayerPosition(5);
    // The new picture stands at the x of layer position 5, as its picture row places it.
    EXPECT_EQ(room->standing->x, static_cast<float>(left.x));
}

TEST_F(VoiceRoomTest, PointingAtAVolumeShowsItsInformationUntilThePointerLeaves)
{
    // VOL.1 covers x 100..179 and y 200..229, and VOL.2 covers x 200..279, so 110 and 210 point at
    // each in turn. (10, 500) is on neither.
    inputSystem->cursor = {110, 210};
    Frame();
    EXPECT_EQ(room->information.text, "first volume");
    inputSystem->cursor = {210, 210};
    Frame();
    EXPECT_EQ(room->information.text, "second volume");
    inputSystem->cursor = {10, 500};
    Frame();
    EXPECT_EQ(room->information.text, "");

    // Leaving stops the voice; no report reaches the screen afterwards.
    Press(Title(1));
    // Leaving while v_a plays must unload it. The ticks that follow come after the room has been
    // left.
    room->Back(nullptr);
    Frame();
    EXPECT_EQ(scenes->current, caller);
    EXPECT_FALSE(sound->IsLoaded("v_a"));
    Tick(3);
}

TEST_F(MemoryListTest, PointingAtAnUnlockedTitleHighlightsItAndShowsItsExplanationUntilAnotherIsPointed)
{
    // f01 is 1 and f03 is 2, so rows 0 and 2 are unlocked. f02 does not exist, so row 1 is locked.
    systemVariables->Add("f01", 1);
    systemVariables->Add("f03", 2);
    auto* list = OpenList(3);
    // Gives a screen point on a row's title: the item's position plus the title's, dx to the right
    // and 4 down.
    auto at = [&](int row, int dx) {
        const auto& item = list->items[row];
        return Input::Point{static_cast<int>(item.x + item.title.x) + dx, static_cast<int>(item.y + item.title.y) + 4};
    };
    auto cursorShown = [&](int row) { return list->items[row].layout.FindChild("sp_memory_cursor")->visible; };
    EXPECT_EQ(cursorShown(0), 0);

    Input::Point p = at(1, 2);  // locked: no reaction
    scenes->OnMouseMove(p);
    EXPECT_EQ(list->explanation.text, "");
    EXPECT_EQ(list->items[1].hovered, 0);

    p = at(0, 2);
    scenes->OnMouseMove(p);
    EXPECT_EQ(list->items[0].hovered, 1);
    EXPECT_EQ(cursorShown(0), 1);
    EXPECT_EQ(list->explanation.text, "about m01");

    // (5, 560) is off every row. The hover and the cursor go, but the last explanation stays.
    p = {5, 560};
    scenes->OnMouseMove(p);
    EXPECT_EQ(list->items[0].hovered, 0);
    EXPECT_EQ(cursorShown(0), 0);
    EXPECT_EQ(list->explanation.text, "about m01") << "the explanation stays";

    // A watched memory (value 2) is unlocked too, so its explanation replaces the last one.
    p = at(2, 2);
    scenes->OnMouseMove(p);
    EXPECT_EQ(list->explanation.text, "about m03");

    // A release on an unlocked title starts it.
    RegisterProbe("MemoryScene");
    // A release alone, without a press, on an unlocked title starts its script.
    scenes->OnLeftButtonUp(p);
    ASSERT_EQ(probes.size(), 1u);
    EXPECT_EQ(probes[0]->started, "script03");
}
