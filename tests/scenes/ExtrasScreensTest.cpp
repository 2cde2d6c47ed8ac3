// The status screen, the dictionary, the extras menu, the information screen and the sound room
// through the scene manager, with layouts, rows and sounds written by each test.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ExtrasFixture.h"
#include "controls/Scrollbar.h"
#include "objects/BoardObject.h"
#include "platform/system/LinkOpener.h"
#include "scenes/SpecialMenuScenes.h"
#include "scenes/SpecialSoundScene.h"
#include "scenes/StatusScene.h"
#include "scenes/WordScene.h"

using namespace ExtrasTesting;

namespace {

// Adds nothing to ExtrasFixture. The status and information tests use it directly, and
// DictionaryTest, MenuTest and SoundRoomTest derive from it to add their own layouts and rows.
class ExtrasScreensTest : public ExtrasFixture {};

}  // namespace

// The screen is opened twice in a row. The second pass checks that the gauges start counting again
// from the beginning, rather than keeping the values reached in the first pass.
TEST_F(ExtrasScreensTest, StatusGaugesCountUpToThePlaysAffectionEachTimeTheScreenOpens)
{
    std::vector<SF::LayoutItem> items;
    for (int n = 1; n <= 8; ++n) {
        // Character n gets a bar at x = 40 * n (40, 80, … 320). It also gets three digit boards
        // for hundreds, tens and ones, so eight characters give 8 bars and 24 digit boards.
        items.push_back(Board(40 * n, 100, "status_bar_ch" + std::to_string(n), 8, 100));
        for (const char* place : {"100", "10", "1"})
            items.push_back(Board(40 * n, 300, std::string("status_") + place + "_ch" + std::to_string(n), 40, 48));
    }
    items.push_back(Button(900, 500, "!_back"));
    WriteLayout("Status", items);
    // Only three of the eight characters have a play variable; the other five must read as target
    // 0.
    playVariables->Add("HXRTesquil好感度", 3);
    playVariables->Add("HXRQorvik好感度", 120);
    playVariables->Add("HXRZelmaun好感度", -5);  // nothing to count

    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        auto* status = Open<Scenes::StatusScene>("StatusScene");
        ASSERT_NE(status, nullptr);
        // The expected order puts the three variables at gauges 0, 2 and 7. Characters without a
        // variable sit at 0, and the negative value is kept as the target unchanged.
        const std::vector<int> targets = {3, 0, 120, 0, 0, 0, 0, -5};
        for (int i = 0; i < 8; ++i) EXPECT_EQ(status->gauges[i].target, targets[i]) << i;
        // Each frame counts one more, from the frame that initialized the screen on.
        EXPECT_EQ(status->gauges[0].value, 1);
        Frame(1);
        EXPECT_EQ(status->gauges[0].value, 2);
        EXPECT_EQ(status->gauges[2].value, 2);
        Frame(5);
        EXPECT_EQ(status->gauges[0].value, 3) << "stops at its value";
        EXPECT_EQ(status->gauges[2].value, 7);
        EXPECT_EQ(status->gauges[7].value, 0);
        // Swapping in a probe and running a frame takes the status screen off before the next pass
        // opens a new one.
        scenes->ReplaceScene(new ProbeScene(), status);
        Frame();
    }
}

