// Walks through the player's screens of the sample game: the configuration screen opened from the
// title (options, the music slider heard at once, full screen switched on and off, the help line,
// leaving with the save question); and from the story: saves into slots 1 and 37 with the
// overwrite question, three quick saves and a quick load of the second, the backlog scrolled, a
// voice replayed and a jump back three pages, a message speed seen on the next page, and slot 37
// loaded from the title.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "GameHarness.h"
#include "audio/SoundManager.h"
#include "controls/Button.h"
#include "drawing/DirectXGraphics.h"
#include "io/DataBaseManager.h"
#include "scenario/HistoryManager.h"
#include "scenario/SaveManager.h"
#include "scenes/ConfigScene.h"
#include "scenes/HistoryScene.h"
#include "scenes/NameEntryScene.h"
#include "scenes/QuickLoadScene.h"
#include "scenes/SaveLoadScene.h"
#include "scenes/ScenarioScene.h"
#include "scenes/SceneManager.h"
#include "setting/SettingManager.h"
#include "variable/PlayData.h"
#include "windows/Dialog.h"
#include "variable/Preference.h"

namespace {

int SavedOption(const char* column)
{
    auto statement = IO::DataBaseManager::GetInstance()->GetSaveDb().Prepare(
        std::string("SELECT ") + column + " FROM systemdata WHERE id = 0");
    return statement != nullptr && statement->StepRow() ? statement->ColumnInt(0) : -9999;
}

bool SlotSaved(int slot)
{
    auto statement = IO::DataBaseManager::GetInstance()->GetSaveDb().Prepare("SELECT count(*) FROM playdata WHERE id = ?");
    return statement != nullptr && statement->BindInt(1, slot) && statement->StepRow() && statement->ColumnInt(0) == 1;
}

Scenes::SceneManager& Manager() { return *Scenes::SceneManager::GetInstance(); }

int Records() { return Scenario::HistoryManager::GetInstance()->Count(); }

// Clicks the message window until the story has committed `pages` more pages to the backlog; a
// choice on the way takes its first answer. The click lands on the window's blank left margin: a
// click on a glossary term in the text opens the glossary instead of reading on.
bool ReadPages(E2e::GameHarness& game, int pages)
{
    const int target = Records() + pages;
    for (int click = 0; click < 40 * pages && Records() < target; ++click) {
        auto* story = dynamic_cast<Scenes::ScenarioScene*>(Manager().current);
        if (story != nullptr && story->conductor.stateId == Scenario::StateSelect) {
            game.AdvanceFrames(30);
            game.PressKey(E2e::Key::Enter);
        } else {
            game.Click(100, 530);
        }
        game.AdvanceFrames(8);
    }
    return Records() >= target;
}

// Clicks a button and runs the frames its click effect takes.
bool Press(E2e::GameHarness& game, const std::string& name)
{
    if (!game.ClickButton(name)) return false;
    game.AdvanceFrames(30);
    return true;
}

void ClickCentre(E2e::GameHarness& game, Objects::Object& object, float x, float y)
{
    game.Click(static_cast<int>(x) + object.GetWidth() / 2, static_cast<int>(y) + object.GetHeight() / 2);
}

// Plays sound until the title's voice has ended and the music has come back up from under it, so
// that only the options set the music's volume; false after 10 s of sound.
bool PlayOutTitleVoice(E2e::GameHarness& game)
{
    const Audio::SoundManager* sound = Audio::SoundManager::GetInstance();
    for (int tick = 0; tick < 200; ++tick) {
        game.AdvanceSound(Audio::SoundManager::TickMilliseconds);
        if (!sound->IsDucked() && sound->FadeEntryCount() == 0) return true;
    }
    return false;
}

// From the title through the name entry into the story, its first page shown.
bool IntoTheStory(E2e::GameHarness& game)
{
    if (!game.ShowScene("TitleScene")) return false;
    game.AdvanceFrames(40);
    if (!game.ClickButton("title_Start") || !game.AdvanceUntilScene("NameEntryScene", 60)) return false;
    game.AdvanceFrames(20);
    auto* entry = dynamic_cast<Scenes::NameEntryScene*>(Manager().current);
    if (entry == nullptr) return false;
    entry->nameEdit.AddCharacters("Mio");
    if (!game.ClickButton("nameentry_entry") || !game.AdvanceUntilScene("ScenarioScene", 60)) return false;
    game.AdvanceFrames(60);
    return true;
}

}  // namespace

