// A walk through the grooming game of the sample: an ending reached opens it from the extras
// menu; the single girl's set is played to its clear picture by clicking her regions and
// restarted, the pair's set to game over (through their shared region) and its new game. The
// clock, the sound and the random numbers are the walk's.

#include <gtest/gtest.h>

#include <string>

#include "GameHarness.h"
#include "audio/SoundManager.h"
#include "controls/Button.h"
#include "objects/Character.h"
#include "objects/ObjectManager.h"
#include "scenes/GroomingScene.h"
#include "scenes/SceneManager.h"
#include "utility/Random.h"
#include "variable/SystemVariableManager.h"

namespace {

Scenes::SpecialGroomingScene* Grooming()
{
    return dynamic_cast<Scenes::SpecialGroomingScene*>(Scenes::SceneManager::GetInstance()->current);
}

void Open(E2e::GameHarness& game, const std::string& button, const std::string& scene)
{
    ASSERT_TRUE(game.ClickButton(button)) << button;
    ASSERT_TRUE(game.AdvanceUntilScene(scene, 60)) << scene;
    game.AdvanceFrames(20);
}

// Frame steps catch up with the clock after it jumps, so waits of the game move the clock itself.

// The reaction to a click lasts as long as its voice: sound and frames until the screen is back
// in its default pose or has moved on to an end (at most 5 s of sound).
std::string PlayOutVoice(E2e::GameHarness& game)
{
    Scenes::SpecialGroomingScene* screen = Grooming();
    const std::string reacting = screen->State();
    for (int tick = 0; tick < 100 && screen->State() == reacting; ++tick) {
        game.AdvanceSound(50);
        game.AdvanceFrames(1);
    }
    return screen->State();
}

std::string StandingOn(const char* layerName)
{
    std::vector<Objects::Object*> objects;
    Grooming()->objectManager.GetLayerObjects(Objects::ObjectManager::GetLayerIndex(layerName), objects);
    std::string names;
    for (Objects::Object* object : objects) {
        auto* character = dynamic_cast<Objects::Character*>(object);
        if (character != nullptr && character->state != Objects::CharacterFadingOutDelete) names += character->name + ";";
    }
    return names;
}

}  // namespace

