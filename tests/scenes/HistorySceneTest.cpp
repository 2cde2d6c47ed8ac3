// The backlog on a small layout: where it opens and how it scrolls with many and with few
// records (the scroll bar's travel starting at its minimum), what each kind of row shows, and the
// monologue window taking every click while it stands open.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "PlayerScreensFixture.h"
#include "audio/SoundManager.h"
#include "platform/audio/AudioDevice.h"
#include "platform/timer/PeriodicTimer.h"
#include "support/SoundFixtures.h"
#include "controls/Button.h"
#include "controls/Scrollbar.h"
#include "scenes/HistoryScene.h"

namespace {

using PlayerScreensTesting::PlayerScreensFixture;
using Scenes::HistoryScene;
namespace SF = SampleFormats;

// Top and bottom of the thumb's travel, written into the scroll bar object below; the tests expect
// the thumb at ScrollMin + (ScrollMax - ScrollMin) * top / (records - 4), in integer division, and
// at ScrollMin when nothing can scroll.
constexpr int ScrollMin = 10;
constexpr int ScrollMax = 290;

class HistorySceneTest : public PlayerScreensFixture {
protected:
    void SetUp() override
    {
        PlayerScreensFixture::SetUp();
        // The scroll bar object takes its travel from ScrollMin and ScrollMax, so the thumb
        // arithmetic in the tests follows these two constants.
        WriteResource("Object/UI/history_scroll.qvobj",
                      SF::ObjectFile(SF::Scrollbar{"history_scroll", "parts.png", 1, ScrollMin, ScrollMax,
                                                   {0, 0, 16, 64}, {16, 0, 16, 16}, {32, 0, 16, 16}}));
        // Four row anchors at y 20, 150, 280 and 410 hold the backlog's four visible rows; a row's
        // parts are placed relative to its anchor, which is why the tests expect the second row's
        // mark at 150 + 60.
        WriteLayout("History", {Button("history_upup", 900, 20), Button("history_up", 900, 50),
                                Button("history_down", 900, 500), Button("history_downdown", 900, 530),
                                SF::FileItem(960, 100, "scrollbar", "history_scroll.qvobj"),
                                Board("history_box1", 40, 20), Board("history_box2", 40, 150),
                                Board("history_box3", 40, 280), Board("history_box4", 40, 410),
                                Button("!_back", 980, 540)});
        // Each row's own layout: name at x 100 and body at x 100, y 30, so on the anchor at x 40
        // the body lands at x 140, as the tests expect.
        WriteLayout("History_Box", {Board("textbox_name1", 100, 0), Board("textbox1", 100, 30),
                                    Button("history_voice", 0, 0), Button("history_return", 30, 0),
                                    Button("history_monologue", 60, 0), Board("history_rts1", 0, 60),
                                    Board("history_chara", 0, 30, {0, 0, 16, 16})});
        WriteLayout("HistoryBox", {Board("history_bg", 0, 0)});
        // A text box setting of type "history" on the HistoryBox object, with its own font, is
        // what the monologue window is built from.
        Setting::TextBoxSetting::TextBox box;
        box.type = "history";
        box.object = "HistoryBox";
        box.font.Name = "メイリオ";
        box.font.size = 22;
        box.font.foreColor = 0xFFFFFF;
        settings->textBox.textBox.push_back(box);
        settings->history.nameFont.Name = "メイリオ";
        settings->history.nameFont.size = 20;
        settings->history.wordFont.Name = "メイリオ";
        settings->history.wordFont.size = 20;
    }