TEST(PlayerScreensWalk, ConfigurationFromTheTitle)
{
    // Sound moves only with the walk: no voice of the title lowers or lifts the music while the
    // slider is checked.
    E2e::GameHarness game(100000, E2e::SoundMode::Manual);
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
    // The settings name the voice switches by the characters the screen's captions show.
    const Setting::SettingManager* settings = Setting::SettingManager::GetInstance();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->voice.characterVoiceName, (std::vector<std::string>{"紗夜", "灯", "モブ", "その他"}));
    EXPECT_LT(E2e::MeanDifference(game.Screen(), E2e::SamplePicture("Texture/UI/config_screen.png"),
                                  {400, 20, 150, 10}),
              2.0)
        << "the configuration picture";

    // The message speed is kept for the close; the music slider is heard at once, before the
    // sound's next tick.
    ASSERT_TRUE(game.ClickButton("config_message_fast"));
    game.AdvanceFrames(2);
    EXPECT_EQ(preference->messagespeed, 2);
    ASSERT_TRUE(sound->IsBufferPlaying("BGM06"));
    ASSERT_TRUE(PlayOutTitleVoice(game));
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

TEST(PlayerScreensWalk, SavesQuickLoadsBacklogAndLoadingFromTheTitle)
{
    // Sound moves only with the walk: the replayed voice is still loaded when checked.
    E2e::GameHarness game(100000, E2e::SoundMode::Manual);
    if (!game.Started()) GTEST_SKIP() << "no GL context";
    ASSERT_TRUE(IntoTheStory(game));
    auto* story = dynamic_cast<Scenes::ScenarioScene*>(Manager().current);
    ASSERT_NE(story, nullptr);
    ASSERT_TRUE(ReadPages(game, 2));
    game.AdvanceFrames(30);

    // Save: slot 1 is free and saved at once; slot 37 on the fourth page; slot 37 again asks.
    ASSERT_TRUE(Press(game, "tbD_SAVE"));
    ASSERT_TRUE(game.AdvanceUntilScene("SaveLoadScene", 60));
    game.AdvanceFrames(20);
    auto* save = dynamic_cast<Scenes::SaveLoadScene*>(Manager().current);
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->mode, Scenes::SaveLoadScene::SaveMode);
    ClickCentre(game, *save->slots[1].layout.FindChild("save_box01"), save->slots[1].x, save->slots[1].y);
    game.AdvanceFrames(2);
    EXPECT_TRUE(SlotSaved(1));
    std::string picture = IO::SaveManager::GetSlotThumbnailPath(1);
    std::replace(picture.begin(), picture.end(), '\\', '/');
    EXPECT_TRUE(std::filesystem::exists(picture)) << "its picture";
    EXPECT_TRUE(save->slots[1].newest);
    ASSERT_TRUE(Press(game, "save_load_04"));
    EXPECT_EQ(save->currentPage, 3);
    ClickCentre(game, *save->slots[7].layout.FindChild("save_box01"), save->slots[7].x, save->slots[7].y);
    game.AdvanceFrames(2);
    EXPECT_TRUE(SlotSaved(37));
    EXPECT_EQ(Variable::Preference::GetInstance()->lastsaveid, 37);
    const std::string savedPage = story->CurrentTextBox()->body.text;
    ASSERT_FALSE(savedPage.empty());
    ClickCentre(game, *save->slots[7].layout.FindChild("save_box01"), save->slots[7].x, save->slots[7].y);
    game.AdvanceFrames(2);
    ASSERT_NE(Manager().dialog, nullptr) << "the overwrite question";
    EXPECT_EQ(Manager().dialog->dialogName, "037");
    game.AdvanceFrames(10);
    ASSERT_TRUE(Press(game, "adv_yes"));
    EXPECT_EQ(Manager().dialog, nullptr);
    ASSERT_TRUE(Press(game, "!_back"));
    ASSERT_TRUE(game.AdvanceUntilScene("ScenarioScene", 60));
    game.AdvanceFrames(20);

    ASSERT_TRUE(ReadPages(game, 1)) << "the story reads on after the save screen";
    game.AdvanceFrames(30);
    // Three quick saves, a page apart; the list opens on them and loads the second.
    std::vector<int> linesSaved;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(Press(game, "tbU_QSAVE"));
        linesSaved.push_back(Variable::PlayData::GetInstance()->scriptline);
        ASSERT_TRUE(ReadPages(game, 1)) << i << " records " << Records() << " state " << story->conductor.stateId
                                        << " current " << game.CurrentScene();
        game.AdvanceFrames(30);
    }
    EXPECT_TRUE(SlotSaved(100) && SlotSaved(101) && SlotSaved(102));
    EXPECT_EQ(Variable::Preference::GetInstance()->lastquicksaveid, 103);
    ASSERT_TRUE(Press(game, "tbU_QLOAD"));
    ASSERT_TRUE(game.AdvanceUntilScene("QuickLoadScene", 60));
    game.AdvanceFrames(20);
    auto* quick = dynamic_cast<Scenes::QuickLoadScene*>(Manager().current);
    ASSERT_NE(quick, nullptr);
    EXPECT_EQ(quick->top, 0);
    EXPECT_NE(quick->rows[1].saveTime, 0);
    EXPECT_EQ(quick->rows[3].saveTime, 0);
    ClickCentre(game, *quick->rows[1].layout.FindChild("collision_dammy"), quick->rows[1].x, quick->rows[1].y);
    game.AdvanceFrames(2);
    ASSERT_NE(Manager().dialog, nullptr);
    EXPECT_EQ(Manager().dialog->dialogName, "101");
    game.AdvanceFrames(10);
    ASSERT_TRUE(Press(game, "adv_yes"));
    ASSERT_TRUE(game.AdvanceUntilScene("ScenarioScene", 60));
    EXPECT_EQ(Manager().current, story) << "restored into the story it was opened from";
    EXPECT_EQ(Variable::PlayData::GetInstance()->scriptline, linesSaved[1]);
    EXPECT_EQ(Records(), 0) << "a load starts the backlog again";
    game.AdvanceFrames(30);

    // The backlog: scrolled, a voice replayed, three pages back.
    ASSERT_TRUE(ReadPages(game, 5));
    game.AdvanceFrames(30);
    const int records = Records();
    ASSERT_TRUE(Press(game, "tbD_HISTORY"));
    ASSERT_TRUE(game.AdvanceUntilScene("HistoryScene", 60));
    game.AdvanceFrames(20);
    auto* backlog = dynamic_cast<Scenes::HistoryScene*>(Manager().current);
    ASSERT_NE(backlog, nullptr);
    EXPECT_EQ(backlog->top, records - 4);
    ASSERT_TRUE(Press(game, "history_up"));
    EXPECT_EQ(backlog->top, records - 5);
    ASSERT_TRUE(Press(game, "history_down"));
    EXPECT_EQ(backlog->top, records - 4);
    int voiced = -1;
    for (int i = 0; i < 4; ++i)
        if (backlog->rows[i].visible != 0 && !backlog->rows[i].voice.empty()) voiced = i;
    ASSERT_GE(voiced, 0) << "a voiced page among the last four";
    Controls::Button* replay = backlog->rows[voiced].VoiceButton();
    ClickCentre(game, *replay, replay->x, replay->y);
    game.AdvanceFrames(30);
    EXPECT_TRUE(Audio::SoundManager::GetInstance()->IsLoaded(backlog->rows[voiced].voice)) << "the voice again";
    // Row 0 shows the page three before the last one.
    const int backTo = backlog->rows[0].recordIndex;
    ASSERT_EQ(backTo, records - 4);
    std::vector<Scenario::HistoryRecord> target;
    Scenario::HistoryManager::GetInstance()->GetPage(backTo, target);
    ASSERT_FALSE(target.empty());
    Controls::Button* back = backlog->rows[0].ReturnButton();
    ASSERT_NE(back, nullptr);
    ClickCentre(game, *back, back->x, back->y);
    ASSERT_TRUE(game.AdvanceUntilScene("ScenarioScene", 60));
    EXPECT_EQ(Records(), records + 1) << "the jump is marked in the backlog";
    std::vector<Scenario::HistoryRecord> last;
    Scenario::HistoryManager::GetInstance()->GetPage(records, last);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].speaker, "__sceneback__");
    game.AdvanceFrames(30);
    EXPECT_EQ(story->conductor.stateId, Scenario::StateTextWait);
    std::string page = target.front().text;
    while (!page.empty() && (page.back() == '\n' || page.back() == '\r')) page.pop_back();
    EXPECT_EQ(story->CurrentTextBox()->body.text, page) << "the story stands on that page again";

    // A message speed changed on the configuration screen shows on the next page at once.
    ASSERT_TRUE(Press(game, "tbD_CONFIG"));
    ASSERT_TRUE(game.AdvanceUntilScene("ConfigScene", 60));
    game.AdvanceFrames(20);
    ASSERT_TRUE(Press(game, "config_message_all"));
    ASSERT_TRUE(Press(game, "!_back"));
    ASSERT_TRUE(Press(game, "adv_yes"));
    ASSERT_TRUE(game.AdvanceUntilScene("ScenarioScene", 60));
    game.AdvanceFrames(20);
    ASSERT_TRUE(ReadPages(game, 1));
    Objects::TextBox* window = story->CurrentTextBox();
    ASSERT_NE(window, nullptr);
    ASSERT_GT(window->body.letters.size(), 3u);
    EXPECT_EQ(window->body.revealedCount, static_cast<int>(window->body.letters.size())) << "every letter at once";
    // The letters' own fade-in still runs (a few frames); letter by letter would take seconds.
    game.AdvanceFrames(12);
    EXPECT_TRUE(window->body.IsFullyShown()) << "the whole page at once";

    // From the title the screen loads: it opens on the fourth page and restores slot 37.
    ASSERT_TRUE(game.ShowScene("TitleScene"));
    game.AdvanceFrames(40);
    ASSERT_TRUE(Press(game, "title_Load"));
    ASSERT_TRUE(game.AdvanceUntilScene("SaveLoadScene", 60));
    game.AdvanceFrames(20);
    auto* load = dynamic_cast<Scenes::SaveLoadScene*>(Manager().current);
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(load->mode, Scenes::SaveLoadScene::LoadMode);
    EXPECT_EQ(load->currentPage, 3);
    EXPECT_TRUE(load->slots[7].newest);
    ClickCentre(game, *load->slots[7].layout.FindChild("save_box01"), load->slots[7].x, load->slots[7].y);
    game.AdvanceFrames(2);
    ASSERT_NE(Manager().dialog, nullptr);
    game.AdvanceFrames(10);
    ASSERT_TRUE(Press(game, "adv_yes"));
    ASSERT_TRUE(game.AdvanceUntilScene("ScenarioScene", 60));
    EXPECT_EQ(Variable::PlayData::GetInstance()->scriptfile, "start");
    game.AdvanceFrames(30);
    auto* loaded = dynamic_cast<Scenes::ScenarioScene*>(Manager().current);
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->CurrentTextBox(), nullptr);
    EXPECT_EQ(loaded->CurrentTextBox()->body.text, savedPage) << "the page saved in slot 37";
}

