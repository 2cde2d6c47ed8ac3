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
#include "scenario/CommandManager.h"
#include "scenario/SaveManager.h"
#include "scenario/ScenarioExecutor.h"
#include "scenario/commands/StageCommands.h"
#include "scenes/ScenarioScene.h"
#include "scenes/SceneManager.h"
#include "scenes/TitleScene.h"
#include "variable/PlayData.h"
#include "variable/Preference.h"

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

// A quick save asked for while a page's stage is still being made is taken once the page waits:
// 灯's entrance on the third page takes a whole frame's script time on the engine's clock, so the
// frame's time bound cuts that page after her "set", and the save is asked for in the next frame,
// before the page's text is there. Loaded back, the slot shows that page's text over that page's
// stage, not the page before's text over the new stage.
TEST(StoryWalk, AQuickSaveAskedForInAPageCutByTheFramesTimeHoldsThatWholePage)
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

    ASSERT_TRUE(E2e::StartStoryFromTitle(game, "Mio"));
    ASSERT_TRUE(AdvanceUntilStoryState(game, Scenario::StateTextWait, 300));
    ASSERT_TRUE(NextStoryPage(game));
    Objects::TextBox* box = Story()->CurrentTextBox();
    ASSERT_NE(box, nullptr);
    const std::string before = box->body.text;
    ASSERT_NE(before.find("窓の外"), std::string::npos) << before;

    // On to the third page: the frame that starts it ends after 灯's entrance.
    if (!box->body.IsFullyShown()) game.PressKey(E2e::Key::Enter);
    game.PressKey(E2e::Key::Enter);
    const auto cut = [] {
        return Story()->conductor.stateId == Scenario::StatePlaying && !Story()->conductor.frontQueue.Empty();
    };
    for (int frame = 0; frame < 10 && !cut(); ++frame) game.AdvanceFrames(1);
    ASSERT_TRUE(cut()) << "the frame's time bound cut the page";

    const int slot = Scenes::ScenarioScene::QuickSaveSlot(Variable::Preference::GetInstance()->lastquicksaveid);
    Story()->pendingButton = "tbU_QSAVE";
    ASSERT_TRUE(AdvanceUntilStoryState(game, Scenario::StateTextWait, 60));
    game.AdvanceFrames(2);
    ASSERT_EQ(CountSlot(slot), 1);
    EXPECT_FALSE(game.LogContains("save error"));
    const std::string page = Story()->CurrentTextBox()->body.text;
    ASSERT_NE(page.find("知ってた"), std::string::npos) << page;

    // The story moves on; the quick save comes back.
    ASSERT_TRUE(NextStoryPage(game));
    ASSERT_TRUE(IO::SaveManager::GetInstance()->Load(*Story(), slot));
    ASSERT_TRUE(AdvanceUntilStoryState(game, Scenario::StateTextWait, 600));
    const std::string restored = Story()->CurrentTextBox()->body.text;
    EXPECT_NE(restored.find("知ってた"), std::string::npos) << "the saved page's text: " << restored;
    EXPECT_EQ(restored.find("窓の外"), std::string::npos) << "not the page before's: " << restored;
    std::vector<Objects::Object*> right;
    Story()->objectManager.GetLayerObjects(6, right);  // 立ち絵右
    bool akari = false;
    for (Objects::Object* object : right) {
        const auto* character = dynamic_cast<Objects::Character*>(object);
        akari = akari || (character != nullptr && character->name == "kaede");
    }
    EXPECT_TRUE(akari) << "over the saved page's stage: 灯 on the right";
}

}  // namespace