namespace {

// Builds the dictionary screen with 3 tabs, 10 row boards, a scrollbar and two text boards. Group
// 0 has 11 terms, one more than the rows, so it is the only group that needs scrolling.
class DictionaryTest : public ExtrasScreensTest {
protected:
    void SetUp() override
    {
        ExtrasScreensTest::SetUp();
        std::vector<SF::LayoutItem> items;
        for (int n = 1; n <= 3; ++n) items.push_back(Button(10 + 50 * n, 10, "word_0" + std::to_string(n)));
        // The tenth name is written out as word_box10, since zero-padding would give word_box010.
        for (int n = 1; n <= 10; ++n) items.push_back(Board(20, 40 + 30 * n, n < 10 ? "word_box0" + std::to_string(n) : "word_box10"));
        // The scrollbar comes from an object file that the layout's FileItem loads. ScrollTo later
        // moves its thumb directly to offsets 49 and 100.
        WriteResource("Object/UI/word_scroll.qvobj",
                      SF::ObjectFile(SF::Scrollbar{"word_scroll", "parts.png", 1, 0, 100, {0, 0, 16, 200}, {0, 0, 16, 20},
                                                   {0, 0, 16, 20}}));
        items.push_back(SF::FileItem(400, 60, "scrollbar", "word_scroll.qvobj"));
        items.push_back(Board(500, 60, "word_textbox_title"));
        items.push_back(Board(500, 100, "word_textbox_exp"));
        WriteLayout("Word", items);
        WriteLayout("Word_Box", {Board(0, 0, "word_cursor", 200, 24), Board(180, 4, "word_new"), Board(4, 2, "word_title")});
        // Group 0: eleven terms, the first and the last unlocked; group 1: ten; group 2: none.
        std::string rows = "INSERT INTO tips (kanatype, kana, word, explain, variablename) VALUES ";
        for (int i = 0; i < 11; ++i) {
            rows += "(0, '', 'A" + std::to_string(i) + "', 'about A" + std::to_string(i) + "', 'a" + std::to_string(i) + "'), ";
            // Only a0 and a10 are 1, the first and last terms. Every other term in group 0 is
            // locked at 0.
            systemVariables->Add("a" + std::to_string(i), i == 0 || i == 10 ? 1 : 0);
        }
        // Group 1 uses variables b0–b9, which are never added. The test only counts the group's
        // entries and rows, not what they show.
        for (int i = 0; i < 10; ++i) rows += std::string(i ? ", " : "") + "(1, '', 'B', 'b', 'b" + std::to_string(i) + "')";
        GameRows(rows + ";");
        word = Open<Scenes::WordScene>("WordScene");
        ASSERT_NE(word, nullptr);
        // The control is looked up by its object name, word_scroll, not by the layout item name
        // "scrollbar".
        scrollbar = dynamic_cast<Controls::Scrollbar*>(word->layout.FindChild("word_scroll"));
        ASSERT_NE(scrollbar, nullptr);
    }
    int VisibleRows() const
    {
        int visible = 0;
        // Adds up each row's visible flag; a 10-row page shows at most 10.
        for (const auto& item : word->items) visible += item.visible;
        return visible;
    }
    // Clicks a row item directly, so the chosen index is a row on screen, not an entry in the
    // list.
    void Choose(int row) { word->items[row].FireEvent(Controls::EventClick); }
    void ScrollTo(int offset)
    {
        // Setting the thumb position alone is not enough. The value-changed event is what makes
        // the scene read it and recompute scrollOffset.
        scrollbar->thumbOffsetY = offset;
        scrollbar->FireEvent(Controls::EventValueChanged);
    }
    int Highlighted() const
    {
        // Returns the first of the ten rows that is highlighted, or -1 if none is.
        for (int i = 0; i < 10; ++i)
            if (word->items[i].highlighted) return i;
        return -1;
    }

    Scenes::WordScene* word = nullptr;
    Controls::Scrollbar* scrollbar = nullptr;
};

}  // namespace

TEST_F(DictionaryTest, TabsListTheirTermsAndScrollOnlyWhenTheyDoNotFit)
{
    struct Case {
        const char* tab;
        std::size_t entries;
        int rows;
        int scrolls;
    };
    // Cases run in this order and each depends on the last. Word_01 comes last, so group 0 is
    // shown again for the checks on items[0] and items[1] that follow.
    const std::vector<Case> cases = {{"word_02", 10, 10, 0}, {"word_03", 0, 0, 0}, {"word_01", 11, 10, 1}};
    EXPECT_EQ(word->entries.size(), 11u) << "the first tab at start";
    EXPECT_EQ(FindButton(*word, "word_01")->selected, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        Press(FindButton(*word, c.tab));
        EXPECT_EQ(word->entries.size(), c.entries);
        EXPECT_EQ(VisibleRows(), c.rows);
        // Only the 11-term group overflows the 10 rows, so only that case enables the scrollbar.
        EXPECT_EQ(scrollbar->enabled, c.scrolls);
        for (const char* tab : {"word_01", "word_02", "word_03"})
            EXPECT_EQ(FindButton(*word, tab)->selected, std::string(tab) == c.tab ? 1 : 0) << tab;
    }
    // Locked terms read as question marks.
    EXPECT_EQ(word->items[0].word.text, "A0");
    EXPECT_EQ(word->items[1].word.text, "？？？？？？？？？？");
}

