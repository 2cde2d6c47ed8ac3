// Walks through the extras of the sample game: from the title to the extras menu (voice room
// locked), the dictionary, the sound room (a track, a pause before any track, a stop), the
// gallery and its viewer with the wide picture, the memory list, the information links; an ending
// reached unlocks the voice room, whose first line plays with its timeline; the status screen
// shows the play's affection. A memory replayed from its list leaves the play as it was, and its
// back button never leaves an extras menu behind; the story's evening offers its starry sky,
// which opens in the viewer over the story and goes back to it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "GameHarness.h"
#include "audio/SoundManager.h"
#include "controls/Button.h"
#include "objects/Character.h"
#include "platform/system/LinkOpener.h"
#include "scenes/EventGraphicScene.h"
#include "scenes/MemoryScene.h"
#include "scenes/ScenarioScene.h"
#include "scenes/SceneManager.h"
#include "scenes/SpecialGraphicScene.h"
#include "scenes/SpecialMenuScenes.h"
#include "scenes/SpecialSoundScene.h"
#include "scenes/SpecialSubScenarioScene.h"
#include "scenes/SpecialVoiceScene.h"
#include "scenes/StatusScene.h"
#include "scenes/WordScene.h"
#include "scenario/HistoryManager.h"
#include "variable/PlayData.h"
#include "variable/SystemVariableManager.h"
#include "variable/VariableManager.h"

namespace {

Scenes::Scene* Current() { return E2e::CurrentScreen(); }

template <class T>
T* CurrentAs()
{
    return E2e::CurrentScreenAs<T>();
}

void Open(E2e::GameHarness& game, const std::string& button, const std::string& scene)
{
    ASSERT_TRUE(E2e::OpenScreen(game, button, scene)) << button << " -> " << scene;
}

void BackTo(E2e::GameHarness& game, const std::string& scene)
{
    ASSERT_TRUE(game.ClickButton("!_back"));
    ASSERT_TRUE(game.AdvanceUntilScene(scene, 60)) << scene;
    game.AdvanceFrames(20);
}

Scenes::ScenarioScene* Story() { return CurrentAs<Scenes::ScenarioScene>(); }

int LiveMenus()
{
    int menus = 0;
    for (const auto& scene : Scenes::SceneManager::GetInstance()->LiveScenes())
        menus += dynamic_cast<const Scenes::SpecialMenuScene*>(scene.get()) != nullptr ? 1 : 0;
    return menus;
}

// Frame steps until the current story waits at a page end; false after `maxFrames`.
bool AdvanceUntilPageWaits(E2e::GameHarness& game, int maxFrames)
{
    for (int frame = 0; frame < maxFrames; ++frame) {
        if (Scenes::ScenarioScene* story = Story(); story != nullptr && story->conductor.stateId == Scenario::StateTextWait)
            return true;
        game.AdvanceFrames(1);
    }
    return false;
}

// A player's page turn: a click in the picture shows the rest of the page, the next goes on.
void ClickPageOn(E2e::GameHarness& game)
{
    Scenes::ScenarioScene* story = Story();
    if (story == nullptr) return;
    if (Objects::TextBox* box = story->CurrentTextBox(); box != nullptr && !box->body.IsFullyShown()) game.Click(512, 200);
    game.Click(512, 200);
}

int Affection(const char* name) { return Variable::VariableManager::GetInstance()->GetValue(name); }

}  // namespace

