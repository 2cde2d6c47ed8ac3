// The flow and variable commands on fixture scripts: conditions with and without else and end
// tags, the left-to-right combination of comparisons, jumps to blocks and files, variable
// arithmetic, random values, waits, the end of the story and the save prompt.

#include "StoryStage.h"

namespace {

using namespace StoryTesting;
using Scenario::StatePlaying;

class FlowCommandsTest : public StoryStage {
protected:
    // The text of every page the script shows, clicking through each, until it ends.
    std::vector<std::string> Pages(const std::string& name, const std::string& text)
    {
        Script(name, text);
        conductor->Start(name);
        std::vector<std::string> pages;
        for (int page = 0; page < 10; ++page) {
            if (!RunUntil(Scenario::StateTextWait, 30)) break;
            pages.push_back(Dialogue().body.text);
            Advance();
        }
        return pages;
    }
    // Starts the script and runs frames while it plays, at most `limit`; how many ran.
    int FramesWhilePlaying(const std::string& name, const std::string& text, int limit)
    {
        Script(name, text);
        conductor->Start(name);
        int frames = 0;
        for (; conductor->stateId == StatePlaying && frames < limit; ++frames) Frame();
        return frames;
    }
};

TEST_F(FlowCommandsTest, ConditionsTakeTheirBranchWithOrWithoutElseAndEnd)
{
    struct Case {
        const char* script;
        int x;
        std::vector<std::string> pages;
    };
    const char* full = "<if condition=\"x==1\">\nT\n<pb>\n<else>\nF\n<pb>\n</if>\nE\n<pb>\n";
    const Case cases[] = {
        {full, 1, {"T<br>", "E<br>"}},
        {full, 0, {"F<br>", "E<br>"}},
        {"<if condition=\"x==1\">\nT\n<pb>\n</if>\nE\n<pb>\n", 0, {"E<br>"}},            // no else
        {"<if condition=\"x==1\">\nT\n<pb>\n<else>\nF\n<pb>\nE\n<pb>\n", 0, {"F<br>", "E<br>"}},  // no end
        {"<if condition=\"x==1\">\nT\n<pb>\nF\n<pb>\nE\n<pb>\n", 0, {"T<br>", "F<br>", "E<br>"}},  // neither
        // Malformed: the true branch runs and the flag keeps its value (0 after the start), so the
        // else does not skip the false branch.
        {"<if condition=\"x\">\nT\n<pb>\n<else>\nF\n<pb>\n</if>\nE\n<pb>\n", 0, {"T<br>", "F<br>", "E<br>"}},
    };
    variables->Add("x", 0);
    int n = 0;
    for (const Case& c : cases) {
        variables->Set("x", c.x);
        EXPECT_EQ(Pages("if" + std::to_string(n++), c.script), c.pages) << c.script << " x=" << c.x;
    }
}

TEST_F(FlowCommandsTest, IfFlagIsSetByTheConditionKeptByAMalformedOneAndClearedByTheEnd)
{
    variables->Add("x", 1);
    Scenario::IfCommand ifTag;
    Scenario::EndIfCommand endIf;
    Run(ifTag, "if", {{"condition", "x==1"}});
    EXPECT_TRUE(conductor->ifFlag);
    EXPECT_EQ(play->ifflags, 1);
    Run(ifTag, "if", {{"condition", "x=1"}});
    EXPECT_TRUE(conductor->ifFlag) << "a malformed condition changes nothing";
    Run(endIf, "/if");
    EXPECT_FALSE(conductor->ifFlag);
    EXPECT_EQ(play->ifflags, 0);

    Scenario::ElseCommand elseTag;
    Script("noend", "<else>\nA\n");
    conductor->currentScript = "noend";
    conductor->ifFlag = true;
    Run(elseTag, "else");
    EXPECT_TRUE(Logged("</if> is not found.\n"));
}

TEST_F(FlowCommandsTest, ComparisonsCombineStrictlyFromLeftToRight)
{
    variables->Add("a", 1);
    variables->Add("b", 0);
    variables->Add("c", 0);
    system->Add("flagS", 5);
    const std::pair<const char*, std::optional<bool>> cases[] = {
        {"a==1|b==1&c==1", false},  // (true or false) and false
        {"&a==1", true},            // a leading separator is ignored
        {"a==1|", true},            // so is a trailing one
        {"a==0||a==1", true},       // in a run the first separator decides
        {"zz==0", true},            // an unknown variable compares 0
        {"a==b", false},            // a right side naming a variable compares its value
        {"b==c", true},
        {"flagS>=5&a==1", true},    // system variables too
        {"a>=1&x", std::nullopt},   // one malformed comparison spoils the condition
    };
    for (const auto& [condition, expected] : cases) EXPECT_EQ(Scenario::EvaluateCondition(condition), expected) << condition;
}

TEST_F(FlowCommandsTest, ValueAndRandomChangeTheirVariable)
{
    struct Case {
        const char* value;
        int expected;
    };
    const Case cases[] = {{"5", 5}, {"+2", 12}, {"-3", 7}, {"1+2", 12}, {"+-3", 10}, {"+x", 10}, {"3a", 10}};
    Scenario::ValueCommand value;
    variables->Add("v", 10);
    for (const Case& c : cases) {
        variables->Set("v", 10);
        Run(value, "value", {{"name", "v"}, {"value", c.value}});
        EXPECT_EQ(variables->GetValue("v"), c.expected) << c.value;
    }
    EXPECT_TRUE(Logged("<value>: 符号に誤りがあります。(v)"));
    Run(value, "value", {{"name", "nothing"}, {"value", "1"}});
    EXPECT_TRUE(Logged("<value>：変数が見つかりません。(nothing)"));
    system->Add("sys", 1);
    Run(value, "value", {{"name", "sys"}, {"value", "+4"}});
    EXPECT_EQ(system->GetValue("sys"), 5) << "a system variable is stored in its own store";
    variables->Set("v", 2147483647);
    Run(value, "value", {{"name", "v"}, {"value", "+1"}});
    EXPECT_EQ(variables->GetValue("v"), -2147483647 - 1) << "32-bit arithmetic wraps";
    // A number of any length is read by a loop of its own: no recursion that a long one overflows.
    variables->Set("v", 10);
    Run(value, "value", {{"name", "v"}, {"value", "+" + std::string(50000, '0') + "7"}});
    EXPECT_EQ(variables->GetValue("v"), 17);

    Scenario::RandomCommand random;
    variables->Add("r", 99);
    Run(random, "random", {{"value", "r"}, {"upper", "1"}});
    EXPECT_EQ(variables->GetValue("r"), 0);
    variables->Set("r", 99);
    Run(random, "random", {{"value", "r"}, {"upper", "0"}});
    EXPECT_EQ(variables->GetValue("r"), 0);
    EXPECT_TRUE(Logged("<random>：upperは1以上を指定してください。(0)"));
    Utility::srand(12345);
    for (int i = 0; i < 50; ++i) {
        Run(random, "random", {{"value", "r"}, {"upper", "100000"}});
        EXPECT_LE(variables->GetValue("r"), 32767);
        Run(random, "random", {{"value", "r"}, {"upper", "6"}});
        EXPECT_GE(variables->GetValue("r"), 0);
        EXPECT_LT(variables->GetValue("r"), 6);
    }
    Run(random, "random", {{"upper", "6"}});
    EXPECT_TRUE(Logged("<random>: valueの指定が必要です"));
}

TEST_F(FlowCommandsTest, WaitsByTheirAttributes)
{
    struct Case {
        std::vector<std::pair<std::string, std::string>> attributes;
        int result;
        int length;
    };
    const Case cases[] = {{{}, Scenario::StatePlaying, 0},
                          {{{"time", "500"}}, Scenario::StateTimeWait, 500},
                          {{{"key", "true"}, {"time", "3000"}}, Scenario::StateKeyWait, 3000},
                          {{{"key", "yes"}, {"time", "200"}}, Scenario::StateTimeWait, 200},
                          {{{"key", "yes"}}, Scenario::StateTimeWait, 0}};
    Scenario::WaitCommand wait;
    for (const Case& c : cases) {
        EXPECT_EQ(Run(wait, "wait", c.attributes), c.result);
        EXPECT_EQ(conductor->waitLength, c.length);
        EXPECT_EQ(conductor->waitStart, now);
    }
    conductor->insideSelectItem = true;
    EXPECT_EQ(Run(wait, "wait", {{"time", "500"}}), StatePlaying);
    conductor->insideSelectItem = false;
    conductor->readingMode = Scenario::ReadJump;
    EXPECT_EQ(Run(wait, "wait", {{"key", "true"}}), StatePlaying);
}

TEST_F(FlowCommandsTest, JumpsLandAfterTheirBlockInThisScriptOrAnother)
{
    Script("other", "X\n<block name=\"far\">\nO\n<pb>\n");
    EXPECT_EQ(Pages("jumps", "<jump block=\"b2\">\nskipped\n<pb>\n<block name=\"b2\">\nB\n<pb>\n"
                             "<jump file=\"other\" block=\"far\">\n"),
              (std::vector<std::string>{"B<br>", "O<br>"}));
    EXPECT_EQ(play->scriptfile, "other");
    EXPECT_EQ(play->scriptline, 2) << "a save resumes after the block line";
    EXPECT_EQ(screen.returns, 1) << "the end of the other script ends the story";

    // A block that is not there: the story meets the end of the script.
    screen.returns = 0;
    EXPECT_TRUE(Pages("missing", "<jump block=\"nowhere\">\nA\n<pb>\n").empty());
    EXPECT_EQ(screen.returns, 1);
    EXPECT_EQ(conductor->stateId, Scenario::StateNone);
}

TEST_F(FlowCommandsTest, EndEndingAndSavePromptHandOver)
{
    Scenario::ScenarioEndCommand end;
    Scenario::EndingCommand ending;
    Scenario::AskSaveCommand askSave;
    Scenario::TestScriptCommand testTag;
    EXPECT_EQ(Run(end, "scenarioend"), Scenario::StateNone);
    EXPECT_EQ(screen.returns, 1);
    EXPECT_EQ(Run(testTag, "test"), Scenario::StateNone);

    sounds->Load("bgm_a", Audio::SoundTypeBgm);
    sounds->Play("bgm_a", 1);
    EXPECT_EQ(Run(ending, "ending"), Scenario::StateSceneWait);
    EXPECT_EQ(sounds->FadeEntryCount(), 1u);

    Objects::TextBox& dialogue = Dialogue();
    dialogue.SetOpenState(Objects::TextBoxOpen);
    EXPECT_EQ(Run(askSave, "asksave", {}, 20), Scenario::StateSceneWait);
    EXPECT_EQ(play->scriptline, 21) << "a save at the prompt resumes after it";
    EXPECT_EQ(screen.jumpEnds, 0);
    EXPECT_EQ(dialogue.openState, Objects::TextBoxOpen);
    conductor->readingMode = Scenario::ReadJump;
    Run(askSave, "asksave", {}, 30);
    EXPECT_EQ(screen.jumpEnds, 1);
    EXPECT_EQ(conductor->readingMode, Scenario::ReadNormal);
    EXPECT_EQ(dialogue.openState, Objects::TextBoxClosed) << "the window is hidden at once";
    EXPECT_EQ(play->scriptline, 31);
}

// Scripts that loop or jump on without anything that waits, on the real commands: each frame
// makes a bounded number of jumps back and ends, the page keeps what the screen shows, and a
// long run of false conditions, whose jumps only go forward, is no loop: it reaches its page at
// once, without a log line.
TEST_F(FlowCommandsTest, LoopsWithoutAWaitLeaveEveryFrameAndKeepThePageBounded)
{
    variables->Add("n", 0);
    const struct {
        const char* name;
        std::string text;
    } loops[] = {
        {"loop", "<block name=\"a\">\nあ\n<jump block=\"a\">\n"},
        {"self", "い\n<jump file=\"self\">\n"},
        {"ping", "う\n<jump file=\"pong\">\n"},
        {"count", "<block name=\"top\">\n<value name=\"n\" value=\"+1\">\nえ\n<if condition=\"n>0\">\n<jump "
                  "block=\"top\">\n</if>\n"},
    };
    Script("pong", "<jump file=\"ping\">\n");
    for (const auto& loop : loops) {
        SCOPED_TRACE(loop.name);
        Script(loop.name, loop.text);
        conductor->Start(loop.name);
        const std::uint64_t first = conductor->JumpCount();
        // Enough frames for the loop to be told: it holds the story back frame after frame.
        constexpr int Frames = Scenario::RunawayFrames + 5;
        for (int frame = 0; frame < Frames; ++frame) {
            const std::uint64_t before = conductor->JumpCount();
            Frame();
            ASSERT_LE(conductor->JumpCount() - before, static_cast<std::uint64_t>(Scenario::MaxJumpsPerFrame));
        }
        EXPECT_GE(conductor->JumpCount() - first, std::uint64_t{Frames} * Scenario::MaxJumpsPerFrame / 2)
            << "the loop goes on";
        EXPECT_EQ(conductor->stateId, StatePlaying);
        const Objects::DecorativeText& body = Dialogue().body;
        EXPECT_LT(body.letters.size(), 200u);
        EXPECT_LT(body.text.size(), 4000u);
        for (const auto& letter : body.letters) EXPECT_LT(letter->y, graphics->GetGameHeight());
    }
    EXPECT_EQ(LogCount("script jumps 100 times in a frame without waiting, 60 frames in a row; the story goes on in the next "
                       "frame"), 4);
    EXPECT_TRUE(Logged("script jumps 100 times in a frame without waiting, 60 frames in a row; the story goes on in "
                       "the next frame [loop:3]"));

    variables->Set("n", 0);
    // False conditions, and true ones whose else jumps past the false branch.
    for (const char* block : {"<if condition=\"n==-1\">\nX\n</if>\n",
                              "<if condition=\"n==0\">\n<value name=\"n\" value=\"+0\">\n<else>\nY\n</if>\n"}) {
        SCOPED_TRACE(block);
        std::string ifs;
        for (int i = 0; i < 2000; ++i) ifs += block;
        const int frames = FramesWhilePlaying("ifs", ifs + "end\n<pb>\n", 100);
        EXPECT_EQ(conductor->stateId, Scenario::StateTextWait);
        EXPECT_EQ(Dialogue().body.text, "end<br>");
        EXPECT_LE(frames, 2) << "2,000 forward jumps are no loop";
        Advance();
    }
    EXPECT_EQ(LogCount("script jumps 100 times in a frame without waiting, 60 frames in a row; the story goes on in the next "
                       "frame"), 4);
}

}  // namespace