TEST_F(DictionaryTest, OnlyAnUnlockedTermOpensAndIsThenMarkedRead)
{
    // Row 1 holds A1, whose flag is 0. Clicking it must leave the title empty, keep no selection
    // and not unlock the term.
    Choose(1);
    EXPECT_EQ(word->titleText.text, "");
    EXPECT_EQ(word->selectedEntry, -1);
    EXPECT_EQ(systemVariables->GetValue("a1"), 0) << "a locked term stays locked";

    Choose(0);
    EXPECT_EQ(word->titleText.text, "A0");
    EXPECT_EQ(word->explanationText.text, "about A0");
    // Opening an unlocked term raises its flag from 1 to 2. A second click leaves it at 2; it does
    // not count up further.
    EXPECT_EQ(systemVariables->GetValue("a0"), 2);
    Choose(0);
    EXPECT_EQ(systemVariables->GetValue("a0"), 2) << "read stays read, and unlocked";
    EXPECT_EQ(word->titleText.text, "A0");

    // A click below the last term does nothing.
    Press(FindButton(*word, "word_03"));
    Choose(4);
    EXPECT_EQ(word->selectedEntry, -1);
}

TEST_F(DictionaryTest, ScrollingMovesTheListByOneAndTheHighlightFollowsTheChosenTerm)
{
    Choose(0);
    EXPECT_EQ(Highlighted(), 0);
    // With 11 terms and 10 rows, the full thumb range of 100 moves the list by exactly one. Row 9
    // then shows A10, and A0 is out of view.
    ScrollTo(100);
    EXPECT_EQ(word->scrollOffset, 1) << "the whole range moves the list by the one term that does not fit";
    EXPECT_EQ(word->items[9].word.text, "A10");
    EXPECT_EQ(Highlighted(), -1) << "the chosen term scrolled out of view";
    Choose(9);
    EXPECT_EQ(word->titleText.text, "A10");
    EXPECT_EQ(Highlighted(), 9);
    // A thumb offset of 49 maps back to scroll offset 0. A10 is hidden again, so no row is
    // highlighted.
    ScrollTo(49);
    EXPECT_EQ(word->scrollOffset, 0);
    EXPECT_EQ(Highlighted(), -1);
    // The highlight belongs to the chosen entry, not to a row. Scrolling back to 100 lights row 9
    // again because it shows A10 once more.
    ScrollTo(100);
    EXPECT_EQ(Highlighted(), 9);
    // Another tab forgets the chosen term and its texts.
    Press(FindButton(*word, "word_02"));
    EXPECT_EQ(word->selectedEntry, -1);
    EXPECT_EQ(word->titleText.text, "");
    EXPECT_EQ(Highlighted(), -1);
}

namespace {

class MenuTest : public ExtrasScreensTest {
protected:
    void SetUp() override
    {
        ExtrasScreensTest::SetUp();
        std::vector<SF::LayoutItem> items;
        int y = 0;
        // The `y += 40` places the seven entry buttons at 40, 80, … 280, each in its own spot.
        for (const char* name : {"sp_menu_graphic", "sp_menu_sound", "sp_menu_voice", "sp_menu_words", "sp_menu_memory",
                                 "sp_menu_grooming", "sp_menu_info"})
            items.push_back(Button(100, y += 40, name));
        items.push_back(Button(900, 500, "!_back"));
        WriteLayout("SP_Menu", items);
    }
};

}  // namespace