TEST(ExtrasWalk, MenuDictionarySoundRoomGalleryViewerMemoriesLinksVoiceRoomAndStatus)
{
    // Sound moves only with the walk: the voice room's line is still loaded when checked.
    E2e::GameHarness game(100000, E2e::SoundMode::Manual);
    if (!game.Started()) GTEST_SKIP() << "no GL context";
    std::vector<std::string> opened;
    Platform::SetLinkLauncherForTesting([&](const std::string& program, const std::string& address) {
        opened.push_back(program + " " + address);
        return true;
    });
    ASSERT_TRUE(game.ShowScene("TitleScene"));
    game.AdvanceFrames(40);

    Open(game, "title_Special", "SpecialMenuScene");
    EXPECT_EQ(game.FindButton("sp_menu_voice")->enabled, 0) << "no ending reached yet";
    EXPECT_EQ(game.FindButton("sp_menu_grooming")->enabled, 0);
    const E2e::Picture menu = game.Screen();
    EXPECT_LT(E2e::MeanDifference(menu, E2e::SamplePicture("Texture/UI/sp_menu_bg.png"), {40, 40, 300, 400}), 3.0);

    // Dictionary: the first tab scrolls, a locked term stays shut, an unlocked one opens.
    Open(game, "sp_menu_words", "WordScene");
    auto* word = CurrentAs<Scenes::WordScene>();
    ASSERT_NE(word, nullptr);
    ASSERT_EQ(word->entries.size(), 12u);
    EXPECT_EQ(word->items[0].word.text, "？？？？？？？？？？");
    const Controls::WordItem& first = word->items[1];
    game.Click(static_cast<int>(first.x + first.word.x) + 10, static_cast<int>(first.y + first.word.y) + 8);
    EXPECT_EQ(word->titleText.text, "朝霧");
    EXPECT_EQ(Variable::SystemVariableManager::GetInstance()->GetValue("用語_0_01"), 2);
    BackTo(game, "SpecialMenuScene");

    // Sound room: a track plays and keeps playing over the menu.
    Open(game, "sp_menu_sound", "SpecialSoundScene");
    auto* sound = Audio::SoundManager::GetInstance();
    EXPECT_FALSE(sound->IsLoaded("BGM06"));
    ASSERT_TRUE(game.ClickButton("sp_sound_title02"));
    game.AdvanceFrames(20);
    EXPECT_TRUE(sound->IsBufferPlaying("BGM16"));
    EXPECT_EQ(CurrentAs<Scenes::SpecialSoundScene>()->playState, Scenes::SpecialSoundScene::Playing);
    BackTo(game, "SpecialMenuScene");
    EXPECT_TRUE(sound->IsBufferPlaying("BGM16"));
    // Pause before any track holds nothing: play then starts the first track, which plays on
    // over the menu; leaving after a stop brings the title music back.
    Open(game, "sp_menu_sound", "SpecialSoundScene");
    auto* room = CurrentAs<Scenes::SpecialSoundScene>();
    ASSERT_NE(room, nullptr);
    ASSERT_FALSE(room->tracks.empty());
    const std::string firstTrack = room->tracks[0].music;
    ASSERT_TRUE(game.ClickButton("sp_sound_pause"));
    game.AdvanceFrames(20);
    ASSERT_TRUE(game.ClickButton("sp_sound_play"));
    game.AdvanceFrames(20);
    EXPECT_EQ(room->playState, Scenes::SpecialSoundScene::Playing);
    EXPECT_TRUE(sound->IsBufferPlaying(firstTrack));
    BackTo(game, "SpecialMenuScene");
    EXPECT_TRUE(sound->IsBufferPlaying(firstTrack));
    Open(game, "sp_menu_sound", "SpecialSoundScene");
    ASSERT_TRUE(game.ClickButton("sp_sound_stop"));
    game.AdvanceFrames(20);
    BackTo(game, "SpecialMenuScene");
    EXPECT_TRUE(sound->IsBufferPlaying("BGM06")) << "the title music";

    // Gallery: the first tab has two pages; the wide picture opens in the viewer and pans.
    Open(game, "sp_menu_graphic", "SpecialGraphicScene");
    auto* gallery = CurrentAs<Scenes::SpecialGraphicScene>();
    ASSERT_NE(gallery, nullptr);
    EXPECT_EQ(gallery->entries.size(), 15u);
    EXPECT_EQ(game.FindButton("sp_graphic_next")->visible, 1);
    EXPECT_EQ(game.FindButton("sp_graphic_01_CG01")->state, Controls::ButtonInactive) << "not seen in the story";
    Open(game, "sp_graphic_01_CG03", "EventGraphicScene");
    auto* viewer = CurrentAs<Scenes::EventGraphicScene>();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->panMode, Scenes::EventGraphicScene::PanHorizontal);
    EXPECT_EQ(viewer->offset.x, -288);
    const E2e::Picture centred = game.Screen();
    const E2e::Picture left = E2e::SamplePicture("Texture/Event/evA01_wide_left.png");
    ASSERT_TRUE(game.ClickButton("sp_graphic_click_left"));
    game.AdvanceFrames(60);
    EXPECT_EQ(viewer->offset.x, 0);
    const E2e::Picture panned = game.Screen();
    E2e::Picture expected = left;
    expected.width = 1024;
    expected.pixels.assign(1024u * 576u, 0);
    for (int y = 0; y < 576; ++y)
        for (int x = 0; x < 800; ++x) expected.pixels[static_cast<std::size_t>(y) * 1024 + x] = left.At(x, y);
    EXPECT_LT(E2e::MeanDifference(panned, expected, {100, 300, 600, 200}), 3.0) << "the picture's left part";
    EXPECT_GT(E2e::MeanDifference(centred, expected, {100, 300, 600, 200}), 3.0);
    for (int click = 0; click < 3; ++click) game.Click(600, 300);
    ASSERT_TRUE(game.AdvanceUntilScene("SpecialGraphicScene", 60));
    EXPECT_EQ(Variable::SystemVariableManager::GetInstance()->GetValue("evA01"), 2);
    BackTo(game, "SpecialMenuScene");

    // Memories: page one of two; the first is watched, the second new.
    Open(game, "sp_menu_memory", "SpecialSubScenarioScene");
    auto* memories = CurrentAs<Scenes::SpecialSubScenarioScene>();
    ASSERT_NE(memories, nullptr);
    EXPECT_EQ(memories->entries.size(), 12u);
    EXPECT_EQ(memories->items[0].title.text, "01　星の降る夜");
    EXPECT_EQ(memories->items[4].title.text, "05　？？？？？？？？？？");
    EXPECT_EQ(memories->items[1].layout.FindChild("sp_memory_new")->visible, 1);
    EXPECT_EQ(game.FindButton("sp_memory_next")->visible, 1);
    BackTo(game, "SpecialMenuScene");

    // Information: a link goes to the desktop's opener.
    Open(game, "sp_menu_info", "SpecialInformationScene");
    ASSERT_TRUE(game.ClickButton("sp_information_Quennet"));
    game.AdvanceFrames(20);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "xdg-open https://www.example.net/quennet/");
    BackTo(game, "SpecialMenuScene");
    Platform::SetLinkLauncherForTesting({});

    // An ending reached: the voice room opens from the menu made anew.
    Variable::SystemVariableManager::GetInstance()->Set("HXRPalveshED", 1);
    BackTo(game, "TitleScene");
    Open(game, "title_Special", "SpecialMenuScene");
    EXPECT_EQ(game.FindButton("sp_menu_voice")->enabled, 1);
    Open(game, "sp_menu_voice", "SpecialVoiceScene");
    auto* voices = CurrentAs<Scenes::SpecialVoiceScene>();
    ASSERT_NE(voices, nullptr);
    ASSERT_NE(voices->standing, nullptr);
    EXPECT_EQ(voices->standing->name, "sakura");
    const float centreX = voices->standing->x;
    ASSERT_TRUE(game.ClickButton("sp_voice_titlebase1"));
    game.AdvanceFrames(20);
    EXPECT_TRUE(sound->IsLoaded("say_0001"));
    ASSERT_NE(voices->standing, nullptr);
    EXPECT_EQ(voices->standing->name, "sakura") << "紗夜's line shows 紗夜";
    EXPECT_LT(voices->standing->x, centreX) << "the timeline's first picture, on the left";
    BackTo(game, "SpecialMenuScene");
    EXPECT_FALSE(sound->IsLoaded("say_0001"));

    // The status screen (opened from the story's window) counts up to the play's affection.
    Variable::VariableManager::GetInstance()->Set("HXRQorvik好感度", 30);
    auto* scenes = Scenes::SceneManager::GetInstance();
    scenes->PushScene(scenes->CreateScene("StatusScene"), Current());
    game.AdvanceFrames(40);
    auto* status = CurrentAs<Scenes::StatusScene>();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->gauges[2].value, 30);
    BackTo(game, "SpecialMenuScene");
}

