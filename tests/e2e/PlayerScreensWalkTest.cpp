// Walks through the player's screens of the sample game: the configuration screen opened from the
// title (options, the music slider heard at once, full screen switched on and off, the help line,
// leaving with the save question).

#include <gtest/gtest.h>

#include "GameHarness.h"
#include "audio/SoundManager.h"
#include "controls/Button.h"
#include "drawing/DirectXGraphics.h"
#include "io/DataBaseManager.h"
#include "scenes/ConfigScene.h"
#include "scenes/SceneManager.h"
#include "variable/Preference.h"

namespace {

int SavedOption(const char* column)
{
    auto statement = IO::DataBaseManager::GetInstance()->GetSaveDb().Prepare(
        std::string("SELECT ") + column + " FROM systemdata WHERE id = 0");
    return statement != nullptr && statement->StepRow() ? statement->ColumnInt(0) : -9999;
}

}  // namespace

TEST(PlayerScreensWalk, ConfigurationFromTheTitle)
{
    E2e::GameHarness game;
    if (!game.Started()) GTEST_SKIP() << "no GL context";
    ASSERT_TRUE(game.ShowScene("TitleScene"));
    game.AdvanceFrames(40);
    ASSERT_TRUE(game.ClickButton("title_Config"));
    ASSERT_TRUE(game.AdvanceUntilScene("ConfigScene", 60));
    game.AdvanceFrames(20);
    auto* config = dynamic_cast<Scenes::ConfigScene*>(Scenes::SceneManager::GetInstance()->current);
    ASSERT_NE(config, nullptr);
    auto* preference = Variable::Preference::GetInstance();
    auto* sound = Audio::SoundManager::GetInstance();
    EXPECT_EQ(config->options[Scenes::ConfigScene::MessageSpeed].GetSelectedIndex(), 2);
    EXPECT_LT(E2e::MeanDifference(game.Screen(), E2e::SamplePicture("Texture/UI/config_screen.png"),
                                  {400, 20, 150, 10}),
              2.0)
        << "the configuration picture";

    // The message speed is kept for the close; the music slider is heard at once.
    ASSERT_TRUE(game.ClickButton("config_message_fast"));
    game.AdvanceFrames(2);
    EXPECT_EQ(preference->messagespeed, 2);
    ASSERT_TRUE(sound->IsBufferPlaying("BGM06"));
    const int loud = sound->GetBufferVolume("BGM06");
    ASSERT_TRUE(game.ClickButton("config_BGM_2"));
    game.AdvanceFrames(2);
    EXPECT_EQ(preference->bgmvolume, 1);
    EXPECT_LT(sound->GetBufferVolume("BGM06"), loud) << "the title music plays lower";
    EXPECT_EQ(SavedOption("bgmvolume"), 1);

    // Full screen at the next frame, and back to a window.
    auto* graphics = Drawing::DirectXGraphics::GetInstance();
    ASSERT_TRUE(game.ClickButton("config_on_full"));
    game.AdvanceFrames(3);
    EXPECT_EQ(preference->fullscreen, 1);
    EXPECT_EQ(graphics->IsWindowed(), !graphics->FullScreenPreference() ||
                                          graphics->direct3D->GetDesktopMode().width < graphics->gameWidth);
    ASSERT_TRUE(game.ClickButton("config_off_full"));
    game.AdvanceFrames(3);
    EXPECT_EQ(preference->fullscreen, 0);
    EXPECT_TRUE(graphics->IsWindowed());

    // The help line follows the pointer over a label.
    Controls::Button* label = game.FindButton("config_skip mode");
    ASSERT_NE(label, nullptr);
    game.MoveMouse(static_cast<int>(label->x) + 20, static_cast<int>(label->y) + 10);
    EXPECT_EQ(config->helpShown, "既読／未読の文章スキップを設定します。");

    // Back asks whether to keep the changes; yes writes them and returns to the title.
    ASSERT_TRUE(game.ClickButton("!_back"));
    for (int frame = 0; frame < 60 && Scenes::SceneManager::GetInstance()->dialog == nullptr; ++frame)
        game.AdvanceFrames(1);
    ASSERT_NE(Scenes::SceneManager::GetInstance()->dialog, nullptr) << "the save question";
    game.AdvanceFrames(10);
    ASSERT_TRUE(game.ClickButton("adv_yes"));
    ASSERT_TRUE(game.AdvanceUntilScene("TitleScene", 60));
    EXPECT_EQ(preference->messagespeed, 1);
    EXPECT_EQ(SavedOption("messagespeed"), 1);
}
