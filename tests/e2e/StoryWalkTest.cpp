// A walk through the sample story: from the title through the name entry into the story, its
// first page revealed on screen, pages turned with Enter, the choice made with the keyboard, a
// quick save from the message window's button, the story moved on and the quick save loaded
// back to the same page, and the story played to its end, back at the title, whose greeting is
// not cut by the story that ended.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "GameHarness.h"
#include "audio/SoundManager.h"
#include "io/DataBaseManager.h"
#include "objects/Character.h"
#include "objects/ObjectManager.h"
#include "scenario/CommandManager.h"
#include "scenario/SaveManager.h"
#include "scenario/ScenarioExecutor.h"
#include "scenario/commands/StageCommands.h"
#include "scenes/ScenarioScene.h"
#include "scenes/SceneManager.h"
#include "scenes/TitleScene.h"
#include "setting/SettingManager.h"
#include "variable/PlayData.h"
#include "variable/Preference.h"
#include "variable/VariableManager.h"

namespace {

constexpr int KeyDown = 208;

using E2e::AdvanceUntilStoryState;
using E2e::NextStoryPage;

Scenes::ScenarioScene* Story() { return E2e::CurrentStory(); }

int CountSlot(int slot)
{
    auto statement = IO::DataBaseManager::GetInstance()->GetSaveDb().Prepare("select count(*) from playdata where id = ?");
    if (!statement || !statement->BindInt(1, slot) || !statement->StepRow()) return -1;
    return statement->ColumnInt(0);
}

TEST(StoryWalk, TitleNameEntryPagesChoiceQuickSaveAndLoadToTheEnd)
{
    // Sound moves only when the walk moves it: a short voice must not end on its own while a
    // loaded machine takes its time over a frame, so "still playing" means "not cut".
    E2e::GameHarness game(100000, E2e::SoundMode::Manual);
    if (!game.Started()) GTEST_SKIP() << "no GL context";
    const auto* commands = Scenario::CommandManager::GetInstance();
    if (commands == nullptr || commands->Find("pb") == nullptr || commands->Find("select") == nullptr)
        GTEST_SKIP() << "the story's text and choice commands are not in this build yet";
    ASSERT_TRUE(E2e::StartStoryFromTitle(game, "Mio"));

    // The first page: the window opens empty, then its letters appear.
    E2e::Picture empty;
    for (int frame = 0; frame < 300 && empty.pixels.empty(); ++frame) {
        game.AdvanceFrames(1);
        Objects::TextBox* box = Story()->CurrentTextBox();
        if (box != nullptr && box->openState == Objects::TextBoxOpen && box->visible != 0 && box->body.revealedCount == 0 &&
            !box->body.letters.empty())
            empty = game.Screen();
    }
    ASSERT_FALSE(empty.pixels.empty()) << "the window opened with the page's letters still hidden";
    ASSERT_TRUE(AdvanceUntilStoryState(game, Scenario::StateTextWait, 300));
    Objects::TextBox* box = Story()->CurrentTextBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->name, "dialogue");
    game.PressKey(E2e::Key::Enter);  // the rest of the page at once
    game.AdvanceFrames(2);
    ASSERT_TRUE(box->body.IsFullyShown());
    EXPECT_NE(box->body.text.find("おはよう、Mioちゃん"), std::string::npos) << "紗夜 greets the name typed: " << box->body.text;
    const E2e::Picture revealed = game.Screen();
    EXPECT_GT(E2e::MeanDifference(revealed, empty, {180, 440, 560, 60}), 4.0) << "the page's text is on screen";
    EXPECT_LT(E2e::MeanDifference(revealed, empty, {0, 450, 150, 60}), 2.0) << "the window beside it is unchanged";