TEST(GroomingWalk, OneSetToItsClearPictureAndOneToGameOverByClickingRegions)
{
    E2e::GameHarness game(100000, E2e::SoundMode::Manual);
    if (!game.Started()) GTEST_SKIP() << "no GL context";
    Utility::srand(21);
    auto* sound = Audio::SoundManager::GetInstance();
    ASSERT_TRUE(game.ShowScene("TitleScene"));
    game.AdvanceFrames(40);

    // Locked until an ending is reached; then the menu made anew opens the game.
    Open(game, "title_Special", "SpecialMenuScene");
    EXPECT_EQ(game.FindButton("sp_menu_grooming")->enabled, 0);
    ASSERT_TRUE(game.ClickButton("!_back"));
    ASSERT_TRUE(game.AdvanceUntilScene("TitleScene", 60));
    Variable::SystemVariableManager::GetInstance()->Set("HXR猫ED", 1);
    game.AdvanceFrames(20);
    Open(game, "title_Special", "SpecialMenuScene");
    ASSERT_EQ(game.FindButton("sp_menu_grooming")->enabled, 1);
    Open(game, "sp_menu_grooming", "SpecialGroomingScene");
    Scenes::SpecialGroomingScene* screen = Grooming();
    ASSERT_NE(screen, nullptr);

    // The first set: 灯 alone over the room, the gauge at its middle.
    ASSERT_NE(screen->currentInfo, nullptr);
    EXPECT_EQ(screen->currentInfo->name, "灯");
    EXPECT_EQ(game.FindButton("sp_grooming_chara01")->selected, 1);
    EXPECT_EQ(StandingOn("立ち絵中"), "kaede;");
    EXPECT_EQ(screen->activeClicks.size(), 3u);
    EXPECT_EQ(screen->gauge.level, 4);

    // Head (+2), then hand (+2): full. The touch picture, pose and voice of each click first.
    game.Click(512, 170);
    EXPECT_EQ(screen->State(), "なでなで");
    EXPECT_EQ(screen->gauge.level, 6);
    EXPECT_TRUE(sound->IsLoaded("grm_akari_head"));
    EXPECT_EQ(PlayOutVoice(game), "デフォルト");
    game.Click(512, 340);
    EXPECT_EQ(screen->gauge.level, 8);
    EXPECT_EQ(screen->State(), "てれ");
    EXPECT_EQ(PlayOutVoice(game), "ゲームクリア");
    EXPECT_TRUE(sound->IsLoaded("S_se_007"));
    // A second later the clear voice; the picture covers the screen, layout and gauge hidden.
    game.AdvanceFrames(20);
    game.AdvanceMilliseconds(1000);
    game.AdvanceFrames(1);
    EXPECT_EQ(screen->clearVoicePlayed, 1);
    EXPECT_TRUE(sound->IsLoaded("grm_akari_clear"));
    EXPECT_LT(E2e::MeanDifference(game.Screen(), E2e::SamplePicture("Texture/Event/grooming_clear_akari.png"),
                                  {0, 0, 1024, 576}),
              3.0);
    game.Click(100, 500);
    EXPECT_EQ(screen->State(), "デフォルト");
    EXPECT_EQ(screen->gauge.level, 4);
    game.AdvanceFrames(20);

    // Left alone for 20 s: a waiting pose and its voice.
    game.AdvanceMilliseconds(20000);
    game.AdvanceFrames(1);
    const std::string waiting = screen->State();
    EXPECT_TRUE(waiting == "待機１" || waiting == "待機２") << waiting;
    EXPECT_TRUE(sound->IsLoaded(waiting == "待機１" ? "grm_akari_wait1" : "grm_akari_wait2"));
    EXPECT_EQ(PlayOutVoice(game), "デフォルト");

    // The pair: both girls over the sky, their regions and the shared one.
    ASSERT_TRUE(game.ClickButton("sp_grooming_chara02"));
    game.AdvanceFrames(20);
    ASSERT_NE(screen->currentInfo, nullptr);
    EXPECT_EQ(screen->currentInfo->name, "紗夜, 千尋");
    EXPECT_EQ(StandingOn("立ち絵左"), "sakura;");
    EXPECT_EQ(StandingOn("立ち絵右"), "kaede;");
    EXPECT_EQ(StandingOn("立ち絵中"), "");
    ASSERT_EQ(screen->activeClicks.size(), 3u);
    EXPECT_EQ(screen->activeClicks[2]->name, "紗夜千尋");

    // 千尋's head (-2), then the hands they hold (-2): empty.
    game.Click(712, 170);
    EXPECT_EQ(screen->gauge.level, 2);
    EXPECT_EQ(PlayOutVoice(game), "デフォルト");
    game.Click(512, 360);
    EXPECT_EQ(screen->gauge.level, 0);
    EXPECT_EQ(PlayOutVoice(game), "ゲームオーバー");
    EXPECT_TRUE(sound->IsLoaded("S_se_013"));
    // A second later the game-over pose and voice; when it ends, a new game.
    EXPECT_FALSE(sound->IsLoaded("grm_pair_over"));
    game.AdvanceMilliseconds(1000);
    game.AdvanceFrames(1);
    EXPECT_TRUE(sound->IsLoaded("grm_pair_over"));
    EXPECT_EQ(StandingOn("立ち絵左"), "sakura;");
    EXPECT_EQ(PlayOutVoice(game), "デフォルト");
    EXPECT_EQ(screen->gauge.level, 4);
    EXPECT_FALSE(sound->IsLoaded("grm_pair_over"));

    ASSERT_TRUE(game.ClickButton("!_back"));
    ASSERT_TRUE(game.AdvanceUntilScene("SpecialMenuScene", 60));
}
