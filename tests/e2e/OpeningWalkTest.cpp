// The first walk through the sample game: the logo movie plays to its end, a click skips the
// fiction notice, Enter skips the opening movie, the title shows its picture and buttons with its
// music, the start button opens the name entry (the input method's candidates placed beside its
// field), a name is entered and confirmed, back goes to the title, two idle minutes replay the
// opening, and quitting is confirmed through the dialog.

#include <gtest/gtest.h>

#include "GameHarness.h"
#include "audio/SoundManager.h"
#include "platform/window/Window.h"
#include "scenes/NameEntryScene.h"
#include "scenes/SceneManager.h"
#include "variable/PlayData.h"

TEST(OpeningWalk, LogoNoticeOpeningTitleNameEntryAndBack)
{
    E2e::GameHarness game;
    if (!game.Started()) GTEST_SKIP() << "no GL context";

    game.AdvanceFrames(2);
    game.ExpectScene("LogoScene");
    // The logo plays to its end by itself.
    ASSERT_TRUE(game.AdvanceUntilSceneWaiting("FictionScene", 60));

    // A click starts the notice's fade-out; then the opening movie.
    game.AdvanceFrames(5);
    game.Click(512, 288);
    ASSERT_TRUE(game.AdvanceUntilScene("MovieScene", 40));
    game.AdvanceFrames(3);
    game.PressKey(E2e::Key::Enter);
    ASSERT_TRUE(game.AdvanceUntilScene("TitleScene", 2));

    // The cross-fades are over (each takes 16 frames, the newest first); the title stands.
    game.AdvanceFrames(40);
    const E2e::Picture screen = game.Screen();
    ASSERT_EQ(screen.width, 1024);
    const E2e::Picture background = E2e::SamplePicture("Texture/UI/title_bg.png");
    EXPECT_LT(E2e::MeanDifference(screen, background, {720, 0, 300, 240}), 2.0) << "the title picture";
    EXPECT_LT(E2e::MeanDifference(screen, background, {0, 400, 380, 176}), 2.0);
    const E2e::Picture buttons = E2e::SamplePicture("Texture/UI/title_buttons.png");
    E2e::Picture startLook;
    startLook.width = 1024;
    startLook.height = 576;
    startLook.pixels.assign(1024u * 576u, 0);
    for (int y = 0; y < 44; ++y)
        for (int x = 0; x < 220; ++x) startLook.pixels[(250u + y) * 1024u + 402u + x] = buttons.At(x, y);
    EXPECT_LT(E2e::MeanDifference(screen, startLook, {404, 252, 216, 40}), 8.0) << "the start button";
    auto* sound = Audio::SoundManager::GetInstance();
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(sound->IsBufferPlaying("BGM06")) << "the title music";

    // Start: the name entry.
    ASSERT_TRUE(game.ClickButton("title_Start"));
    ASSERT_TRUE(game.AdvanceUntilScene("NameEntryScene", 60));
    auto* entry = dynamic_cast<Scenes::NameEntryScene*>(Scenes::SceneManager::GetInstance()->current);
    ASSERT_NE(entry, nullptr);
    game.AdvanceFrames(20);
    // The input method's candidate list goes beside the entry field, in window pixels (the
    // window shows the game at its own size).
    const Platform::ClientRect field{static_cast<int>(entry->nameEdit.x), static_cast<int>(entry->nameEdit.y),
                                     entry->nameEdit.width, entry->nameEdit.height};
    EXPECT_GT(field.width, 0);
    EXPECT_EQ(Platform::MainWindow::TextInputRect(), field);
    entry->nameEdit.AddCharacters("Mio\"%");
    ASSERT_TRUE(game.ClickButton("nameentry_entry"));
    game.AdvanceFrames(30);
    EXPECT_EQ(Variable::PlayData::GetInstance()->givenname, "Mio");
    // The story starts; asked to, it goes back to the title, which greets again.
    game.ExpectScene("ScenarioScene");
    Scenes::SceneManager::GetInstance()->current->AskReturnToTitle(nullptr);
    game.AdvanceFrames(20);
    ASSERT_TRUE(game.ClickButton("adv_yes"));
    ASSERT_TRUE(game.AdvanceUntilScene("TitleScene", 60));
    game.AdvanceFrames(20);

    // Left alone for more than two minutes, the title replays the opening; Enter ends it early
    // and a new title follows.
    game.AdvanceMilliseconds(120001);
    ASSERT_TRUE(game.AdvanceUntilScene("MovieScene", 2));
    game.AdvanceFrames(3);
    game.Click(10, 10);
    ASSERT_TRUE(game.AdvanceUntilScene("TitleScene", 2));
    game.AdvanceFrames(20);
    EXPECT_EQ(Scenes::SceneManager::GetInstance()->LiveScenes().size(), 1u) << "no screen piles up";

    // Quit, confirmed through the dialog.
    ASSERT_TRUE(game.ClickButton("title_GameEnd"));
    game.AdvanceFrames(40);
    ASSERT_NE(Scenes::SceneManager::GetInstance()->dialog, nullptr);
    ASSERT_TRUE(game.ClickButton("adv_yes"));
    game.AdvanceFrames(40);
    EXPECT_TRUE(game.QuitRequested());
}
