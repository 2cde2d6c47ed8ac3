#include <gtest/gtest.h>

#include <algorithm>

#include "support/LogLines.h"
#include "support/SchemaDatabase.h"
#include "ScriptFolder.h"
#include "StoryFakes.h"
#include "scenario/AlreadyReadTextManager.h"
#include "scenario/HistoryManager.h"
#include "scenario/ScenarioConductor.h"
#include "variable/Preference.h"

namespace {

using Scenario::ReadAuto;
using Scenario::ReadJump;
using Scenario::ReadNormal;
using Scenario::ReadSkipAll;
using Scenario::ReadSkipRead;

// Three pages, a wait and the end.
constexpr const char* Story = "＠A\n"           // 0
                              "ab\n"            // 1
                              "<pb>\n"          // 2
                              "＠B\n"           // 3
                              "cd\n"            // 4
                              "<pb>\n"          // 5
                              "＠C\n"           // 6
                              "ef\n"            // 7
                              "<pb>";           // 8, no line break

class ConductorTest : public ::testing::Test {
protected:
    ConductorTest()
    {
        scene_.conductor = &conductor_;
        folder_.Script("story", Story);
        marks_.SetMarkers("");
    }
    ~ConductorTest() override { conductor_.Stop(); }

    Input::Point point_;
    void Click()
    {
        conductor_.OnLeftButtonDown(point_);
        conductor_.OnLeftButtonUp(point_);
    }
    // Frames until the state is `id` (at most `limit`).
    int FramesUntil(int id, int limit = 50)
    {
        for (int frame = 1; frame <= limit; ++frame) {
            conductor_.Update();
            if (conductor_.stateId == id) return frame;
        }
        return -1;
    }

