// Choices: the select block collects its cases, the choice state shows them, takes the player's
// pick by keys and goes on at its block, with the reading-mode buttons off while it is shown; a
// choice with no box to show ends at once; select items end jump mode.

#include "StoryStage.h"

namespace {

using namespace StoryTesting;
using Scenario::StatePlaying;
using Scenario::StateSelect;

constexpr int KeyDown = 208;
constexpr int KeyUp = 200;
constexpr int KeyEnter = 28;

constexpr const char* ChoiceScript = "＠A\n"                           // 0
                                     "どっち？\n"                       // 1
                                     "<select>\n"                       // 2
                                     "<case value=\"左\" block=\"L\">\n"  // 3
                                     "<case value=\"右\" block=\"R\">\n"  // 4
                                     "<case value=\"中\">\n"              // 5: no block, dropped
                                     "</select>\n"                      // 6
                                     "<block name=\"L\">\n"             // 7
                                     "左だ\n"                           // 8
                                     "<pb>\n"                           // 9
                                     "<block name=\"R\">\n"             // 10
                                     "右だ\n"                           // 11
                                     "<pb>\n";                          // 12

class ChoiceTest : public StoryStage {
protected:
    Scenario::SelectState& State() { return *static_cast<Scenario::SelectState*>(conductor->State(StateSelect)); }
    int Enabled(const char* button) { return Dialogue().FindButton(button)->enabled; }
};

TEST_F(ChoiceTest, PickedByKeysTheStoryGoesOnAtTheChoicesBlock)
{
    WriteChoiceLayouts(2);
    preference->jumpmode = 0;
    Play("choice", ChoiceScript, StateSelect);
    EXPECT_EQ(Dialogue().body.text, "どっち？<br>") << "the question stays on screen";
    ASSERT_EQ(State().List().boxes.size(), 2u);
    EXPECT_EQ(State().List().boxes[1]->choiceText, "右");
    EXPECT_EQ(play->selectflag, 1);
    Frame();
    for (const char* button : {"tbU_AUTO", "tbU_SKIP", "tbU_JUMP"}) EXPECT_EQ(Enabled(button), 0) << button;
    // The mode buttons cannot come back while the list is shown.
    Dialogue().SetButtonsEnabled(1);
    Frame();
    EXPECT_EQ(Enabled("tbU_AUTO"), 0);

    for (int i = 0; i < 40 && State().List().selectState != 1; ++i) Frame();
    ASSERT_EQ(State().List().selectState, 1);
    // The wheel and the right button do nothing; keys move and decide.
    conductor->OnWheel(-120);
    Input::Point point{0, 0};
    conductor->OnRightButtonDown(point);
    conductor->OnKeyDown(KeyDown);
    conductor->OnKeyDown(KeyDown);  // wraps to the first
    conductor->OnKeyDown(KeyUp);    // wraps to the last
    EXPECT_EQ(State().List().cursor, 1);
    conductor->OnKeyDown(KeyEnter);
    ASSERT_TRUE(RunUntil(Scenario::StateTextWait, 60));
    EXPECT_EQ(Dialogue().body.text, "どっち？<br>右だ<br>") << "the answer follows the question on its page";
    EXPECT_EQ(play->scriptfile, "choice");
    EXPECT_EQ(play->scriptline, 11) << "a save right after the choice resumes at its block";
    EXPECT_EQ(play->selectflag, 0);
    EXPECT_TRUE(screen.caseItems.empty());
    EXPECT_EQ(Enabled("tbU_AUTO"), 1);
    EXPECT_EQ(Enabled("tbU_SKIP"), 1);
    EXPECT_EQ(Enabled("tbU_JUMP"), 0) << "the jump button follows the player's option";
}

TEST_F(ChoiceTest, AChoiceWithNoBoxToShowEndsAtOnceAndTheStoryGoesOn)
{
    // No list layout for two choices.
    Script("nobox", ChoiceScript);
    conductor->Start("nobox");
    ASSERT_TRUE(RunUntil(StateSelect, 20));
    ASSERT_TRUE(RunUntil(Scenario::StateTextWait, 5));
    EXPECT_EQ(Dialogue().body.text, "どっち？<br>左だ<br>") << "the script goes on after the select block";
    EXPECT_EQ(play->selectflag, 0);
    EXPECT_TRUE(screen.caseItems.empty());
    EXPECT_TRUE(Logged("choice list has no box to show(2 choices); the story goes on [nobox:4]"))
        << "named by the first choice's place";
}

// A choice whose block is missing: logged as a jump to a missing block is, with the choice's
// place, and the story meets the end of its script.
TEST_F(ChoiceTest, AChoiceOfAMissingBlockIsLoggedWithItsPlace)
{
    WriteChoiceLayouts(2);
    std::string script = ChoiceScript;
    script.replace(script.find("block=\"R\""), 9, "block=\"Z\"");
    Play("missing", script, StateSelect);
    for (int i = 0; i < 40 && State().List().selectState != 1; ++i) Frame();
    ASSERT_EQ(State().List().selectState, 1);
    conductor->OnKeyDown(KeyUp);  // wraps to the last
    conductor->OnKeyDown(KeyEnter);
    for (int i = 0; i < 40 && conductor->stateId != Scenario::StateNone; ++i) Frame();
    EXPECT_TRUE(Logged("<case>：blockが見つかりません。(missing:Z) [missing:5]"));
}

TEST_F(ChoiceTest, SelectBlockCollectsUsableCasesAndStopsTheModesAsAsked)
{
    Scenario::SelectCommand select;
    Scenario::CaseCommand caseTag;
    Scenario::SelectEndCommand selectEnd;
    Run(caseTag, "case", {{"value", "前"}, {"block", "P"}});
    EXPECT_EQ(screen.caseItems.size(), 1u) << "a case before any select is collected";
    Run(select, "select");
    EXPECT_TRUE(screen.caseItems.empty()) << "a new select drops what was left";
    EXPECT_EQ(Run(selectEnd, "/select"), StatePlaying) << "no usable case: no choice";
    Run(caseTag, "case", {{"value", "左"}});
    Run(caseTag, "case", {{"block", "L"}});
    EXPECT_TRUE(screen.caseItems.empty());
    Run(caseTag, "case", {{"value", "左"}, {"block", "L"}});
    EXPECT_EQ(Run(selectEnd, "/select"), StateSelect);

    struct Case {
        int mode;
        int selectstop;
        int modeAfter;
        int jumpEnds;
    };
    const Case cases[] = {{Scenario::ReadSkipAll, 0, Scenario::ReadSkipAll, 0},
                          {Scenario::ReadSkipAll, 1, Scenario::ReadNormal, 0},
                          {Scenario::ReadAuto, 1, Scenario::ReadNormal, 0},
                          {Scenario::ReadJump, 0, Scenario::ReadNormal, 1}};
    for (const Case& c : cases) {
        screen.jumpEnds = 0;
        conductor->readingMode = c.mode;
        preference->selectstop = c.selectstop;
        Run(select, "select");
        EXPECT_EQ(conductor->readingMode, c.modeAfter) << c.mode << " stop " << c.selectstop;
        EXPECT_EQ(screen.jumpEnds, c.jumpEnds) << c.mode << " stop " << c.selectstop;
    }
}

// A case outside a select is kept for the next one; a script that loops over one without a wait
// collects no more than one select offers, logged once until a choice is collected again.
TEST_F(ChoiceTest, StrayCasesInALoopStopAtTheLimit)
{
    Scenario::CaseCommand caseTag;
    Scenario::SelectEndCommand selectEnd;
    const std::string refused = "<case> not collected: " + std::to_string(Scenario::MaxCaseItems) +
                                " choices wait for a select already(はい)";
    for (int i = 0; i < 1000; ++i) Run(caseTag, "case", {{"value", "はい"}, {"block", "loop"}});
    EXPECT_EQ(screen.caseItems.size(), Scenario::MaxCaseItems);
    EXPECT_EQ(LogCount(refused), 1);
    EXPECT_EQ(Run(selectEnd, "/select"), StateSelect) << "the kept cases are still offered";

    screen.caseItems.clear();
    for (std::size_t i = 0; i <= Scenario::MaxCaseItems; ++i) Run(caseTag, "case", {{"value", "はい"}, {"block", "L"}});
    EXPECT_EQ(screen.caseItems.size(), Scenario::MaxCaseItems);
    EXPECT_EQ(LogCount(refused), 2) << "a new overflow is logged again";
}

TEST_F(ChoiceTest, SelectItemMarksTheStretchAJumpRunsTo)
{
    Scenario::SelectItemCommand item;
    Scenario::SelectItemEndCommand itemEnd;
    Dialogue().SetOpenState(Objects::TextBoxOpen);
    Dialogue().scriptHidden = 1;
    conductor->readingMode = Scenario::ReadJump;
    Run(item, "selectitem");
    EXPECT_TRUE(conductor->insideSelectItem);
    Run(itemEnd, "/selectitem");
    EXPECT_FALSE(conductor->insideSelectItem);
    EXPECT_EQ(screen.jumpEnds, 1);
    EXPECT_EQ(conductor->readingMode, Scenario::ReadNormal);
    EXPECT_EQ(play->selectflag, 1);
    EXPECT_EQ(Enabled("tbU_JUMP"), 0);
    EXPECT_EQ(Dialogue().scriptHidden, 0) << "the player may hide and show the window again";
}

}  // namespace