    // Appends count records with bodies "page 0", "page 1" and so on, no voice and one speaker, so
    // record i reads "page i".
    void AddPages(int count)
    {
        for (int i = 0; i < count; ++i)
            history->AddRecord("page " + std::to_string(i), "", "アリス", "start", i);
    }
    // Record indices of the rows that are visible, in row order; hidden rows are skipped, so fewer
    // than four entries means rows stand empty.
    std::vector<int> ShownRecords(const HistoryScene& scene) const
    {
        std::vector<int> shown;
        for (const auto& row : scene.rows)
            if (row.visible != 0) shown.push_back(row.recordIndex);
        return shown;
    }
    int Thumb(const HistoryScene& scene) const { return scene.scrollbar->thumbOffsetY; }
};

// With 10 records and 4 rows the top record ranges over 0 to 6; a page moves 4 records and every
// move is clamped to that range.
TEST_F(HistorySceneTest, OpensOnTheNewestFourAndScrollsWithinTheRecords)
{
    struct Step {
        const char* what;
        void (HistoryScene::*scroll)(Controls::Control*);
        int top;
    };
    AddPages(10);
    auto* scene = Open<HistoryScene>("HistoryScene");
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->scrollbar, nullptr);
    // The newest four: top = 10 - 4 = 6, and the thumb sits at the end of its travel.
    EXPECT_EQ(scene->top, 6);
    EXPECT_EQ(ShownRecords(*scene), (std::vector<int>{6, 7, 8, 9}));
    EXPECT_EQ(scene->rows[0].GetText(), "page 6");
    EXPECT_EQ(Thumb(*scene), ScrollMax);

    // From 6 a page up gives 2, then 0 instead of -2; at 0 both ups stay put; then 1, 5, and 6
    // instead of 9, and a down at 6 stays at 6.
    const std::vector<Step> steps = {
        {"page up", &HistoryScene::ScrollUpPage, 2}, {"page up", &HistoryScene::ScrollUpPage, 0},
        {"page up at 0", &HistoryScene::ScrollUpPage, 0}, {"up at 0", &HistoryScene::ScrollUp, 0},
        {"down", &HistoryScene::ScrollDown, 1},       {"page down", &HistoryScene::ScrollDownPage, 5},
        {"page down", &HistoryScene::ScrollDownPage, 6}, {"down at the end", &HistoryScene::ScrollDown, 6},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        (scene->*step.scroll)(nullptr);
        EXPECT_EQ(scene->top, step.top);
        EXPECT_EQ(scene->rows[0].recordIndex, step.top);
        // For example top 2 gives 10 + 280 * 2 / 6 = 10 + 93 = 103, and top 5 gives 10 + 233 =
        // 243.
        EXPECT_EQ(Thumb(*scene), ScrollMin + (ScrollMax - ScrollMin) * step.top / 6);
    }

    // The wheel: up one record, down one.
    scene->OnWheel(120);
    // A positive wheel delta moves one record up, a negative one one record down.
    EXPECT_EQ(scene->top, 5);
    scene->OnWheel(-120);
    EXPECT_EQ(scene->top, 6);

    // Dragging the thumb half way down its travel shows record 3 on top; at its minimum, record 0.
    scene->scrollbar->thumbOffsetY = ScrollMin + (ScrollMax - ScrollMin) / 2;
    scene->OnScrollbarChanged(scene->scrollbar);
    EXPECT_EQ(scene->top, 3);
    scene->scrollbar->thumbOffsetY = ScrollMin;
    scene->OnScrollbarChanged(scene->scrollbar);
    EXPECT_EQ(scene->top, 0);
    EXPECT_EQ(ShownRecords(*scene), (std::vector<int>{0, 1, 2, 3}));

    // Records added while the backlog is open are not shown.
    history->AddRecord("late", "", "アリス", "start", 99);
    scene->ScrollDownPage(nullptr);
    scene->ScrollDownPage(nullptr);
    EXPECT_EQ(ShownRecords(*scene), (std::vector<int>{6, 7, 8, 9}));
}