    // Pages with Enter up to the choice; the second choice with the keyboard.
    int pages = 0;
    while (Story() != nullptr && Story()->conductor.stateId != Scenario::StateSelect && pages < 12) {
        ASSERT_TRUE(NextStoryPage(game));
        ++pages;
    }
    ASSERT_NE(Story(), nullptr);
    ASSERT_EQ(Story()->conductor.stateId, Scenario::StateSelect) << "after " << pages << " pages";
    game.AdvanceFrames(30);
    game.PressKey(KeyDown);
    game.PressKey(E2e::Key::Enter);
    ASSERT_TRUE(AdvanceUntilStoryState(game, Scenario::StateTextWait, 600));
    EXPECT_EQ(Variable::PlayData::GetInstance()->scriptfile, "story_hill");

    // A quick save from the window's button on the route's first page.
    game.AdvanceFrames(30);
    box = Story()->CurrentTextBox();
    const std::string savedPage = box->body.text;
    const int lastQuickSave = Variable::Preference::GetInstance()->lastquicksaveid;
    ASSERT_TRUE(game.ClickButton("tbU_QSAVE"));
    game.AdvanceFrames(40);
    const int slot = Scenes::ScenarioScene::QuickSaveSlot(lastQuickSave);
    EXPECT_EQ(CountSlot(slot), 1);
    EXPECT_FALSE(game.LogContains("save error"));
    EXPECT_EQ(Story()->conductor.stateId, Scenario::StateTextWait) << "the click on the button did not turn the page";

    // On to the next page, then the quick save back.
    ASSERT_TRUE(NextStoryPage(game));
    ASSERT_NE(Story()->CurrentTextBox()->body.text, savedPage);
    ASSERT_TRUE(IO::SaveManager::GetInstance()->Load(*Story(), slot));
    ASSERT_TRUE(AdvanceUntilStoryState(game, Scenario::StateTextWait, 600));
    game.PressKey(E2e::Key::Enter);
    // The saved page again from its speaker's voice.
    const std::string restored = Story()->CurrentTextBox()->body.text;
    ASSERT_FALSE(restored.empty());
    EXPECT_EQ(savedPage.substr(savedPage.size() - std::min(savedPage.size(), restored.size())), restored)
        << "the saved page again";
    EXPECT_EQ(Story()->CurrentTextBox()->voiceName.empty() ? "" : "voice", "voice") << "its voice plays again";

    // To the end: the story returns to the title, which greets.
    bool atTitle = false;
    for (int page = 0; page < 20 && !atTitle; ++page) {
        ASSERT_TRUE(NextStoryPage(game));
        atTitle = game.CurrentScene() == "TitleScene";
    }
    ASSERT_TRUE(atTitle || game.AdvanceUntilScene("TitleScene", 600));
    // Checked in the frame the title came: the story that ended in it (and was deleted at its
    // end) must not have cut the greeting the title started.
    Audio::SoundManager* sounds = Audio::SoundManager::GetInstance();
    bool greeting = false;
    for (const char* voice : Scenes::TitleScene::GreetingVoices) greeting = greeting || (voice && sounds->IsBufferPlaying(voice));
    EXPECT_TRUE(greeting) << "the title's greeting plays";
    EXPECT_EQ(Scenes::SceneManager::GetInstance()->LiveScenes().size(), 1u);
}