namespace {

// Faults of a script's conditions and values: each is one log line naming its place; a
// condition that cannot be read still runs both branches.
TEST_F(FlowCommandsTest, ConditionsAndValuesThatCannotBeReadAreLoggedWithTheirPlace)
{
    variables->Add("x", 0);
    const struct {
        std::string script;
        std::vector<std::string> pages;
        std::string logged;
    } cases[] = {
        {"<if condition=\"ルート\">\nT\n<pb>\n<else>\nF\n<pb>\n</if>\n", {"T<br>", "F<br>"},
         "<if>：condition cannot be read; both branches run(ルート) [c0:1]"},
        {"\n<if condition=\"==1\">\nT\n<pb>\n<else>\nF\n<pb>\n</if>\n", {"T<br>", "F<br>"},
         "<if>：condition cannot be read; both branches run(==1) [c1:2]"},
        {"<if condition=\"1<2<3\">\nT\n<pb>\n<else>\nF\n<pb>\n</if>\n", {"T<br>", "F<br>"},
         "<if>：condition cannot be read; both branches run(1<2<3) [c2:1]"},
        {"<if condition=\"x==1\">\nT\n<pb>\nF\n<pb>\n", {"T<br>", "F<br>"}, "<if>：</if> is not found. [c3:1]"},
        {"<value name=\"x\" value=\"--1\">\nA\n<pb>\n", {"A<br>"}, "<value>：value is not a number(x, --1) [c4:1]"},
        {"<value name=\"x\" value=\"1e9\">\nA\n<pb>\n", {"A<br>"}, "<value>：value is not a number(x, 1e9) [c5:1]"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = "c" + std::to_string(n++);
        SCOPED_TRACE(name);
        EXPECT_EQ(Pages(name, c.script), c.pages);
        EXPECT_EQ(LogCount(c.logged), 1);
        EXPECT_EQ(variables->GetValue("x"), 0);
    }
}

}  // namespace

namespace {

// A loop at the end of a long script: each jump goes on from the offset the block search
// noted, so a frame reads a few lines per jump, not the whole script before the loop.
TEST_F(FlowCommandsTest, AJumpLoopAtTheEndOfALongScriptReadsLittleAFrame)
{
    variables->Add("n", 0);
    std::string text = "<jump block=\"loop\">\n";
    for (int i = 0; i < 50000; ++i) text += "ab\n";
    Script("long", text + "<block name=\"loop\">\n<value name=\"n\" value=\"+1\">\n<jump block=\"loop\">\n");
    conductor->Start("long");
    Frame();
    for (int frame = 0; frame < 10; ++frame) {
        const std::uint64_t before = conductor->reader.BytesRead();
        const int n = variables->GetValue("n");
        Frame();
        EXPECT_EQ(variables->GetValue("n") - n, Scenario::MaxJumpsPerFrame);
        EXPECT_LT(conductor->reader.BytesRead() - before, 64u * Scenario::MaxJumpsPerFrame);
    }
    EXPECT_EQ(conductor->stateId, StatePlaying);
}

// A long straight script without a loop: 50,000 counted values and 20,000 false conditions
// before a page. Each condition is false only when every value before it has run, and its branch
// would show on the page: the frames' bounds split the run over frames without losing, repeating
// or reordering an element, and the page comes.
TEST_F(FlowCommandsTest, ALongStraightScriptRunsEveryElementInOrderAndReachesItsPage)
{
    variables->Add("n", 0);
    std::string text;
    int values = 0;
    for (int i = 0; i < 20000; ++i) {
        for (int k = i % 2 == 0 ? 3 : 2; k > 0; --k, ++values) text += "<value name=\"n\" value=\"+1\">\n";
        text += "<if condition=\"n<" + std::to_string(values) + "\">\nX\n</if>\n";
    }
    ASSERT_EQ(values, 50000);
    const int frames = FramesWhilePlaying("straight", text + "end\n<pb>\n", 200);
    EXPECT_EQ(conductor->stateId, Scenario::StateTextWait);
    EXPECT_EQ(Dialogue().body.text, "end<br>") << "no condition was true";
    EXPECT_EQ(variables->GetValue("n"), 50000);
    EXPECT_GE(frames, 2) << "the run is split over frames";
    EXPECT_LE(frames, 20);
}

}  // namespace