TEST_F(HistorySceneTest, ARecordMovingToAnotherRowKeepsItsLettersAndEveryRowShowsItsOwnRecord)
{
    AddPages(10);
    auto* scene = Open<HistoryScene>("HistoryScene");
    ASSERT_NE(scene, nullptr);
    ASSERT_FALSE(scene->rows[0].bodyText.letters.empty());
    // The first letter object of the top row is kept to check by address that the record is moved
    // with its letters, not laid out anew.
    const Objects::TextLetter* body = scene->rows[0].bodyText.letters.front().get();
    const std::string shown = scene->rows[0].bodyText.text;

    // One record up: top becomes 5, record 6 moves from row 0 to row 1, and row 0 gets record 5.
    scene->ScrollUp(nullptr);
    ASSERT_EQ(scene->rows[1].recordIndex, 6);
    EXPECT_EQ(scene->rows[1].bodyText.letters.front().get(), body) << "record 6 was not drawn again";
    EXPECT_EQ(scene->rows[1].bodyText.text, shown);
    // Every row, the new one and the moved ones, shows exactly its own record, whole.
    for (const auto& row : scene->rows) {
        SCOPED_TRACE(row.recordIndex);
        EXPECT_EQ(row.bodyText.text, "page " + std::to_string(row.recordIndex));
        // The bodies are plain ASCII, so one letter per character equals one per byte here.
        EXPECT_EQ(row.bodyText.letters.size(), row.bodyText.text.size()) << "one letter a character";
        EXPECT_EQ(row.bodyText.visible, 1);
        EXPECT_EQ(row.nameText.text, "アリス");
    }
    scene->ScrollDownPage(nullptr);
    // From top 5 a page down clamps at 6, so the last row shows record 9.
    EXPECT_EQ(scene->rows[3].bodyText.text, "page 9");
}

TEST_F(HistorySceneTest, FewerRecordsThanRowsStayOnTop)
{
    // Three records for four rows: the fourth row stays hidden and there is nowhere to scroll.
    AddPages(3);
    auto* scene = Open<HistoryScene>("HistoryScene");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(ShownRecords(*scene), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(scene->rows[3].visible, 0);
    for (auto scroll : {&HistoryScene::ScrollDown, &HistoryScene::ScrollDownPage, &HistoryScene::ScrollUp,
                        &HistoryScene::ScrollUpPage}) {
        (scene->*scroll)(nullptr);
        EXPECT_EQ(scene->top, 0);
        // With nothing to scroll the thumb rests at ScrollMin, not at ScrollMax as it would on the
        // newest page.
        EXPECT_EQ(Thumb(*scene), ScrollMin) << "the thumb rests at the bar's minimum";
    }
    // Dragging the thumb to its maximum still leaves the top at 0.
    scene->scrollbar->thumbOffsetY = ScrollMax;
    scene->OnScrollbarChanged(scene->scrollbar);
    EXPECT_EQ(scene->top, 0);
}

TEST_F(HistorySceneTest, EachKindOfRecordShowsItsOwnParts)
{
    // "%name%" is expected to show this given name, as the third record checks.
    playData->givenname = "Mio";
    history->AddRecord("心の声", "", "__monologue__", "start", 1);
    // A scene-back record has no body or speaker; its row shows only the mark and hides the name.
    history->AddRecord("", "", "__sceneback__", "", 0);
    history->AddRecord("おはよう", "v_001", "%name%", "start", 3);
    // The spaces around the body are expected to be trimmed in the row.
    history->AddRecord(" また明日 ", "", "紗夜", "start", 5);
    auto* scene = Open<HistoryScene>("HistoryScene");
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(ShownRecords(*scene), (std::vector<int>{0, 1, 2, 3}));

    struct Expect {
        bool monologue, mark, voice, back, face;
        std::string name, body;
    };
    // Per row: monologue button, scene-back mark, voice button, return button, face, then name and
    // body text; the monologue shows neither name nor body text.
    const Expect expected[4] = {
        {true, false, false, true, false, "", ""},
        {false, true, false, false, false, "", ""},
        {false, false, true, true, true, "Mio", "おはよう"},
        {false, false, false, true, true, "紗夜", "また明日"},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Scenes::HistoryDataParts& row = scene->rows[i];
        const Expect& e = expected[i];
        ASSERT_NE(row.MonologueButton(), nullptr);
        EXPECT_EQ(row.MonologueButton()->visible != 0, e.monologue);
        EXPECT_EQ(row.layout.FindChild("history_rts1")->visible != 0, e.mark);
        EXPECT_EQ(row.VoiceButton()->visible != 0, e.voice);
        EXPECT_EQ(row.ReturnButton()->visible != 0, e.back);
        EXPECT_EQ(row.layout.FindChild("history_chara")->visible != 0, e.face);
        EXPECT_EQ(row.nameText.text, e.name);
        EXPECT_EQ(row.nameText.visible != 0, !e.name.empty());
        EXPECT_EQ(row.bodyText.text, e.body);
        // Voice button names carry the row index after "history_voice0".
        EXPECT_EQ(row.VoiceButton()->name, "history_voice0" + std::to_string(i));
    }
    // The faces of table history: the heroine's under her marker name, 紗夜's under hers.
    EXPECT_EQ(scene->rows[2].faceU, 0);
    EXPECT_EQ(scene->rows[3].faceU, 96);
    // The rows stand at their anchors.
    EXPECT_EQ(scene->rows[1].layout.FindChild("history_rts1")->y, 150.0f + 60.0f);
    EXPECT_EQ(scene->rows[2].bodyText.x, 140.0f);

    // A name with a single "%" is kept whole; otherwise it is cut at the first "%".
    EXPECT_EQ(Scenes::HistoryDataParts::GetDisplayName("%odd"), "%odd");
    EXPECT_EQ(Scenes::HistoryDataParts::GetDisplayName("名前%x%y"), "名前");

    // A speaker without a row in table history has no face; one with "%" is looked up whole.
    history->Clear();
    // The shown name is cut at "%", but the face is looked up with the whole speaker, which has no
    // row, so faceU is -1 and the face is hidden.
    history->AddRecord("text", "", "紗夜%family%", "start", 1);
    auto* other = Open<HistoryScene>("HistoryScene");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->rows[0].faceU, -1);
    EXPECT_EQ(other->rows[0].layout.FindChild("history_chara")->visible, 0);
    EXPECT_EQ(other->rows[0].nameText.text, "紗夜");
}