// A quick save asked for at any moment is taken at once and holds the page it names as that page
// began: 灯's entrance after the second page takes a whole frame's script time on the engine's
// clock, so the frame's time bound cuts the story after her "set", before the third page's text is
// there, and the save asked for then is in the database in that very frame. Loaded back, the
// slot shows the second page's text over the second page's stage (灯 not there yet), and playing
// on brings her in once, with the third page.
TEST(StoryWalk, AQuickSaveAskedForWhileAPageIsUnderWayIsTakenAtOnceAndHoldsThePageAsItBegan)
{
    E2e::GameHarness game(100000, E2e::SoundMode::Manual);
    if (!game.Started()) GTEST_SKIP() << "no GL context";
    auto* commands = Scenario::CommandManager::GetInstance();
    if (commands == nullptr || commands->Find("set") == nullptr || commands->Find("pb") == nullptr)
        GTEST_SKIP() << "the story's stage and text commands are not in this build yet";
    class CostlySet : public Scenario::ScriptCommand {
    public:
        explicit CostlySet(E2e::GameHarness& game) : game_(game) {}
        int Execute(Scenario::IScenarioScene* scene, Scenario::Element& element) override
        {
            const int result = set_.Execute(scene, element);
            if (element.GetAttribute("object") == "kaede") game_.AdvanceMilliseconds(Scenario::MaxMillisecondsPerFrame);
            return result;
        }

    private:
        Scenario::SetCommand set_;
        E2e::GameHarness& game_;
    };
    commands->ReleaseCommands();
    commands->AddCommand("set", std::make_unique<CostlySet>(game));
    commands->CreateCommands();
    const auto kaedes = [] {
        std::vector<Objects::Object*> right;
        Story()->objectManager.GetLayerObjects(6, right);  // 立ち絵右
        return std::count_if(right.begin(), right.end(), [](Objects::Object* object) {
            const auto* character = dynamic_cast<Objects::Character*>(object);
            return character != nullptr && character->name == "kaede";
        });
    };

    ASSERT_TRUE(E2e::StartStoryFromTitle(game, "Mio"));
    ASSERT_TRUE(AdvanceUntilStoryState(game, Scenario::StateTextWait, 300));
    ASSERT_TRUE(NextStoryPage(game));
    Objects::TextBox* box = Story()->CurrentTextBox();
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->body.text.find("窓の外"), std::string::npos) << box->body.text;

    // On to the third page: the frame that starts it ends after 灯's entrance.
    if (!box->body.IsFullyShown()) game.PressKey(E2e::Key::Enter);
    game.PressKey(E2e::Key::Enter);
    const auto cut = [] {
        return Story()->conductor.stateId == Scenario::StatePlaying && !Story()->conductor.frontQueue.Empty();
    };
    for (int frame = 0; frame < 10 && !cut(); ++frame) game.AdvanceFrames(1);
    ASSERT_TRUE(cut()) << "the frame's time bound cut the page";
    ASSERT_EQ(kaedes(), 1);

    const int slot = Scenes::ScenarioScene::QuickSaveSlot(Variable::Preference::GetInstance()->lastquicksaveid);
    Story()->pendingButton = "tbU_QSAVE";
    game.AdvanceFrames(1);
    EXPECT_TRUE(Story()->pendingButton.empty());
    ASSERT_EQ(CountSlot(slot), 1) << "taken in the frame it was asked for";
    EXPECT_FALSE(game.LogContains("save error"));

    // The story moves on; the quick save comes back.
    ASSERT_TRUE(AdvanceUntilStoryState(game, Scenario::StateTextWait, 60));
    ASSERT_NE(Story()->CurrentTextBox()->body.text.find("知ってた"), std::string::npos);
    ASSERT_TRUE(NextStoryPage(game));
    ASSERT_TRUE(IO::SaveManager::GetInstance()->Load(*Story(), slot));
    ASSERT_TRUE(AdvanceUntilStoryState(game, Scenario::StateTextWait, 600));
    const std::string restored = Story()->CurrentTextBox()->body.text;
    EXPECT_NE(restored.find("窓の外"), std::string::npos) << "the page the save names: " << restored;
    EXPECT_EQ(kaedes(), 0) << "over that page's stage as it began";
    ASSERT_TRUE(NextStoryPage(game));
    EXPECT_NE(Story()->CurrentTextBox()->body.text.find("知ってた"), std::string::npos);
    EXPECT_EQ(kaedes(), 1) << "灯 comes in once";
}