TEST(ExtrasWalk, AMemoryReplayedFromTheListPlaysAndLeavesThePlayAsItWas)
{
    E2e::GameHarness game;
    if (!game.Started()) GTEST_SKIP() << "no GL context";
    ASSERT_TRUE(game.ShowScene("TitleScene"));
    game.AdvanceFrames(40);
    // A play in progress, whose values the replay must not keep.
    Variable::VariableManager::GetInstance()->Set("HXRTesquil好感度", 7);
    Variable::PlayData::GetInstance()->scriptfile = "story_hill";
    Variable::PlayData::GetInstance()->scriptline = 12;

    Open(game, "title_Special", "SpecialMenuScene");
    Open(game, "sp_menu_memory", "SpecialSubScenarioScene");
    auto* memories = CurrentAs<Scenes::SpecialSubScenarioScene>();
    ASSERT_NE(memories, nullptr);
    // The first row where the list's layout puts it, its title where the row's layout puts that.
    const Scenes::SubScenarioItem& first = memories->items[0];
    EXPECT_EQ(first.x, 60.0f);
    EXPECT_EQ(first.y, 50.0f);
    EXPECT_EQ(first.title.x, 12.0f);
    EXPECT_EQ(first.title.y, 6.0f);
    const int titleX = static_cast<int>(first.x + first.title.x);
    const int titleY = static_cast<int>(first.y + first.title.y);
    // Pointing at the title lights its row and shows its explanation.
    game.MoveMouse(titleX + 30, titleY + 10);
    EXPECT_EQ(first.hovered, 1);
    EXPECT_EQ(first.layout.FindChild("sp_memory_cursor")->visible, 1);
    EXPECT_EQ(memories->explanation.text, "紗夜と見上げた夜空の記憶。");

    game.Click(titleX + 30, titleY + 10);
    ASSERT_TRUE(game.AdvanceUntilScene("MemoryScene", 60));
    EXPECT_EQ(Variable::SystemVariableManager::GetInstance()->GetValue("memory01"), 2);
    ASSERT_TRUE(AdvanceUntilPageWaits(game, 600));
    Objects::TextBox* window = Story()->CurrentTextBox();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->name, "dialogue");
    EXPECT_EQ(Story()->textBoxes.size(), 2u) << "the replay's own two windows";
    EXPECT_EQ(Affection("HXRTesquil好感度"), 40) << "the memory's own value";
    EXPECT_NE(Story()->objectManager.FindObject(0, "night.png"), nullptr) << "falling stars in a night sky";
    game.AdvanceFrames(30);
    game.SaveScreenForViewing("memory_falling_stars");
    ClickPageOn(game);
    ASSERT_TRUE(AdvanceUntilPageWaits(game, 600));
    EXPECT_NE(Story()->CurrentTextBox()->body.text.find("夜空"), std::string::npos);
    ClickPageOn(game);

    // Its end brings the list back, the play as it was and the title's music.
    ASSERT_TRUE(game.AdvanceUntilScene("SpecialSubScenarioScene", 600));
    EXPECT_EQ(Current(), memories);
    game.AdvanceFrames(20);
    EXPECT_EQ(Affection("HXRTesquil好感度"), 7);
    EXPECT_EQ(Variable::PlayData::GetInstance()->scriptfile, "story_hill");
    EXPECT_EQ(Variable::PlayData::GetInstance()->scriptline, 12);
    EXPECT_EQ(Scenario::HistoryManager::GetInstance()->Count(), 0) << "no page of the replay in the backlog";
    EXPECT_EQ(memories->items[0].layout.FindChild("sp_memory_check")->visible, 1);
    EXPECT_EQ(Scenes::SceneManager::GetInstance()->LiveScenes().size(), 3u) << "title, menu and list";

    // The second memory, left by its window's back button on its first page.
    const Scenes::SubScenarioItem& second = memories->items[1];
    game.Click(static_cast<int>(second.x + second.title.x) + 30, static_cast<int>(second.y + second.title.y) + 10);
    ASSERT_TRUE(game.AdvanceUntilScene("MemoryScene", 60));
    ASSERT_TRUE(AdvanceUntilPageWaits(game, 600));
    EXPECT_EQ(Affection("HXRPalvesh好感度"), 60);
    game.AdvanceFrames(30);
    ASSERT_TRUE(game.ClickButton("!_back"));
    ASSERT_TRUE(game.AdvanceUntilScene("SpecialSubScenarioScene", 60));
    EXPECT_EQ(Current(), memories);
    EXPECT_EQ(memories->caller, nullptr) << "the replay handed its place to the list";
    game.AdvanceFrames(20);
    EXPECT_EQ(Affection("HXRPalvesh好感度"), 0);
    EXPECT_EQ(Affection("HXRTesquil好感度"), 7);
    EXPECT_EQ(Variable::PlayData::GetInstance()->scriptfile, "story_hill");
    // Without a caller the list goes back to an extras menu made anew: the one below goes.
    BackTo(game, "SpecialMenuScene");
    EXPECT_EQ(LiveMenus(), 1);
    EXPECT_EQ(Scenes::SceneManager::GetInstance()->LiveScenes().size(), 1u) << "the new menu alone";

    // Round after round the same way back: never more than one menu.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Open(game, "sp_menu_memory", "SpecialSubScenarioScene");
        auto* list = CurrentAs<Scenes::SpecialSubScenarioScene>();
        ASSERT_NE(list, nullptr);
        const Scenes::SubScenarioItem& row = list->items[0];
        game.Click(static_cast<int>(row.x + row.title.x) + 30, static_cast<int>(row.y + row.title.y) + 10);
        ASSERT_TRUE(game.AdvanceUntilScene("MemoryScene", 60));
        ASSERT_TRUE(AdvanceUntilPageWaits(game, 600));
        game.AdvanceFrames(30);
        ASSERT_TRUE(game.ClickButton("!_back"));
        ASSERT_TRUE(game.AdvanceUntilScene("SpecialSubScenarioScene", 60));
        game.AdvanceFrames(20);
        EXPECT_EQ(LiveMenus(), 1);
        BackTo(game, "SpecialMenuScene");
        EXPECT_EQ(LiveMenus(), 1);
        EXPECT_EQ(Scenes::SceneManager::GetInstance()->LiveScenes().size(), 1u);
    }
    // The menu made anew goes back to a title made anew.
    BackTo(game, "TitleScene");
    game.AdvanceFrames(20);
    EXPECT_EQ(LiveMenus(), 0);
    EXPECT_EQ(Scenes::SceneManager::GetInstance()->LiveScenes().size(), 1u);
}

