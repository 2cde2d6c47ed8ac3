// A walk through the extras of the sample game: from the title to the extras menu (voice room
// locked), the dictionary, the sound room, the gallery and its viewer with the wide picture, the
// memory list, the information links; an ending reached unlocks the voice room, whose first line
// plays with its timeline; the status screen shows the play's affection.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "GameHarness.h"
#include "audio/SoundManager.h"
#include "controls/Button.h"
#include "objects/Character.h"
#include "platform/system/LinkOpener.h"
#include "scenes/EventGraphicScene.h"
#include "scenes/SceneManager.h"
#include "scenes/SpecialGraphicScene.h"
#include "scenes/SpecialSoundScene.h"
#include "scenes/SpecialSubScenarioScene.h"
#include "scenes/SpecialVoiceScene.h"
#include "scenes/StatusScene.h"
#include "scenes/WordScene.h"
#include "variable/SystemVariableManager.h"
#include "variable/VariableManager.h"

namespace {

Scenes::Scene* Current() { return Scenes::SceneManager::GetInstance()->current; }

template <class T>
T* CurrentAs()
{
    return dynamic_cast<T*>(Current());
}

void Open(E2e::GameHarness& game, const std::string& button, const std::string& scene)
{
    ASSERT_TRUE(game.ClickButton(button)) << button;
    ASSERT_TRUE(game.AdvanceUntilScene(scene, 60)) << scene;
    game.AdvanceFrames(20);
}

void BackTo(E2e::GameHarness& game, const std::string& scene)
{
    ASSERT_TRUE(game.ClickButton("!_back"));
    ASSERT_TRUE(game.AdvanceUntilScene(scene, 60)) << scene;
    game.AdvanceFrames(20);
}

}  // namespace

TEST(ExtrasWalk, MenuDictionarySoundRoomGalleryViewerMemoriesLinksVoiceRoomAndStatus)
{
    E2e::GameHarness game;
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
    ASSERT_TRUE(game.ClickButton("sp_voice_titlebase1"));
    game.AdvanceFrames(20);
    EXPECT_TRUE(sound->IsLoaded("say_0001"));
    ASSERT_NE(voices->standing, nullptr);
    EXPECT_EQ(voices->standing->name, "kaede") << "the timeline's first picture";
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