TEST_F(HistorySceneTest, TheMonologueWindowTakesEveryClickWhileItStandsOpen)
{
    // A monologue then four pages make five records; the scene opens on top 1, and a page up
    // brings the monologue to row 0.
    history->AddRecord("独り言です", "", "__monologue__", "start", 1);
    AddPages(4);
    auto* scene = Open<HistoryScene>("HistoryScene");
    ASSERT_NE(scene, nullptr);
    scene->ScrollUpPage(nullptr);
    ASSERT_EQ(scene->rows[0].GetSpeaker(), "__monologue__");
    EXPECT_TRUE(scene->TextBoxHidden());

    // Clicking the monologue button starts opening the window with that record's body.
    scene->rows[0].MonologueButton()->FireEvent(Controls::EventClick);
    EXPECT_EQ(scene->textBox.openState, Objects::TextBoxOpening);
    EXPECT_EQ(scene->textBox.body.text, "独り言です");
    // While it opens, nothing reacts: not the wheel, not a click.
    Input::Point point{5, 5};
    scene->OnWheel(-120);
    scene->OnLeftButtonDown(point);
    EXPECT_EQ(scene->top, 0);
    // Frames are run until the window is open, at most 40, so a window that never opens fails the
    // test instead of looping.
    for (int frame = 0; frame < 40 && scene->textBox.openState != Objects::TextBoxOpen; ++frame) Frame();
    ASSERT_EQ(scene->textBox.openState, Objects::TextBoxOpen);

    // Open: a click anywhere starts closing it, and only once it is hidden do the rows react.
    scene->OnRightButtonUp(point);
    EXPECT_EQ(scene->textBox.openState, Objects::TextBoxClosing);
    EXPECT_EQ(scenes->current, scene) << "the right button closed the window, not the screen";
    scene->OnWheel(-120);
    EXPECT_EQ(scene->top, 0);
    for (int frame = 0; frame < 40 && !scene->TextBoxHidden(); ++frame) Frame();
    ASSERT_TRUE(scene->TextBoxHidden());
    scene->OnWheel(-120);
    // Once the window is hidden a wheel down moves the top from 0 to 1, and the next right button
    // leaves for the caller.
    EXPECT_EQ(scene->top, 1);
    scene->OnRightButtonUp(point);
    EXPECT_EQ(scenes->current, caller) << "back to the story";
}