TEST(ExtrasWalk, TheStorysEventPictureOpensInTheViewerOverTheStoryWhichThenGoesOn)
{
    // Sound moves only with the walk: the region's line is still playing when checked.
    E2e::GameHarness game(100000, E2e::SoundMode::Manual);
    if (!game.Started()) GTEST_SKIP() << "no GL context";
    ASSERT_TRUE(game.ShowScene("ScenarioScene"));
    Variable::VariableManager::GetInstance()->Set("ルート", 1);
    ASSERT_TRUE(Story()->StartScenario("story_end"));
    ASSERT_TRUE(AdvanceUntilPageWaits(game, 600));
    EXPECT_EQ(Story()->eventPictureClickLayout.visible, 0) << "no picture offered yet";
    EXPECT_EQ(game.FindButton("tb_CGClick"), nullptr);
    EXPECT_NE(Story()->objectManager.FindObject(0, "night.png"), nullptr) << "the evening is night";
    game.AdvanceFrames(30);
    game.SaveScreenForViewing("evening");
    ClickPageOn(game);

    // The starry sky: offered with its button, and seen for the gallery.
    ASSERT_TRUE(AdvanceUntilPageWaits(game, 600));
    game.AdvanceFrames(40);
    Scenes::ScenarioScene* story = Story();
    ASSERT_EQ(story->eventPictureClickLayout.visible, 1);
    EXPECT_EQ(Variable::PlayData::GetInstance()->eventgraphic, "ev01");
    EXPECT_EQ(Variable::SystemVariableManager::GetInstance()->GetValue("ev01"), 1);
    const std::string page = story->CurrentTextBox()->body.text;
    EXPECT_NE(page.find("天の川"), std::string::npos) << page;
    const E2e::Picture sky = E2e::SamplePicture("Texture/Event/pro03.png");
    // A sky of stars: dark all over, no daylit window or floor in it.
    const auto bright = std::count_if(sky.pixels.begin(), sky.pixels.end(), [](std::uint32_t p) {
        return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) > 3 * 150;
    });
    EXPECT_LT(bright, static_cast<long>(sky.pixels.size() / 50)) << "daylight in the starry sky";

    for (const bool byButton : {true, false}) {
        SCOPED_TRACE(byButton ? "x" : "right click");
        ASSERT_TRUE(game.ClickButton("tb_CGClick"));
        ASSERT_TRUE(game.AdvanceUntilScene("EventGraphicScene", 60));
        game.AdvanceFrames(30);
        auto* viewer = CurrentAs<Scenes::EventGraphicScene>();
        ASSERT_NE(viewer, nullptr);
        EXPECT_TRUE(viewer->fromStory);
        EXPECT_EQ(viewer->caller, story);
        EXPECT_EQ(viewer->viewState, Scenes::EventGraphicScene::ClickMode);
        EXPECT_EQ(viewer->regions.size(), 2u);
        EXPECT_EQ(game.FindButton("sp_graphic_click_x")->visible, 1);
        EXPECT_EQ(game.FindButton("sp_graphic_click_icon")->visible, 0);
        EXPECT_LT(E2e::MeanDifference(game.Screen(), sky, {100, 300, 800, 200}), 3.0) << "the whole sky, no window";
        if (byButton) game.SaveScreenForViewing("starry_sky");
        // A click off the regions does nothing; one on a half of the sky speaks its line.
        const char* voice = byButton ? "say_0302" : "aka_0301";
        game.Click(512, 400);
        EXPECT_EQ(Current(), viewer);
        EXPECT_FALSE(Audio::SoundManager::GetInstance()->IsLoaded(voice));
        game.Click(byButton ? 200 : 800, 120);
        game.AdvanceFrames(5);
        EXPECT_TRUE(Audio::SoundManager::GetInstance()->IsBufferPlaying(voice));
        if (byButton) {
            ASSERT_TRUE(game.ClickButton("sp_graphic_click_x"));
        } else {
            game.RightClick(512, 300);
        }
        ASSERT_TRUE(game.AdvanceUntilScene("ScenarioScene", 60));
        EXPECT_EQ(Current(), story) << "the same story, where it was";
        game.AdvanceFrames(20);
        EXPECT_EQ(story->conductor.stateId, Scenario::StateTextWait);
        EXPECT_EQ(story->CurrentTextBox()->body.text, page);
        EXPECT_EQ(story->eventPictureClickLayout.visible, 1);
    }
    EXPECT_EQ(Scenes::SceneManager::GetInstance()->LiveScenes().size(), 1u) << "each viewer went";

    // The story goes on: the picture and its button are withdrawn.
    ClickPageOn(game);
    for (int frame = 0; frame < 300 && story->eventPictureClickLayout.visible != 0; ++frame) game.AdvanceFrames(1);
    EXPECT_EQ(story->eventPictureClickLayout.visible, 0);
    EXPECT_EQ(Variable::PlayData::GetInstance()->eventgraphic, "");
    EXPECT_EQ(Variable::SystemVariableManager::GetInstance()->GetValue("ev01"), 1) << "new in the gallery";
}
