// The sample game as a player looks at it: lists show pictures, names and titles where a player
// expects them (not numbers), panels and buttons stand apart and in the middle, each screen says
// what it is, and the dictionary holds only real terms, each once, under the kana they read
// with. Each screen is kept as a picture for a person to look at (ZANDREL_E2E_SHOTS).

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "GameHarness.h"
#include "controls/Button.h"
#include "drawing/TextureBoard.h"
#include "drawing/Vertex.h"
#include "objects/LayoutObject.h"
#include "platform/image/Png.h"
#include "platform/system/Clock.h"
#include "scenes/NameEntryScene.h"
#include "scenes/SaveLoadScene.h"
#include "scenes/ScenarioScene.h"
#include "scenes/SceneManager.h"
#include "scenes/SpecialVoiceScene.h"
#include "scenes/WordScene.h"
#include "scenario/ScenarioConductor.h"
#include "variable/SystemVariableManager.h"

namespace {

using E2e::CurrentScreen;
using E2e::CurrentScreenAs;

// Opens a screen from the named button, the pointer then off every button.
void Open(E2e::GameHarness& game, const std::string& button, const std::string& scene)
{
    ASSERT_TRUE(E2e::OpenScreen(game, button, scene, 90)) << button << " -> " << scene;
    game.MoveMouse(2, 2);
    game.AdvanceFrames(10);
}

void BackTo(E2e::GameHarness& game, const std::string& scene)
{
    ASSERT_TRUE(game.ClickButton("!_back"));
    ASSERT_TRUE(game.AdvanceUntilScene(scene, 90)) << scene;
    game.AdvanceFrames(20);
}

// Clicks a button and runs the frames its click effect takes.
void Press(E2e::GameHarness& game, const std::string& name)
{
    ASSERT_TRUE(game.ClickButton(name)) << name;
    game.AdvanceFrames(30);
}

struct Box {
    int left, top, right, bottom;
};

Box BoundsOf(Objects::Object& o)
{
    const int x = static_cast<int>(o.x + o.offsetX), y = static_cast<int>(o.y + o.offsetY);
    return {x, y, x + o.GetWidth(), y + o.GetHeight()};
}

// No two buttons of the layout touch: at least `gap` pixels between any two.
void ExpectButtonsApart(const Objects::LayoutObject& layout, int gap)
{
    std::vector<Controls::Button*> buttons;
    for (const auto& child : layout.children)
        if (auto* button = dynamic_cast<Controls::Button*>(child.get()); button && button->visible != 0)
            buttons.push_back(button);
    ASSERT_GE(buttons.size(), 2u);
    for (std::size_t a = 0; a < buttons.size(); ++a)
        for (std::size_t b = a + 1; b < buttons.size(); ++b) {
            const Box p = BoundsOf(*buttons[a]), q = BoundsOf(*buttons[b]);
            const bool apart = p.right + gap <= q.left || q.right + gap <= p.left || p.bottom + gap <= q.top ||
                               q.bottom + gap <= p.top;
            EXPECT_TRUE(apart) << buttons[a]->name << " touches " << buttons[b]->name;
        }
}

// The part (x, y, w, h) of the screen against the whole of `picture` shrunk to w x h.
double DifferenceFromShrunk(const E2e::Picture& screen, int x, int y, int w, int h, const E2e::Picture& picture)
{
    Platform::Image::Picture full;
    full.width = picture.width;
    full.height = picture.height;
    full.pixels = picture.pixels;
    const Platform::Image::Picture small = Platform::Image::Resize(full, w, h);
    E2e::Picture expected;
    expected.width = screen.width;
    expected.height = screen.height;
    expected.pixels = screen.pixels;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            expected.pixels[static_cast<std::size_t>(y + j) * screen.width + x + i] =
                small.pixels[static_cast<std::size_t>(j) * w + i];
    return E2e::MeanDifference(screen, expected, {x, y, w, h});
}

// The longest run of near-white pixels along one row of the box: a bar, not letters, when long.
int LongestWhiteRun(const E2e::Picture& screen, Box box)
{
    int longest = 0;
    for (int y = std::max(0, box.top); y < std::min(screen.height, box.bottom); ++y) {
        int run = 0;
        for (int x = std::max(0, box.left); x < std::min(screen.width, box.right); ++x) {
            const std::uint32_t p = screen.At(x, y);
            run = ((p >> 16) & 0xFF) > 225 && ((p >> 8) & 0xFF) > 225 && (p & 0xFF) > 225 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    return longest;
}

// Near-white pixels, the letters painted on the sample's pictures.
int WhitePixels(const E2e::Picture& screen, Box box)
{
    int count = 0;
    for (int y = std::max(0, box.top); y < std::min(screen.height, box.bottom); ++y)
        for (int x = std::max(0, box.left); x < std::min(screen.width, box.right); ++x) {
            const std::uint32_t p = screen.At(x, y);
            if (((p >> 16) & 0xFF) > 225 && ((p >> 8) & 0xFF) > 225 && (p & 0xFF) > 225) ++count;
        }
    return count;
}

// Runs of columns with a letter's bright pixels in the name field, left of its caret: one per
// stroke that shows apart from its neighbours (a letter of one stroke, one run). The caret is kept hidden while the screen is read.
int LettersInField(E2e::GameHarness& game, Scenes::NameEntryScene& entry)
{
    Controls::TextEdit& field = entry.nameEdit;
    if (field.caretBoard == nullptr || field.caretBoard->vertex == nullptr) return -1;
    field.caretBoard->vertex->alpha = 0;
    field.lastBlink = Platform::timeGetTime();
    game.AdvanceFrames(1);
    const E2e::Picture screen = game.Screen();
    const int left = static_cast<int>(field.x) + 2, right = static_cast<int>(field.x) + field.entryText.penX + 6;
    const int top = static_cast<int>(field.y) + 2, bottom = static_cast<int>(field.y) + field.height - 2;
    int runs = 0;
    bool inRun = false;
    for (int x = left; x < right; ++x) {
        bool lit = false;
        for (int y = top; y < bottom && !lit; ++y) {
            const std::uint32_t p = screen.At(x, y);
            lit = ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) > 200;
        }
        runs += lit && !inRun;
        inRun = lit;
    }
    return runs;
}

}  // namespace

TEST(SampleLooksWalk, ExtrasListsShowPicturesNamesAndTitles)
{
    E2e::GameHarness game(100000, E2e::SoundMode::Manual);
    if (!game.Started()) GTEST_SKIP() << "no GL context";
    // An ending reached: every room of the extras is open.
    Variable::SystemVariableManager::GetInstance()->Set("HXRPalveshED", 1);
    ASSERT_TRUE(game.ShowScene("TitleScene"));
    game.AdvanceFrames(40);
    Open(game, "title_Special", "SpecialMenuScene");
    game.SaveScreenForViewing("extras_menu");

    // Dictionary: real terms only, each once, under the kana it reads with (月詠町, つくよみちょう: た).
    Open(game, "sp_menu_words", "WordScene");
    auto* words = CurrentScreenAs<Scenes::WordScene>();
    ASSERT_NE(words, nullptr);
    int tsukuyomiTab = 0;
    std::map<std::string, int> listed;
    for (int tab = 1; tab <= Scenes::WordScene::TabCount; ++tab) {
        Press(game, (tab < 10 ? "word_0" : "word_") + std::to_string(tab));
        for (const Scenes::DictionaryEntry& entry : words->entries) {
            EXPECT_EQ(entry.word.find("重複"), std::string::npos) << "a test row in the list: " << entry.word;
            if (entry.word == "月詠町") tsukuyomiTab = tab;
            ++listed[entry.word];
        }
    }
    EXPECT_GT(listed.size(), 20u);
    for (const auto& [term, times] : listed) EXPECT_EQ(times, 1) << term << " is listed " << times << " times";
    EXPECT_EQ(tsukuyomiTab, 4) << "月詠町 under た";
    // The heading of an opened term stands over its rule, not under it.
    Press(game, "word_01");
    const Controls::WordItem& asagiri = words->items[1];
    game.Click(static_cast<int>(asagiri.x + asagiri.word.x) + 10, static_cast<int>(asagiri.y + asagiri.word.y) + 8);
    game.AdvanceFrames(10);
    ASSERT_EQ(words->titleText.text, "朝霧");
    Objects::Object* rule = words->layout.FindChild("word_rule");
    EXPECT_NE(rule, nullptr) << "the rule under the heading";
    EXPECT_FALSE(words->titleText.letters.empty());
    for (const auto& letter : words->titleText.letters) {
        if (rule == nullptr || letter->board == nullptr || !letter->board->vertex) continue;
        const int inkBottom = static_cast<int>(words->titleText.y) + letter->y + letter->board->vertex->height - 3;
        EXPECT_LE(inkBottom, static_cast<int>(rule->y)) << "the heading runs into its rule";
    }
    game.SaveScreenForViewing("dictionary");
    BackTo(game, "SpecialMenuScene");

    // Sound room: the track buttons and the now-playing frame carry titles.
    Open(game, "sp_menu_sound", "SpecialSoundScene");
    game.SaveScreenForViewing("sound_room");
    Press(game, "sp_sound_title03");
    game.MoveMouse(2, 2);
    game.AdvanceFrames(5);
    {
        const E2e::Picture screen = game.Screen();
        Objects::Object* nowPlaying = CurrentScreen()->layout.FindChild("sp_sound_nowplay");
        ASSERT_NE(nowPlaying, nullptr);
        Box title = BoundsOf(*nowPlaying);
        title.left += 52;
        EXPECT_GT(WhitePixels(screen, title), 80) << "the now-playing frame names its track";
    }
    game.SaveScreenForViewing("sound_room_playing");
    Press(game, "sp_sound_stop");
    BackTo(game, "SpecialMenuScene");

    // Gallery: a seen picture's slot shows that picture in small (evA01, the third slot).
    Open(game, "sp_menu_graphic", "SpecialGraphicScene");
    game.SaveScreenForViewing("gallery");
    {
        Controls::Button* slot = game.FindButton("sp_graphic_01_CG03");
        ASSERT_NE(slot, nullptr);
        const Box b = BoundsOf(*slot);
        EXPECT_LT(DifferenceFromShrunk(game.Screen(), b.left + 3, b.top + 3, b.right - b.left - 6, b.bottom - b.top - 6,
                                       E2e::SamplePicture("Texture/Event/evA01_wide_left.png")),
                  8.0)
            << "the thumbnail is the picture";
    }
    BackTo(game, "SpecialMenuScene");

    Open(game, "sp_menu_memory", "SpecialSubScenarioScene");
    game.SaveScreenForViewing("memories");
    BackTo(game, "SpecialMenuScene");

    // Voice room: line titles in letters; pointing at a volume shows its title.
    Open(game, "sp_menu_voice", "SpecialVoiceScene");
    auto* voices = CurrentScreenAs<Scenes::SpecialVoiceScene>();
    ASSERT_NE(voices, nullptr);
    {
        Objects::Object* line = voices->layout.FindChild("sp_voice_title1");
        ASSERT_NE(line, nullptr);
        EXPECT_GT(WhitePixels(game.Screen(), BoundsOf(*line)), 40) << "the first line's title";
    }
    Controls::Button* volume = game.FindButton("sp_voice_VOL.2");
    ASSERT_NE(volume, nullptr);
    const Box v = BoundsOf(*volume);
    game.MoveMouse((v.left + v.right) / 2, (v.top + v.bottom) / 2);
    game.AdvanceFrames(3);
    EXPECT_EQ(voices->information.text, "第二巻　丘の上で") << "the pointed volume's title";
    EXPECT_FALSE(voices->information.letters.empty());
    game.SaveScreenForViewing("voice_room");
    game.MoveMouse(2, 2);
    game.AdvanceFrames(2);
    BackTo(game, "SpecialMenuScene");

    // Grooming: the rules are on the screen.
    Open(game, "sp_menu_grooming", "SpecialGroomingScene");
    {
        Objects::Object* help = CurrentScreen()->layout.FindChild("sp_grooming_help");
        ASSERT_NE(help, nullptr) << "how to play";
        EXPECT_GT(WhitePixels(game.Screen(), BoundsOf(*help)), 200);
    }
    game.SaveScreenForViewing("grooming");
    BackTo(game, "SpecialMenuScene");

    // Status: the eight gauges with their names stand in the middle of the screen, each bar
    // over the middle of its digits.
    auto* scenes = Scenes::SceneManager::GetInstance();
    scenes->PushScene(scenes->CreateScene("StatusScene"), CurrentScreen());
    game.AdvanceFrames(60);
    ASSERT_EQ(game.CurrentScene(), "StatusScene");
    int left = 1024, right = 0;
    for (int n = 1; n <= 8; ++n) {
        const std::string ch = "_ch" + std::to_string(n);
        Objects::Object* bar = CurrentScreen()->layout.FindChild("status_bar" + ch);
        Objects::Object* hundreds = CurrentScreen()->layout.FindChild("status_100" + ch);
        Objects::Object* ones = CurrentScreen()->layout.FindChild("status_1" + ch);
        ASSERT_TRUE(bar && hundreds && ones) << n;
        const Box b = BoundsOf(*bar), h = BoundsOf(*hundreds), o = BoundsOf(*ones);
        EXPECT_NEAR((b.left + b.right) / 2.0, (h.left + o.right) / 2.0, 1.0) << "gauge " << n;
        left = std::min(left, h.left);
        right = std::max(right, o.right);
    }
    EXPECT_NEAR((left + right) / 2.0, 512.0, 2.0) << "the gauges stand in the middle";
    game.SaveScreenForViewing("status");
}

TEST(SampleLooksWalk, PlayerScreensStandApartAndSayWhatTheyAre)
{
    E2e::GameHarness game;
    if (!game.Started()) GTEST_SKIP() << "no GL context";
    ASSERT_TRUE(game.ShowScene("TitleScene"));
    game.AdvanceFrames(40);

    // Name entry: the panel and its buttons in the middle; an empty name starts nothing.
    Open(game, "title_Start", "NameEntryScene");
    game.SaveScreenForViewing("name_entry");
    {
        const Box ok = BoundsOf(*game.FindButton("nameentry_ok"));
        const Box entry = BoundsOf(*game.FindButton("nameentry_entry"));
        EXPECT_NEAR((ok.left + entry.right) / 2.0, 512.0, 2.0) << "the buttons stand in the middle";
        // The hint under the buttons, in the middle of the screen.
        EXPECT_GT(WhitePixels(game.Screen(), {212, 456, 812, 486}), 100) << "what the player has to do";
    }
    Press(game, "nameentry_entry");
    game.AdvanceFrames(10);
    EXPECT_EQ(game.CurrentScene(), "NameEntryScene");
    auto* entry = CurrentScreenAs<Scenes::NameEntryScene>();
    ASSERT_NE(entry, nullptr);
    // Latin names show whole in the field, typed half-width or full-width: as many one-stroke
    // letters as were typed, apart.
    struct Typed {
        std::string text;
        int letters;
    };
    for (const Typed& typed : {Typed{"iiiii", 5}, Typed{"lIilI", 5}, Typed{"ＩｉＩｌ１", 5}}) {
        SCOPED_TRACE(typed.text);
        entry->OnReset(nullptr);
        EXPECT_EQ(LettersInField(game, *entry), 0);
        entry->nameEdit.AddCharacters(typed.text);
        EXPECT_EQ(LettersInField(game, *entry), typed.letters);
        game.SaveScreenForViewing("name_entry_" + typed.text);
    }
    entry->OnReset(nullptr);
    entry->nameEdit.AddCharacters("みお");
    ASSERT_TRUE(game.ClickButton("nameentry_entry"));
    ASSERT_TRUE(game.AdvanceUntilScene("ScenarioScene", 60));
    for (int frame = 0; frame < 600; ++frame) {
        if (auto* story = dynamic_cast<Scenes::ScenarioScene*>(CurrentScreen());
            story != nullptr && story->conductor.stateId == Scenario::StateTextWait)
            break;
        game.AdvanceFrames(1);
    }
    game.AdvanceFrames(60);

    // Save: the screen says what it is, its buttons stand apart, the newest slot says "NEW".
    Open(game, "tbD_SAVE", "SaveLoadScene");
    auto* save = CurrentScreenAs<Scenes::SaveLoadScene>();
    ASSERT_NE(save, nullptr);
    ExpectButtonsApart(save->layout, 4);
    const E2e::Picture before = game.Screen();
    Objects::Object* area = save->slots[1].layout.FindChild("save_box01");
    ASSERT_NE(area, nullptr);
    game.Click(static_cast<int>(save->slots[1].x) + area->GetWidth() / 2,
               static_cast<int>(save->slots[1].y) + area->GetHeight() / 2);
    game.MoveMouse(2, 300);
    game.AdvanceFrames(5);
    ASSERT_TRUE(save->slots[1].newest);
    {
        Objects::Object* mark = save->slots[1].layout.FindChild("save_box01_new");
        ASSERT_NE(mark, nullptr);
        const int x = static_cast<int>(save->slots[1].x + mark->x), y = static_cast<int>(save->slots[1].y + mark->y);
        const Box box = {x, y, x + mark->GetWidth(), y + mark->GetHeight()};
        EXPECT_GT(WhitePixels(game.Screen(), box), 30) << "the newest mark says so";
        EXPECT_LT(LongestWhiteRun(game.Screen(), box), 16) << "a blank bar, not a word";
    }
    // The title's place is the title's alone.
    for (const auto& child : save->layout.children) {
        if (dynamic_cast<Controls::Button*>(child.get()) == nullptr) continue;
        const Box b = BoundsOf(*child);
        EXPECT_TRUE(b.left >= 148 || b.top >= 50) << child->name << " over the screen's title";
    }
    EXPECT_GT(WhitePixels(before, {20, 6, 148, 50}), 150) << "the screen's title";
    game.SaveScreenForViewing("save");
    BackTo(game, "ScenarioScene");

    // Load: the same screen in its other look, with its own title.
    Open(game, "tbD_LOAD", "SaveLoadScene");
    EXPECT_GT(WhitePixels(game.Screen(), {20, 6, 148, 50}), 150) << "the screen's title";
    game.SaveScreenForViewing("load");
    BackTo(game, "ScenarioScene");

    // Backlog: its picture covers the story under it whole.
    Open(game, "tbD_HISTORY", "HistoryScene");
    game.SaveScreenForViewing("backlog");
    const E2e::Picture cover = E2e::SamplePicture("Texture/UI/history_screen.png");
    ASSERT_EQ(cover.width, 1024);
    ASSERT_EQ(cover.height, 576);
    EXPECT_TRUE(std::all_of(cover.pixels.begin(), cover.pixels.end(), [](std::uint32_t p) { return (p >> 24) == 0xFF; }))
        << "the story's window would show through";
    BackTo(game, "ScenarioScene");

    // Configuration: no two buttons touch.
    Open(game, "tbD_CONFIG", "ConfigScene");
    ExpectButtonsApart(CurrentScreen()->layout, 4);
    game.SaveScreenForViewing("config");
}