TEST_F(MenuTest, VoiceRoomAndGroomingWaitForAnEndingFlagAboveZero)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, int>> flags;
        int enabled;
    };
    // Only a known ending flag above zero enables the voice and grooming entries. The words entry
    // is enabled in every case.
    const std::vector<Case> cases = {
        {"no flag at all", {}, 0},
        {"flags at 0 and below", {{"HXRCindrelED", 0}, {"HXR猫BAD", -1}}, 0},
        {"the last bad ending", {{"HXR猫BAD", 0}, {"HXR猫ED", 1}}, 1},
        {"the first bad ending", {{"HXRCindrelBAD", 3}}, 1},
        {"a flag the menu does not know", {{"HXRED判定", 1}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing first means each case sees only its own flags, not those left by earlier cases.
        systemVariables->Clear();
        for (const auto& [flag, value] : c.flags) systemVariables->Add(flag, value);
        auto* menu = Open<Scenes::SpecialMenuScene>("SpecialMenuScene");
        EXPECT_EQ(FindButton(*menu, "sp_menu_voice")->enabled, c.enabled);
        EXPECT_EQ(FindButton(*menu, "sp_menu_grooming")->enabled, c.enabled);
        EXPECT_EQ(FindButton(*menu, "sp_menu_words")->enabled, 1);
        // The menu is replaced by a probe before the next case opens a new menu.
        scenes->ReplaceScene(new ProbeScene(), menu);
        Frame();
    }
}

TEST_F(MenuTest, EntriesArePushedOverTheMenuWhichComesBackAsItWas)
{
    // The word screen gets a layout with only a back button, which is all this test needs to push
    // and leave it.
    WriteLayout("Word", {Button(900, 500, "!_back")});
    auto* menu = Open<Scenes::SpecialMenuScene>("SpecialMenuScene");
    // This count is compared after returning; a changed count would show the menu had been set up
    // again.
    const std::size_t children = menu->layout.children.size();
    Press(FindButton(*menu, "sp_menu_words"));
    ASSERT_NE(dynamic_cast<Scenes::WordScene*>(scenes->current), nullptr);
    EXPECT_EQ(scenes->current->caller, menu);
    Frame();
    Input::Point p{1, 1};
    // A right-button release acts as back on the pushed word screen, which returns to its caller,
    // the menu.
    scenes->OnRightButtonUp(p);  // the back of the pushed screen
    EXPECT_EQ(scenes->current, menu);
    Frame();
    EXPECT_EQ(menu->layout.children.size(), children) << "not initialized again";

    // A screen that is not registered changes nothing.
    scenes->registry.erase("SpecialSoundScene");
    Press(FindButton(*menu, "sp_menu_sound"));
    EXPECT_EQ(scenes->current, menu);

    // Without a caller (made by a replace) the menu's back makes a new title.
    RegisterProbe("TitleScene");
    menu->Back(nullptr);
    ASSERT_EQ(probes.size(), 1u);
    EXPECT_EQ(scenes->current, probes[0]);
}

TEST_F(ExtrasScreensTest, InformationOpensOnlyWebAddressesAsTheOpenersSingleArgument)
{
    std::vector<std::pair<std::string, std::string>> launched;
    // The launcher stub records every program and argument it is given and reports success. An
    // empty target list therefore means the screen never called it.
    Platform::SetLinkLauncherForTesting([&](const std::string& program, const std::string& argument) {
        launched.emplace_back(program, argument);
        return true;
    });
    WriteLayout("SP_Information", {Button(100, 100, "sp_information_HXR"), Button(100, 140, "sp_information_Merovan"),
                              Button(100, 180, "sp_information_Sablecrest"), Button(100, 220, "sp_information_Quennet"),
                              Button(100, 260, "sp_information_Brindlow"), Button(900, 500, "!_back")});
    struct Case {
        std::string target;
        bool opened;
    };
    // Only http and https targets are opened, and the scheme matches in any letter case. Cases
    // with spaces, quotes, a leading blank, no host, or another scheme are not opened.
    const std::vector<Case> cases = {
        {"https://example.org/game?a=1&b=2", true},
        {"HTTP://EXAMPLE.ORG/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://example.org/a page", false},
        {"https://example.org/\"; rm -rf ~; \"", false},
        {"https://example.org/'x'", false},
        {"http://", false},
        {"", false},
        {"ftp://example.org/", false},
        {" https://example.org/", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        // Only the Quennet button has a target, which is replaced in each case.
        settings->special.links = {{"sp_information_Quennet", c.target}};
        auto* info = Open<Scenes::SpecialInformationScene>("SpecialInformationScene");
        launched.clear();
        Press(FindButton(*info, "sp_information_Quennet"));
        Press(FindButton(*info, "sp_information_HXR"));  // no target set: nothing
        ASSERT_EQ(launched.size(), c.opened ? 1u : 0u);
        if (c.opened) {
            // The target is passed to xdg-open as a single argument, exactly as written.
            EXPECT_EQ(launched[0].first, "xdg-open");
            EXPECT_EQ(launched[0].second, c.target);
        }
        EXPECT_EQ(scenes->current, info) << "the screen stays";
        scenes->ReplaceScene(new ProbeScene(), info);
        Frame();
    }
    // An empty function puts the default launcher back for tests that follow.
    Platform::SetLinkLauncherForTesting({});
}

namespace {

class SoundRoomTest : public ExtrasScreensTest {
protected:
    void SetUp() override
    {
        ExtrasScreensTest::SetUp();
        Music("BGM", "BGM06", 2.0);
        Music("BGM", "trackA", 2.0);
        Music("BGM", "trackB", 2.0);
        // Track 1 is a slanted shape inside its 100 x 40 button at (100, 100).
        WriteLayout("SP_Sound", {Button(100, 100, "sp_sound_title01", 100, 40), Button(100, 200, "sp_sound_title02", 100, 40),
                            Board(400, 100, "sp_sound_nowplay", 30, 10), Button(400, 300, "sp_sound_play"),
                            Button(450, 300, "sp_sound_stop"), Button(500, 300, "sp_sound_pause"),
                            Button(900, 500, "!_back")});
        // Rows are given in index order 2 then 1, and ' trackA ' has padding. This checks that
        // tracks are sorted by index and names are trimmed. Read as four corners, track 1's left
        // edge runs from (150,100) to (100,140).
        GameRows("INSERT INTO special_sound VALUES (2, 'trackB', 0, 10, 100, 200, 200, 200, 200, 240, 100, 240),"
                 " (1, ' trackA ', 0, 0, 150, 100, 200, 100, 150, 140, 100, 140);");
        // BGM06 plays as the title music before the room opens. The tests check whether it stops
        // when the room opens and comes back when it closes.
        sound->Load("BGM06", 0);
        sound->Play("BGM06", 0);
        // The room is pushed over a probe caller so that Back has a scene to return to.
        caller = new ProbeScene();
        scenes->current = caller;
        Frame();
        room = dynamic_cast<Scenes::SpecialSoundScene*>(scenes->CreateScene("SpecialSoundScene"));
        ASSERT_NE(room, nullptr);
        scenes->PushScene(room, caller);
        Frame();
    }
    int Selected() const
    {
        // Reports each selected button as a digit: play 1, stop 2, pause 3. Play and pause
        // together would read 13, and nothing selected reads 0.
        int which = 0;
        int n = 1;
        for (const char* name : {"sp_sound_play", "sp_sound_stop", "sp_sound_pause"}) {
            if (FindButton(*room, name)->selected) which = which * 10 + n;
            ++n;
        }
        return which;
    }

    ProbeScene* caller = nullptr;
    Scenes::SpecialSoundScene* room = nullptr;
};

}  // namespace

TEST_F(SoundRoomTest, TrackButtonsAnswerOnlyInsideTheirFourCorners)
{
    EXPECT_FALSE(sound->IsLoaded("BGM06")) << "the title music stops in the room";
    ASSERT_EQ(room->tracks.size(), 2u);
    EXPECT_EQ(room->tracks[0].music, "trackA") << "sorted by index and trimmed";
    // At y = 135 the slanted edge is at x = 150 - 50 * 35 / 40 = 106.25. So x = 105 falls outside
    // the shape but inside the button.
    ClickAt(105, 135);  // inside the rectangle, left of the slanted edge
    EXPECT_EQ(room->playState, Scenes::SpecialSoundScene::NothingChosen);
    EXPECT_FALSE(sound->IsLoaded("trackA"));
    ClickAt(160, 105);
    EXPECT_EQ(room->playState, Scenes::SpecialSoundScene::Playing);
    EXPECT_EQ(room->currentTrack, 0);
    EXPECT_TRUE(sound->IsBufferPlaying("trackA"));
    EXPECT_EQ(Selected(), 1);
    // Track 2's corners form the plain rectangle (100,200)–(200,240), so (150,220) is inside it.
    ClickAt(150, 220);
    EXPECT_EQ(room->currentTrack, 1);
    // Choosing another track unloads the one that was playing before.
    EXPECT_FALSE(sound->IsLoaded("trackA"));
    EXPECT_TRUE(sound->IsBufferPlaying("trackB"));
}

TEST_F(SoundRoomTest, PauseResumesStopRestartsAndLeavingKeepsOnlyAPlayingTrack)
{
    Press(FindButton(*room, "sp_sound_play"));
    EXPECT_TRUE(sound->IsBufferPlaying("trackA")) << "play before any choice plays the first track";
    // Advancing the sound by ten ticks moves the position past zero, so the value saved at pause
    // can be compared later.
    Tick(10);
    Press(FindButton(*room, "sp_sound_pause"));
    EXPECT_EQ(Selected(), 3);
    const int paused = sound->GetPositionMs("trackA");
    EXPECT_GT(paused, 0);
    Press(FindButton(*room, "sp_sound_play"));
    EXPECT_EQ(sound->GetPositionMs("trackA"), paused) << "resumed, not loaded again";
    EXPECT_EQ(Selected(), 1);
    Tick(4);
    Press(FindButton(*room, "sp_sound_stop"));
    EXPECT_EQ(Selected(), 2);
    Press(FindButton(*room, "sp_sound_play"));
    // Stop unloads the track, so the next play loads it again from 0, unlike resuming after pause.
    EXPECT_EQ(sound->GetPositionMs("trackA"), 0) << "loaded again from the beginning";

    // Another track while paused starts from its beginning and shows the play state.
    Press(FindButton(*room, "sp_sound_pause"));
    Press(FindButton(*room, "sp_sound_title02"));
    EXPECT_EQ(Selected(), 1);
    EXPECT_EQ(sound->GetPositionMs("trackB"), 0);

    // Leaving while it plays keeps the music.
    room->Back(nullptr);
    Frame();
    EXPECT_EQ(scenes->current, caller);
    EXPECT_TRUE(sound->IsBufferPlaying("trackB"));
    EXPECT_FALSE(sound->IsLoaded("BGM06"));
}

// Pause before any track holds nothing: play then starts the first track as a first play does.
// Leaving keeps only music that really plays.
TEST_F(SoundRoomTest, PauseBeforeAnyTrackHoldsNothingAndOnlyRealMusicOutlivesTheRoom)
{
    // Pause with no track chosen holds nothing, so the play that follows starts track 1 from the
    // beginning.
    Press(FindButton(*room, "sp_sound_pause"));
    Press(FindButton(*room, "sp_sound_play"));
    EXPECT_EQ(room->playState, Scenes::SpecialSoundScene::Playing);
    EXPECT_TRUE(sound->IsBufferPlaying("trackA"));
    room->Back(nullptr);
    Frame();
    EXPECT_TRUE(sound->IsBufferPlaying("trackA"));
    EXPECT_FALSE(sound->IsLoaded("BGM06"));

    // A track whose music cannot be loaded shows the play state over silence.
    room = dynamic_cast<Scenes::SpecialSoundScene*>(scenes->CreateScene("SpecialSoundScene"));
    scenes->PushScene(room, caller);
    Frame();
    // Changing the music name means the track cannot load. The room still shows Playing, but on
    // leaving the title music returns because nothing actually plays.
    room->tracks[1].music = "nosuchtrack";
    Press(FindButton(*room, "sp_sound_title02"));
    EXPECT_EQ(room->playState, Scenes::SpecialSoundScene::Playing);
    room->Back(nullptr);
    Frame();
    EXPECT_TRUE(sound->IsBufferPlaying("BGM06"));
}

TEST_F(SoundRoomTest, LeavingAfterStopPauseOrNothingBringsTheTitleMusicBack)
{
    // The empty name means leaving without choosing a track. The other two choose track 1 and then
    // stop or pause it first.
    for (const char* last : {"", "sp_sound_stop", "sp_sound_pause"}) {
        SCOPED_TRACE(last);
        if (*last != '\0') {
            Press(FindButton(*room, "sp_sound_title01"));
            Press(FindButton(*room, last));
        }
        room->Back(nullptr);
        Frame();
        EXPECT_TRUE(sound->IsBufferPlaying("BGM06"));
        EXPECT_FALSE(sound->IsLoaded("trackA"));
        // Each pass closes its room, so a fresh room is pushed for the next pass.
        room = dynamic_cast<Scenes::SpecialSoundScene*>(scenes->CreateScene("SpecialSoundScene"));
        scenes->PushScene(room, caller);
        Frame();
    }
}