// Saves that cannot be stored (another program holds the save file locked): the save screen and
// the quick save tell the player, once each, in a notice with one button (nothing to choose); the
// slot gets neither rows, nor a picture, nor the newest mark, and closing the notice saves
// nothing. Once the lock is gone, saving works again.
TEST(PlayerScreensWalk, ASaveThatCannotBeStoredIsToldAndChangesNothing)
{
    E2e::GameHarness game;
    if (!game.Started()) GTEST_SKIP() << "no GL context";
    ASSERT_TRUE(IntoTheStory(game));
    ASSERT_TRUE(ReadPages(game, 2));
    game.AdvanceFrames(30);

    std::string saveFile = IO::DataBaseManager::GetInstance()->GetSaveDbPath();
    std::replace(saveFile.begin(), saveFile.end(), '\\', '/');
    SQLite::Connection other;
    ASSERT_TRUE(other.Open(saveFile));
    ASSERT_TRUE(other.Execute("BEGIN IMMEDIATE; DELETE FROM systemvariable WHERE 0;"));
    const int lastSave = Variable::Preference::GetInstance()->lastsaveid;

    ASSERT_TRUE(Press(game, "tbD_SAVE"));
    ASSERT_TRUE(game.AdvanceUntilScene("SaveLoadScene", 60));
    game.AdvanceFrames(20);
    auto* save = dynamic_cast<Scenes::SaveLoadScene*>(Manager().current);
    ASSERT_NE(save, nullptr);
    ClickCentre(game, *save->slots[1].layout.FindChild("save_box01"), save->slots[1].x, save->slots[1].y);
    game.AdvanceFrames(2);
    ASSERT_NE(Manager().dialog, nullptr) << "the player is told";
    EXPECT_EQ(Manager().dialog->dialogName, Scenes::SceneManager::SaveFailedDialog);
    EXPECT_EQ(Manager().dialog->messageText.text, "セーブできませんでした。<br>スロットの内容は変わっていません。")
        << "the slot is as it was, and the words say so";
    EXPECT_EQ(game.FindButton("adv_yes"), nullptr) << "no yes to a statement";
    EXPECT_EQ(game.FindButton("adv_no"), nullptr) << "no no to a statement";
    ASSERT_TRUE(other.Execute("ROLLBACK;"));
    game.AdvanceFrames(10);
    ASSERT_TRUE(Press(game, "adv_ok"));
    EXPECT_EQ(Manager().dialog, nullptr);
    EXPECT_FALSE(SlotSaved(1));
    EXPECT_FALSE(SlotSaved(0)) << "the notice's answer saves nothing";
    std::string picture = IO::SaveManager::GetSlotThumbnailPath(1);
    std::replace(picture.begin(), picture.end(), '\\', '/');
    EXPECT_FALSE(std::filesystem::exists(picture)) << "no picture for a slot not saved";
    EXPECT_EQ(Variable::Preference::GetInstance()->lastsaveid, lastSave);
    EXPECT_FALSE(save->slots[1].newest);
    ASSERT_TRUE(Press(game, "!_back"));
    ASSERT_TRUE(game.AdvanceUntilScene("ScenarioScene", 60));
    game.AdvanceFrames(20);

    ASSERT_TRUE(other.Execute("BEGIN IMMEDIATE; DELETE FROM systemvariable WHERE 0;"));
    ASSERT_TRUE(Press(game, "tbU_QSAVE"));
    ASSERT_NE(Manager().dialog, nullptr) << "a failed quick save is told too";
    EXPECT_EQ(Manager().dialog->dialogName, Scenes::SceneManager::SaveFailedDialog);
    EXPECT_EQ(Variable::Preference::GetInstance()->lastquicksaveid, 0) << "the ring does not move on";
    EXPECT_EQ(game.FindButton("adv_no"), nullptr);
    ASSERT_TRUE(other.Execute("ROLLBACK;"));
    game.AdvanceFrames(10);
    ASSERT_TRUE(Press(game, "adv_ok"));
    EXPECT_EQ(Manager().dialog, nullptr);
    ASSERT_TRUE(Press(game, "tbU_QSAVE"));
    EXPECT_EQ(Manager().dialog, nullptr);
    EXPECT_TRUE(SlotSaved(100));
}