// The sample's save script on the test screen: a save taken in the six-second wait after page
// one, which counts 30 and turns to the room, holds page one as it began (over the sea, the 30
// not counted); loaded and played on, the story counts its 30 once, and a save on page two holds
// 30. Page three loops round a bare wait for ever: a save there is taken at once too, and the
// message window's other buttons answer.
TEST(StoryWalk, SavesInAWaitOrInALoopThatNeverWaitsAreTakenAtOnceAndCountEachPageOnce)
{
    E2e::GameHarness game(100000, E2e::SoundMode::Manual);
    if (!game.Started()) GTEST_SKIP() << "no GL context";
    const std::string affection = "HXRTesquil好感度";
    const auto slotValue = [&](int slot) {
        auto statement = IO::DataBaseManager::GetInstance()->GetSaveDb().Prepare(
            "select value from playvariable where playdata_id = ? and name = ?");
        if (!statement || !statement->BindInt(1, slot) || !statement->BindText(2, affection) || !statement->StepRow())
            return -1;
        return statement->ColumnInt(0);
    };
    const auto value = [&] { return Variable::VariableManager::GetInstance()->GetValue(affection); };
    const auto background = [] {
        std::vector<Objects::Object*> objects;
        Story()->objectManager.GetLayerObjects(Objects::ObjectManager::GetLayerIndex("背景下"), objects);
        return objects.empty() ? std::string() : objects.back()->name;
    };
    const auto quickSave = [&] {
        const int slot = Scenes::ScenarioScene::QuickSaveSlot(Variable::Preference::GetInstance()->lastquicksaveid);
        Story()->pendingButton = "tbU_QSAVE";
        game.AdvanceFrames(1);
        EXPECT_EQ(CountSlot(slot), 1) << "taken in the frame it was asked for";
        return slot;
    };

    Setting::SettingManager::GetInstance()->system.startScriptFile = "saves";
    game.ShowScene("TestScene");
    ASSERT_TRUE(game.AdvanceUntilScene("ScenarioScene", 10));
    ASSERT_TRUE(AdvanceUntilStoryState(game, Scenario::StateTextWait, 300));
    const int start = value();
    const std::string sea = background();

    // Enter until the page is left (a button taken swallows the next key).
    const auto leavePage = [&] {
        for (int press = 0; press < 5 && Story()->conductor.stateId == Scenario::StateTextWait; ++press) {
            game.PressKey(E2e::Key::Enter);
            game.AdvanceFrames(5);
        }
    };
    const auto intoTheWait = [&] {
        leavePage();
        return AdvanceUntilStoryState(game, Scenario::StateTimeWait, 60);
    };
    ASSERT_TRUE(intoTheWait());
    ASSERT_EQ(value(), start + 30);
    ASSERT_NE(background(), sea);
    const int inWait = quickSave();
    EXPECT_EQ(slotValue(inWait), start) << "page one as it began";
    EXPECT_EQ(Story()->conductor.stateId, Scenario::StateTimeWait) << "the wait goes on";

    ASSERT_TRUE(IO::SaveManager::GetInstance()->Load(*Story(), inWait));
    ASSERT_TRUE(AdvanceUntilStoryState(game, Scenario::StateTextWait, 600));
    EXPECT_NE(Story()->CurrentTextBox()->body.text.find("一ページ目"), std::string::npos);
    EXPECT_EQ(value(), start);
    EXPECT_EQ(background(), sea);
    EXPECT_EQ(slotValue(quickSave()), start) << "saved at once after the load: the page as loaded";
    ASSERT_TRUE(intoTheWait());
    game.AdvanceMilliseconds(6000);
    ASSERT_TRUE(AdvanceUntilStoryState(game, Scenario::StateTextWait, 600));
    EXPECT_NE(Story()->CurrentTextBox()->body.text.find("二ページ目"), std::string::npos);
    EXPECT_EQ(value(), start + 30) << "counted once";
    EXPECT_EQ(slotValue(quickSave()), start + 30);

    // Page three loops round a bare wait.
    leavePage();
    game.AdvanceFrames(10);
    ASSERT_EQ(Story()->conductor.stateId, Scenario::StatePlaying) << "the loop never waits";
    EXPECT_EQ(slotValue(quickSave()), start + 30);
    EXPECT_FALSE(game.LogContains("save error"));
    ASSERT_TRUE(game.ClickButton("tbD_CONFIG"));
    EXPECT_TRUE(game.AdvanceUntilScene("ConfigScene", 60)) << "the window's other buttons answer";
}

}  // namespace