    TestSupport::ScriptFolder folder_;
    TestSupport::TestClock clock_;
    TestSupport::LogCapture log_;
    Variable::Preference preference_;
    Scenario::AlreadyReadTextManager marks_;
    Scenario::HistoryManager history_;
    TestSupport::FakeCommands commands_;
    TestSupport::FakeScene scene_;
    Scenario::ScenarioConductor conductor_{&scene_};
    TestSupport::FakeWindow& window_ = scene_.window;
};

TEST_F(ConductorTest, PlaysPageByPageInNormalMode)
{
    conductor_.Start("story");
    EXPECT_EQ(conductor_.stateId, Scenario::StatePlaying);
    EXPECT_EQ(folder_.play.scriptfile, "story");
    conductor_.Update();
    ASSERT_EQ(conductor_.stateId, Scenario::StateTextWait);
    EXPECT_EQ(window_.text, "ab<br>");
    EXPECT_EQ(window_.file, "story");
    EXPECT_EQ(window_.line, 0);
    for (int i = 0; i < 3; ++i) conductor_.Update();
    EXPECT_EQ(conductor_.stateId, Scenario::StateTextWait) << "the page waits for the reader";

    Click();
    conductor_.Update();
    EXPECT_TRUE(window_.shown) << "the first click shows the rest";
    EXPECT_EQ(conductor_.stateId, Scenario::StateTextWait);
    EXPECT_FALSE(marks_.IsRead("story", 0));
    Click();
    conductor_.Update();
    EXPECT_EQ(conductor_.stateId, Scenario::StatePlaying);
    EXPECT_TRUE(marks_.IsRead("story", 0)) << "the second click marks the page read";
    conductor_.Update();
    EXPECT_EQ(window_.text, "cd<br>") << "the next page starts on a cleared window";
    EXPECT_EQ(window_.line, 3);

    for (int page = 0; page < 2; ++page) {
        window_.shown = true;
        Click();
        conductor_.Update();
        conductor_.Update();
    }
    EXPECT_EQ(conductor_.stateId, Scenario::StateNone) << "scenarioend ends the story";
    EXPECT_FALSE(conductor_.HasWorker()) << "no worker once the script is read";
    conductor_.executor.AddWaitingCommand(std::make_unique<Scenario::Element>("se", 0), 0);
    conductor_.Update();
    Click();
    EXPECT_TRUE(commands_.runs.empty()) << "an ended story runs no delayed command";
    EXPECT_EQ(window_.ups, 4);
}

TEST_F(ConductorTest, EveryModePlaysTheStoryToItsEnd)
{
    const struct {
        int mode;
        int frames;  // frames from the start to the end of the story, nothing clicked
    } cases[] = {{ReadSkipAll, 7}, {ReadJump, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        conductor_.readingMode = c.mode;
        conductor_.Start("story");
        EXPECT_EQ(FramesUntil(Scenario::StateNone), c.frames);
        EXPECT_EQ(conductor_.readingMode, c.mode);
    }
    EXPECT_EQ(window_.text, "") << "jump mode shows no text";
    // Auto: each page goes on once its letters are shown and 400 ms a letter have passed.
    conductor_.readingMode = ReadAuto;
    conductor_.Start("story");
    for (int page = 0; page < 3; ++page) {
        ASSERT_EQ(FramesUntil(Scenario::StateTextWait), 1);
        window_.shown = true;
        clock_.Advance(799);
        conductor_.Update();
        EXPECT_EQ(conductor_.stateId, Scenario::StateTextWait);
        clock_.Advance(1);
        conductor_.Update();
        EXPECT_EQ(conductor_.stateId, Scenario::StatePlaying);
    }
    EXPECT_EQ(FramesUntil(Scenario::StateNone), 1);

    // Skip read: read pages pass in a frame each, the first unread page stops the skipping.
    marks_.Clear();
    conductor_.readingMode = ReadSkipRead;
    conductor_.Start("story");
    marks_.MarkRead("story", 0);
    marks_.MarkRead("story", 3);
    EXPECT_EQ(FramesUntil(Scenario::StatePlaying), 2);
    EXPECT_EQ(FramesUntil(Scenario::StatePlaying), 2);
    EXPECT_EQ(FramesUntil(Scenario::StateTextWait), 1);
    conductor_.Update();
    EXPECT_EQ(conductor_.readingMode, ReadNormal) << "an unread page ends skipping";
    EXPECT_EQ(conductor_.stateId, Scenario::StateTextWait);
}

TEST_F(ConductorTest, AutoReadingTimeCountsFromThePageCommand)
{
    const struct {
        int speed;
        bool voice;
        std::uint32_t voiceEndsAt;  // after the page command
        std::uint32_t shownAt;
        std::uint32_t advancesAt;
    } cases[] = {
        {1, false, 0, 100, 8000},  {1, false, 0, 9000, 9000}, {1, true, 3000, 100, 3000},
        {1, true, 1000, 100, 2000}, {0, true, 700, 100, 700},   {2, false, 0, 0, 12000},
        {2, true, 500, 0, 8000},
    };
    folder_.Script("page", "＠A\nabcdefghijklmnopqrst\n<pb>\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.speed) + (c.voice ? " voice " : " text ") + std::to_string(c.voiceEndsAt));
        preference_.automodespeed = c.speed;
        conductor_.readingMode = ReadAuto;
        conductor_.Start("page");
        conductor_.Update();
        ASSERT_EQ(conductor_.stateId, Scenario::StateTextWait);
        window_.voice = c.voice ? "v1" : "";
        window_.voiceEnded = !c.voice;
        const std::uint32_t pageAt = clock_.now;
        std::uint32_t advanced = 0;
        for (std::uint32_t t = 0; t <= 15000 && advanced == 0; t += 50) {
            clock_.now = pageAt + t;
            if (t >= c.shownAt) window_.shown = true;
            if (c.voice && t >= c.voiceEndsAt) {
                window_.voiceEnded = true;
                conductor_.waitTimeStamp = clock_.now;  // the window stamps its voice end
            }
            conductor_.Update();
            if (conductor_.stateId == Scenario::StatePlaying) advanced = t;
        }
        EXPECT_EQ(advanced, c.advancesAt);
    }
}

TEST_F(ConductorTest, WaitStates)
{
    folder_.Script("waits", "<wait time=\"500\">\n<wait key=\"true\" time=\"3000\">\n<wait key=\"true\">\n"
                            "<textbox result=\"6\">\n<effect result=\"7\">\n<movie result=\"8\">\n");
    conductor_.Start("waits");
    conductor_.Update();
    ASSERT_EQ(conductor_.stateId, Scenario::StateTimeWait);
    Click();
    clock_.Advance(500);
    conductor_.Update();
    EXPECT_EQ(conductor_.stateId, Scenario::StateTimeWait) << "clicks do not shorten a time wait";
    clock_.Advance(1);
    conductor_.Update();
    EXPECT_EQ(conductor_.stateId, Scenario::StatePlaying);

    // Key wait with a time-out: a click while letters appear only shows them.
    conductor_.Update();
    ASSERT_EQ(conductor_.stateId, Scenario::StateKeyWait);
    window_.shown = false;
    window_.voice = "v";
    Click();
    conductor_.Update();
    EXPECT_TRUE(window_.shown);
    EXPECT_EQ(conductor_.stateId, Scenario::StateKeyWait);
    clock_.Advance(3001);
    conductor_.Update();
    EXPECT_EQ(conductor_.stateId, Scenario::StatePlaying) << "the time-out ends it";
    EXPECT_EQ(window_.stops, (std::vector<std::string>{"remove:v"}));

    // Key wait without time-out: which inputs count as a click.
    conductor_.Update();
    ASSERT_EQ(conductor_.stateId, Scenario::StateKeyWait);
    conductor_.OnKeyDown(57);
    conductor_.OnWheel(0);
    scene_.pending = "tbU_AUTO";
    conductor_.OnKeyDown(Scenario::KeyNumpadEnter);
    conductor_.Update();
    EXPECT_EQ(conductor_.stateId, Scenario::StateKeyWait) << "a button's click keeps the wait";
    scene_.pending.clear();
    conductor_.Update();
    EXPECT_EQ(conductor_.stateId, Scenario::StatePlaying) << "and it ends once the button is handled";

    // The window opening holds the story until it is shown; a transition until it clears.
    window_.open = 1;
    conductor_.Update();
    ASSERT_EQ(conductor_.stateId, Scenario::StateTextBoxWait);
    conductor_.Update();
    EXPECT_EQ(conductor_.stateId, Scenario::StateTextBoxWait);
    window_.open = 3;
    conductor_.Update();
    EXPECT_EQ(conductor_.stateId, Scenario::StatePlaying);
    scene_.transition = true;
    conductor_.Update();
    ASSERT_EQ(conductor_.stateId, Scenario::StateEffectWait);
    conductor_.Update();
    EXPECT_EQ(conductor_.stateId, Scenario::StateEffectWait);
    scene_.transition = false;
    conductor_.Update();
    EXPECT_EQ(conductor_.stateId, Scenario::StatePlaying);

    // Another screen: with selectstop the modes end; leaving re-enables the jump button.
    conductor_.readingMode = ReadSkipAll;
    folder_.play.selectflag = 1;
    conductor_.Update();
    ASSERT_EQ(conductor_.stateId, Scenario::StateSceneWait);
    conductor_.Update();
    EXPECT_EQ(conductor_.readingMode, ReadNormal);
    EXPECT_EQ(window_.released, 1);
    EXPECT_EQ(window_.jumpEnabled, 1);
    EXPECT_EQ(folder_.play.selectflag, 0);
}

TEST_F(ConductorTest, SkipModesFinishWaitsAtOnce)
{
    folder_.Script("waits", "<wait time=\"500\">\n<wait key=\"true\">\n<textbox result=\"6\">\n");
    window_.open = 1;
    conductor_.readingMode = ReadSkipAll;
    conductor_.Start("waits");
    EXPECT_EQ(FramesUntil(Scenario::StateNone), 7);

    // A text-box wait in normal mode ends as soon as the window reports shown or hidden.
    Scenario::TextBoxWaitState wait(conductor_);
    for (int open : {1, 2, 0, 3}) {
        window_.open = open;
        EXPECT_EQ(wait.Update(scene_), open == 1 || open == 2 ? 6 : 1) << open;
    }
    EXPECT_EQ(wait.UpdateSkip(scene_), 1);
    scene_.hasWindow = false;
    window_.open = 1;
    EXPECT_EQ(wait.Update(scene_), 1);
    Scenario::TextWaitState text(conductor_);
    EXPECT_EQ(text.UpdateAuto(scene_), 5) << "the text wait keeps waiting for a window";
    EXPECT_EQ(text.UpdateSkip(scene_), 5);
}

TEST_F(ConductorTest, StateSwitchesCallLeaveThenEnterOnce)
{
    struct Recorder : Scenario::WindowInputState {
        Recorder(Scenario::ScenarioConductor& c, std::vector<std::string>& log, int id)
            : WindowInputState(c), log_(log), id_(id)
        {
        }
        void Enter(Scenario::IScenarioScene&) override { log_.push_back("enter" + std::to_string(id_)); }
        void Leave(Scenario::IScenarioScene&) override { log_.push_back("leave" + std::to_string(id_)); }
        int Update(Scenario::IScenarioScene&) override { return next; }
        int UpdateAuto(Scenario::IScenarioScene&) override { return next; }
        int UpdateSkip(Scenario::IScenarioScene&) override { return next; }
        std::vector<std::string>& log_;
        int id_;
        int next = 0;
    };
    std::vector<std::string> log;
    auto four = std::make_unique<Recorder>(conductor_, log, 4);
    auto nine = std::make_unique<Recorder>(conductor_, log, 9);
    Recorder* select = four.get();
    Recorder* touch = nine.get();
    conductor_.SetState(4, std::move(four));
    conductor_.SetState(9, std::move(nine));
    conductor_.Start("story");
    conductor_.stateId = 4;
    select->next = 4;
    conductor_.Update();
    EXPECT_TRUE(log.empty()) << "a state that returns its own id stays without Leave or Enter";
    select->next = 9;
    conductor_.Update();
    EXPECT_EQ(log, (std::vector<std::string>{"leave4", "enter9"}));
    touch->next = 0;
    conductor_.Update();
    conductor_.Update();
    EXPECT_EQ(log.back(), "leave9");
    EXPECT_EQ(conductor_.stateId, Scenario::StateNone);
}

TEST_F(ConductorTest, JumpsRunTheNewPositionInTheSameFrame)
{
    folder_.Script("jumps", "<jump block=\"b2\">\nskipped\n<block name=\"b2\">\nhere\n<pb>\n");
    folder_.Script("away", "<jump file=\"nofile\">\n");
    folder_.Script("past", "x\n");
    conductor_.Start("jumps");
    conductor_.Update();
    EXPECT_EQ(window_.text, "here<br>");
    EXPECT_EQ(conductor_.stateId, Scenario::StateTextWait);

    // A jump to a missing script ends the story: logged, back to the title, no worker after.
    conductor_.Start("away");
    conductor_.Update();
    EXPECT_EQ(conductor_.stateId, Scenario::StateNone);
    EXPECT_EQ(scene_.ended, 1);
    EXPECT_TRUE(log_.Contains("script file not found(nofile)"));
    for (int i = 0; i < 3; ++i) conductor_.Update();
    EXPECT_FALSE(conductor_.HasWorker());

    conductor_.Start("none");
    EXPECT_EQ(scene_.ended, 2);
    EXPECT_EQ(conductor_.stateId, Scenario::StateNone);
    EXPECT_FALSE(conductor_.HasWorker());

    // A stored line past the end of its script: logged, and the story meets its end.
    conductor_.JumpTo("past", 40);
    EXPECT_TRUE(log_.Contains("script line past its end(past:40)"));
    conductor_.Update();
    EXPECT_EQ(conductor_.stateId, Scenario::StateNone);
}

// Scripts that jump on without anything that waits: each frame makes a bounded number of jumps
// back and returns, and the story goes on where it stood; a loop that holds the story back
// RunawayFrames frames in a row is logged once, a shorter one not at all. A chain of forward
// jumps is no loop: it runs on in the same frame.
TEST_F(ConductorTest, JumpsWithoutWaitingYieldToTheNextFrame)
{
    folder_.Script("block", "<block name=\"a\">\nあ\n<jump block=\"a\">\n");
    folder_.Script("self", "あ\n<jump file=\"self\">\n");
    folder_.Script("ping", "<jump file=\"pong\">\n");
    folder_.Script("pong", "い\n<jump file=\"ping\">\n");
    std::string chain;
    for (int i = 0; i < 1000; ++i)
        chain += "<jump block=\"b" + std::to_string(i) + "\">\n<block name=\"b" + std::to_string(i) + "\">\n";
    folder_.Script("chain", chain + "end\n<pb>\n");
    // Jumps that hold the story back one frame short of the row, and just a whole row.
    constexpr int Short = Scenario::MaxJumpsPerFrame * (Scenario::RunawayFrames - 1);
    constexpr int Row = Scenario::MaxJumpsPerFrame * Scenario::RunawayFrames;
    const struct {
        const char* script;
        int jumps;       // jumps the script makes before the jump command lets it go on
        int frames;      // frames until the story waits or ends
        int finalState;
        int loopLines;   // lines that report a loop
    } cases[] = {
        {"block", Row, Scenario::RunawayFrames + 1, Scenario::StateNone, 1},
        {"self", Row, Scenario::RunawayFrames + 1, Scenario::StateNone, 1},
        {"ping", Row, Scenario::RunawayFrames + 1, Scenario::StateNone, 1},
        {"block", Short, Scenario::RunawayFrames, Scenario::StateNone, 0},
        {"chain", -1, 1, Scenario::StateTextWait, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const std::size_t firstLine = log_.Lines().size();
        commands_.jumpsLeft = c.jumps;
        const std::uint64_t before = conductor_.JumpCount();
        conductor_.Start(c.script);
        int frames = 0;
        while (conductor_.stateId == Scenario::StatePlaying && frames < 200) {
            const std::uint64_t frameStart = conductor_.JumpCount();
            conductor_.Update();
            ++frames;
            if (c.loopLines != 0) {
                ASSERT_LE(conductor_.JumpCount() - frameStart, static_cast<std::uint64_t>(Scenario::MaxJumpsPerFrame))
                    << "frame " << frames;
            }
        }
        EXPECT_EQ(conductor_.JumpCount() - before, c.jumps < 0 ? 1000u : static_cast<std::uint64_t>(c.jumps));
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(conductor_.stateId, c.finalState);
        const std::vector<std::string> lines = log_.Lines();
        const auto loops = std::count_if(lines.begin() + static_cast<std::ptrdiff_t>(firstLine), lines.end(),
                                         [](const std::string& l) { return l.find("in a frame without waiting") != std::string::npos; });
        EXPECT_EQ(loops, c.loopLines) << "logged once";
    }
    EXPECT_TRUE(log_.Contains("script jumps 100 times in a frame without waiting, 60 frames in a row; the story goes "
                              "on in the next frame [block:3]"));
}

// What a state logs when it is entered names the script line whose command led to it.
TEST_F(ConductorTest, WhatAStateLogsOnEnteringNamesTheLineThatLedThere)
{
    struct Entered : Scenario::WindowInputState {
        using WindowInputState::WindowInputState;
        void Enter(Scenario::IScenarioScene&) override { Debug::DebugManager::Log("entered"); }
        int Update(Scenario::IScenarioScene&) override { return 9; }
        int UpdateAuto(Scenario::IScenarioScene&) override { return 9; }
        int UpdateSkip(Scenario::IScenarioScene&) override { return 9; }
    };
    conductor_.SetState(9, std::make_unique<Entered>(conductor_));
    conductor_.SetState(4, std::make_unique<Entered>(conductor_));
    conductor_.Start("story");
    ASSERT_EQ(FramesUntil(Scenario::StateTextWait), 1);
    conductor_.stateId = 4;
    conductor_.Update();
    EXPECT_TRUE(log_.Contains("entered [story:3]")) << testing::PrintToString(log_.Lines());
}

// What a script's elements log names the script and the line (counted from 1), delayed
// elements too; what the reader logs of a line names that line.
TEST_F(ConductorTest, LogLinesNameTheScriptAndLineTheyCameFrom)
{
    folder_.Script("tags", "a\n<voise name=\"v\">\n<set object=\"o\" time=\"10\">\nb<\n<pb>\n");
    conductor_.Start("tags");
    conductor_.Update();
    ASSERT_EQ(conductor_.stateId, Scenario::StateTextWait);
    const auto logged = [this](const std::string& line) {
        const std::vector<std::string> lines = log_.Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(logged("script tag without a command, skipped(voise) [tags:2]"));
    EXPECT_TRUE(logged("script line has a \"<\" that opens no tag; shown as text [tags:4]"))
        << testing::PrintToString(log_.Lines());
    clock_.Advance(10);
    conductor_.Update();
    EXPECT_TRUE(logged("script tag without a command, skipped(set) [tags:3]"));
    // Outside the story's elements nothing is added.
    conductor_.JumpTo("tags", 40);
    EXPECT_TRUE(logged("script line past its end(tags:40)"));
}

TEST_F(ConductorTest, IndicatorFollowsTheMode)
{
    const struct {
        int mode;
        Objects::LayoutObject* indicator;
    } cases[] = {{ReadNormal, nullptr},
                 {ReadAuto, &conductor_.autoIndicator},
                 {ReadSkipRead, &conductor_.skipIndicator},
                 {ReadSkipAll, &conductor_.skipIndicator},
                 {ReadJump, &conductor_.jumpIndicator}};
    for (const auto& c : cases) {
        conductor_.readingMode = c.mode;
        EXPECT_EQ(conductor_.CurrentIndicator(), c.indicator) << c.mode;
    }
    conductor_.AddBacklogRecord("text", "v", "%name%", "story", 3);
    EXPECT_EQ(history_.Buffer(), "v\t__heroine__\tstory\t3\ttext\n");
}

// Many short chunks read ahead while the front plays; run under ThreadSanitizer.
TEST_F(ConductorTest, ParseAheadHandsOverChunks)
{
    std::string script;
    for (int i = 0; i < 200; ++i) script += "＠N\nline " + std::to_string(i) + "\n<pb>\n";
    folder_.Script("long", script);
    conductor_.readingMode = ReadSkipAll;
    conductor_.Start("long");
    EXPECT_EQ(FramesUntil(Scenario::StateNone, 2000), 401);
    EXPECT_EQ(conductor_.stateId, Scenario::StateNone);
    EXPECT_EQ(window_.line, 597);
    // The worker starts once the frame's script has run; stopping while it reads waits for it.
    conductor_.Start("long");
    EXPECT_FALSE(conductor_.HasWorker());
    conductor_.Update();
    EXPECT_TRUE(conductor_.HasWorker());
    conductor_.Stop();
    EXPECT_FALSE(conductor_.HasWorker());
}

// A frame gives the script MaxMillisecondsPerFrame of the clock, its due delayed commands
// included: a page whose elements take less appears in one frame; a long run of costly elements
// (voices loaded one after another, say) goes on over as many frames as it takes, every element
// once and in order, the reader's chunks ending no frame early, and is logged once. The page that
// takes two frames is logged nowhere.
TEST_F(ConductorTest, AFramesScriptTimeIsBounded)
{
    std::vector<int> ran;
    commands_.Add("cost", [&](Scenario::IScenarioScene*, Scenario::Element& e) {
        ran.push_back(e.line);
        clock_.Advance(static_cast<std::uint32_t>(std::stoi(e.GetAttribute("ms"))));
        return 1;
    });
    folder_.Script("stage", "<cost ms=\"3\">\n<cost ms=\"3\">\n<cost ms=\"3\">\nab\n<pb>\n");
    conductor_.Start("stage");
    conductor_.Update();
    EXPECT_EQ(conductor_.stateId, Scenario::StateTextWait) << "9 ms: the page in one frame";
    EXPECT_EQ(window_.text, "ab<br>");

    // A due delayed command of 6 ms leaves 4 for the page: it appears in the next frame.
    conductor_.Start("stage");
    conductor_.executor.AddWaitingCommand(std::make_unique<Scenario::Element>("cost", 0), 0);
    conductor_.executor.WaitingCommands().back().element->SetAttribute("ms", "6");
    conductor_.Update();
    EXPECT_EQ(conductor_.stateId, Scenario::StatePlaying);
    EXPECT_EQ(ran.size(), 3u + 1u + 2u);
    conductor_.Update();
    EXPECT_EQ(conductor_.stateId, Scenario::StateTextWait);

    std::string costly;
    for (int i = 0; i < 1000; ++i) costly += "<cost ms=\"2\">\n";
    folder_.Script("costly", costly + "<wait time=\"600000\">\n");
    ran.clear();
    conductor_.Start("costly");
    int frames = 0;
    while (conductor_.stateId == Scenario::StatePlaying && frames < 1000) {
        const std::uint32_t before = clock_.now;
        conductor_.Update();
        ++frames;
        ASSERT_LE(clock_.now - before, Scenario::MaxMillisecondsPerFrame + 1) << "frame " << frames;
    }
    EXPECT_EQ(conductor_.stateId, Scenario::StateTimeWait);
    EXPECT_EQ(frames, 200 + 1) << "five elements a frame, the wait in the frame after the last";
    ASSERT_EQ(ran.size(), 1000u);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(ran[static_cast<std::size_t>(i)], i);
    EXPECT_EQ(TestSupport::CountLogged([&] { return log_.Lines(); },
                                       [](const std::string& l) { return l.rfind("script runs for 10 ms", 0) == 0; }),
              1)
        << "once for the long run, not for the stage above";
}

// Reading that makes no element (comment lines, blank lines) counts as reading: a loop over a
// long run of such lines reads at most its bytes a frame (past the reader's chunks, which end no
// frame), whatever the length of the run, and the story goes on where the reading stopped, no
// line lost or read twice. The read-ahead worker reads its share; run under ThreadSanitizer.
TEST_F(ConductorTest, ReadingThatMakesNoElementIsBoundedAFrame)
{
    std::vector<int> marks;
    commands_.Add("mark", [&](Scenario::IScenarioScene*, Scenario::Element& e) {
        marks.push_back(e.line);
        return 1;
    });
    const struct {
        const char* name;
        std::string line;
    } fillers[] = {{"comments", "// " + std::string(60, 'x') + "\n"}, {"blank", "\n"}};
    // Between the marks: more than a frame reads, so that each run takes two frames.
    constexpr std::uint64_t FillerBytes = Scenario::MaxBytesReadPerFrame + Scenario::MaxBytesReadPerFrame / 2;
    // What one frame reads at most: its bound, the chunk that crossed it, and the worker's chunk.
    constexpr std::uint64_t FrameBytes = Scenario::MaxBytesReadPerFrame + 2 * (Scenario::MaxChunkBytes + 64);
    for (const auto& filler : fillers) {
        SCOPED_TRACE(filler.name);
        std::string text = "<block name=\"loop\">\n<mark>\n";
        const int lines = static_cast<int>(FillerBytes / filler.line.size());
        for (int i = 0; i < lines; ++i) text += filler.line;
        text += "<mark>\n";
        for (int i = 0; i < lines; ++i) text += filler.line;
        text += "<jump block=\"loop\">\n";
        folder_.Script(filler.name, text);
        marks.clear();
        const std::uint64_t jumps = conductor_.JumpCount();
        conductor_.Start(filler.name);
        std::uint64_t before = conductor_.reader.BytesRead();
        for (int frame = 0; frame < 8; ++frame) {
            conductor_.Update();
            // The worker's chunk counts in the frame that started it.
            conductor_.FinishReadAhead();
            const std::uint64_t read = conductor_.reader.BytesRead() - before;
            before = conductor_.reader.BytesRead();
            ASSERT_LE(read, FrameBytes) << "frame " << frame;
            ASSERT_GE(read, Scenario::MaxBytesReadPerFrame / 2) << "frame " << frame << ": a frame reads on";
        }
        EXPECT_EQ(conductor_.stateId, Scenario::StatePlaying);
        ASSERT_GE(marks.size(), 4u) << "the loop goes round";
        for (std::size_t i = 0; i < marks.size(); ++i) ASSERT_EQ(marks[i], i % 2 == 0 ? 1 : 2 + lines) << i;
        EXPECT_GE(conductor_.JumpCount() - jumps, marks.size() / 2 - 1);
        EXPECT_LE(conductor_.JumpCount() - jumps, marks.size() / 2);
    }
}

// A page the reader cuts into chunks (a long run of comment lines before it, many elements after
// a jump, whose first chunk is short) appears in as few frames as the frame's byte bound allows,
// not one frame a chunk; nothing is logged for it.
TEST_F(ConductorTest, APageCutIntoChunksAppearsWithinTheFramesBounds)
{
    // Two frames' bytes and half a frame's more of comments: the page in the third frame.
    std::string comments;
    const std::string comment = "// " + std::string(100, 'x') + "\n";
    while (comments.size() < 5u * Scenario::MaxBytesReadPerFrame / 2) comments += comment;
    // 100 lines of a letter each, 200 elements: the first chunk after a jump holds 64.
    std::string lines;
    std::string letters;
    for (int i = 0; i < 100; ++i) {
        lines += "\xe3\x81\x82\n";
        letters += "\xe3\x81\x82<br>";
    }
    folder_.Script("comments", comments + "page\n<pb>\n");
    folder_.Script("letters", "<pb>\n" + lines + "<pb>\n");
    const struct {
        const char* script;
        int line;      // jumped to; -1: started
        int frames;    // until the page waits
        std::string text;
    } cases[] = {
        {"comments", -1, 3, "page<br>"},
        {"letters", 1, 1, letters},
    };
    const std::size_t logged = log_.Lines().size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        if (c.line < 0) conductor_.Start(c.script);
        else conductor_.JumpTo(c.script, c.line);
        EXPECT_EQ(FramesUntil(Scenario::StateTextWait, 500), c.frames);
        EXPECT_EQ(window_.text, c.text);
    }
    EXPECT_EQ(log_.Lines().size(), logged);
}

}  // namespace