// The story pauses its voice when the backlog opens over it and plays every loaded voice again
// when it comes back: the backlog's voices must be gone by then, not an update pass later.
TEST_F(HistorySceneTest, ItsVoicesAreGoneBeforeTheStoryResumesItsOwn)
{
    // A sound manager on a manual device at 8000 Hz with a manual timer; Story reaches it through
    // GetInstance, so it must be initialized before any scene runs.
    Audio::SoundManager sound;
    sound.Initialize(std::make_unique<Platform::ManualAudioDevice>(8000), std::make_unique<Platform::ManualTimer>());
    for (const char* name : {"v_story", "v_page"}) {
        const auto path = root / "Resource" / "Sound" / "Voice" / (std::string(name) + ".ogg");
        std::filesystem::create_directories(path.parent_path());
        // Each voice is a two-second tone, long enough to still be playing when the backlog
        // closes.
        AudioTest::WriteOgg(path, AudioTest::Tone(1, 8000, 2.0, 440, 8000), 1, 8000);
    }
    struct Story : Scenes::Scene {
        void Suspend() override
        {
            if (Audio::SoundManager* voices = Audio::SoundManager::GetInstance()) voices->PauseType(2);
        }
        void Resume() override
        {
            Audio::SoundManager* voices = Audio::SoundManager::GetInstance();
            if (voices == nullptr) return;
            voices->PlayType(2);
            playingOnResume = voices->IsBufferPlaying("v_story") || voices->IsBufferPlaying("v_page");
        }
        bool playingOnResume = false;
    };
    // The backlog is ended once by its back handler and once by the story replacing it; both must
    // unload the voices before Resume runs.
    for (const bool byJumpBack : {false, true}) {
        SCOPED_TRACE(byJumpBack ? "jump back" : "back");
        history->Clear();
        history->AddRecord("the page", "v_page", "アリス", "start", 0);
        auto* story = new Story();
        scenes->current = story;
        Frame();
        // The story's voice is playing before the backlog opens over it and is paused by the
        // story's Suspend.
        ASSERT_TRUE(sound.Load("v_story", 2));
        sound.Play("v_story", 0);
        auto* scene = dynamic_cast<HistoryScene*>(scenes->CreateScene("HistoryScene"));
        ASSERT_NE(scene, nullptr);
        scenes->PushScene(scene, story);
        Frame();
        // The row's voice button plays the record's voice, v_page.
        scene->rows[0].VoiceButton()->FireEvent(Controls::EventClick);
        ASSERT_TRUE(sound.IsBufferPlaying("v_page"));
        if (byJumpBack) {
            scenes->ReplaceScene(story, scene);  // the way a jump back ends the screen
        } else {
            scene->Back(nullptr);
        }
        ASSERT_EQ(scenes->current, story);
        // Nothing plays at Resume and both voices are gone, the paused story voice as well as the
        // backlog's.
        EXPECT_FALSE(story->playingOnResume);
        EXPECT_FALSE(sound.IsLoaded("v_page"));
        EXPECT_FALSE(sound.IsLoaded("v_story"));
        // A voice the story starts once back is its own: the backlog's end takes nothing of it.
        ASSERT_TRUE(sound.Load("v_story", 2));
        sound.Play("v_story", 0);
        Frame();
        EXPECT_TRUE(sound.IsBufferPlaying("v_story"));
        // Removing the voices and the other scenes lets the second pass start from an empty state.
        sound.RemoveType(2);
        scenes->ClearOtherScenes();
    }
}

}  // namespace
