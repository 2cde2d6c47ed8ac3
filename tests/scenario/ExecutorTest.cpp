#include <gtest/gtest.h>

#include "support/LogLines.h"
#include "support/SchemaDatabase.h"
#include "ScriptFolder.h"
#include "StoryFakes.h"
#include "scenario/ScenarioConductor.h"
#include "scenario/ScenarioParser.h"

namespace {

using Scenario::Element;
using Scenario::ElementPtr;

ElementPtr Make(const std::string& tag, std::map<std::string, std::string> attributes = {})
{
    auto e = std::make_unique<Element>(tag, 0);
    e->attributes = std::move(attributes);
    return e;
}

class ExecutorTest : public ::testing::Test {
protected:
    ExecutorTest() { scene_.conductor = &conductor_; }
    void Queue(std::vector<ElementPtr> elements)
    {
        for (auto& e : elements) conductor_.frontQueue.PushBack(std::move(e));
    }

    TestSupport::ScriptFolder folder_;
    TestSupport::TestClock clock_;
    TestSupport::LogCapture log_;
    TestSupport::FakeCommands commands_;
    TestSupport::FakeScene scene_;
    Scenario::ScenarioConductor conductor_{&scene_};
    Scenario::ScenarioExecutor& executor_ = conductor_.executor;
};

TEST_F(ExecutorTest, RunsUntilAWaitAndHoldsDelayedCommands)
{
    std::vector<ElementPtr> page;
    page.push_back(Make("se", {{"name", "s1"}, {"time", "1000"}}));
    page.push_back(Make("letter", {{"value", "a"}}));
    page.push_back(Make("PB"));
    page.push_back(Make("pb"));
    page.push_back(Make("letter", {{"value", "b"}}));
    Queue(std::move(page));
    EXPECT_EQ(executor_.Run(), 5);
    EXPECT_EQ(conductor_.frontQueue.Count(), 1u) << "the rest waits for a later frame";
    EXPECT_EQ(executor_.Count(), 1);
    EXPECT_TRUE(log_.Contains("script tag without a command, skipped(PB)"));

    clock_.Advance(999);
    executor_.UpdateWaitingCommands();
    EXPECT_TRUE(commands_.runs.empty());
    clock_.Advance(1);
    executor_.UpdateWaitingCommands();
    EXPECT_EQ(commands_.runs, (std::vector<std::string>{"se@101000"}));
    EXPECT_EQ(executor_.Count(), 0);

    // The reader going on flushes the page's delayed commands at once, results ignored.
    std::vector<ElementPtr> next;
    next.push_back(Make("effect", {{"time", "500"}, {"result", "7"}}));
    next.push_back(Make("bgm", {{"time", "x"}}));
    Queue(std::move(next));
    EXPECT_EQ(executor_.Run(), 1);
    EXPECT_EQ(commands_.runs.size(), 2u) << "a time that is no number runs at once";
    executor_.FlushWaitingCommands();
    EXPECT_EQ(commands_.runs.back(), "effect@101000");
    EXPECT_EQ(executor_.Count(), 0);
}

TEST_F(ExecutorTest, DelaysByTagAndMode)
{
    const struct {
        const char* tag;
        const char* time;
        int delay;
        const char* logged;
    } cases[] = {
        {"se", "1000", 1000, nullptr},   {"move", "20", 20, nullptr},
        {"wait", "500", 0, nullptr},      {"voice", "5", 0, "無効なtime指定です。(voice)"},
        {"set", "", 0, nullptr},          {"camera", "-3", -3, nullptr},
        {"clear", "12ab", 12, nullptr},
    };
    for (const auto& c : cases) {
        auto e = Make(c.tag, {{"time", c.time}});
        if (*c.time == '\0') e->attributes.clear();
        EXPECT_EQ(executor_.GetDelay(*e), c.delay) << c.tag;
        if (c.logged) { EXPECT_TRUE(log_.Contains(c.logged)) << c.tag; }
    }
    conductor_.readingMode = Scenario::ReadJump;
    std::vector<ElementPtr> page;
    page.push_back(Make("se", {{"time", "1000"}}));
    Queue(std::move(page));
    EXPECT_EQ(executor_.Run(), 1);
    EXPECT_EQ(commands_.runs, (std::vector<std::string>{"se@100000"})) << "jump mode ignores delays";
}

TEST_F(ExecutorTest, DelayedCommandsGoThroughTheSaveDatabase)
{
    SQLite::Connection db;
    ASSERT_TRUE(db.Open(":memory:"));
    TestSupport::ApplySchema(db, "savedata", false);
    auto rows = [&](int slot) {
        auto q = db.Prepare("select commandorder, time, name, argument from waitingcommand where playdata_id = " +
                            std::to_string(slot) + " order by commandorder");
        std::vector<std::string> out;
        while (q->StepRow())
            out.push_back(std::to_string(q->ColumnInt(0)) + "|" + std::to_string(q->ColumnInt64(1)) + "|" +
                          q->ColumnText(2) + "|" + q->ColumnText(3));
        return out;
    };
    EXPECT_TRUE(executor_.Serialize(db, 1));
    EXPECT_TRUE(rows(1).empty()) << "an empty list writes nothing and commits";

    executor_.AddWaitingCommand(Make("se", {{"name", "s1"}, {"time", "1000"}}), 1000);
    executor_.AddWaitingCommand(Make("set", {{"object", "A"}, {"position", "背景上"}}), 300);
    clock_.Advance(900);
    ASSERT_TRUE(executor_.Serialize(db, 3));
    EXPECT_EQ(rows(3), (std::vector<std::string>{"0|1000|se|[name=s1],[time=1000],",
                                                 "1|300|set|[object=A],[position=背景上],"}));

    TestSupport::RefuseInsert(db, "waitingcommand", "NEW.name = 'set'");
    EXPECT_FALSE(executor_.Serialize(db, 4));
    EXPECT_TRUE(rows(4).empty()) << "a failed row rolls the batch back";

    ASSERT_TRUE(executor_.Deserialize(db, 3));
    ASSERT_EQ(executor_.Count(), 2);
    const auto& restored = executor_.WaitingCommands().front();
    EXPECT_EQ(restored.start, clock_.now) << "the full delay starts again at the restore";
    EXPECT_EQ(restored.delay, 1000u);
    EXPECT_EQ(restored.element->line, 0);
    EXPECT_EQ(executor_.WaitingCommands().back().element->GetAttribute("position"), "背景上");
    clock_.Advance(999);
    executor_.UpdateWaitingCommands();
    EXPECT_TRUE(commands_.runs.empty());
    clock_.Advance(1);
    executor_.UpdateWaitingCommands();
    EXPECT_EQ(commands_.runs.size(), 1u);

    db.Execute("drop table waitingcommand;");
    EXPECT_FALSE(executor_.Deserialize(db, 3));
    EXPECT_TRUE(log_.Contains("scenario executor deserialize error(3)"));
    EXPECT_EQ(executor_.Count(), 0) << "the list is left as it was (the set ran already)";
}

TEST_F(ExecutorTest, RestoresOnlyDelayedCommandsAScriptCouldHaveMade)
{
    SQLite::Connection db;
    ASSERT_TRUE(db.Open(":memory:"));
    TestSupport::ApplySchema(db, "savedata", false);
    auto insert = db.Prepare("insert into waitingcommand values (2, ?, 100, ?, ?)");
    const std::pair<std::string, std::string> rows[] = {
        {"value", "[name=v],[value=+1],"},                          // never delayed by a script
        {"se", "[name=" + std::string(Scenario::MaxScriptLineBytes, 'a') + "],"},  // longer than a line
        {"", "[name=s1],"},
        {"se", "[name=s1],"},
    };
    int order = 0;
    for (const auto& [tag, argument] : rows) {
        ASSERT_TRUE(insert->Reset() && insert->BindInt(1, order++) && insert->BindText(2, tag) &&
                    insert->BindText(3, argument) && insert->StepDone());
    }
    ASSERT_TRUE(executor_.Deserialize(db, 2));
    ASSERT_EQ(executor_.Count(), 1);
    EXPECT_EQ(executor_.WaitingCommands().front().element->tag, "se");
    EXPECT_TRUE(log_.Contains("waitingcommand: a delayed command was refused(2, value, 20 bytes)"));
    EXPECT_TRUE(log_.Contains("waitingcommand: a delayed command was refused(2, se, 8200 bytes)"));
}

// A script that delays commands in a loop without a wait, or a save of endless rows, keeps a
// bounded list: past the limit a delayed command is refused, logged once until one is taken again.
TEST_F(ExecutorTest, DelayedCommandsStopPilingUpAtTheirLimit)
{
    const std::size_t limit = Scenario::ScenarioExecutor::MaxWaitingCommands;
    auto refusals = [&] {
        return TestSupport::CountLogged([&] { return log_.Lines(); }, [](const std::string& line) {
            return line.rfind("delayed command <se> refused", 0) == 0;
        });
    };
    std::vector<ElementPtr> loop;
    for (std::size_t i = 0; i < limit + 500; ++i) loop.push_back(Make("se", {{"name", "s1"}, {"time", "99999999"}}));
    Queue(std::move(loop));
    EXPECT_EQ(executor_.Run(), 1);
    EXPECT_EQ(executor_.Count(), static_cast<int>(limit));
    EXPECT_EQ(refusals(), 1);
    EXPECT_EQ(log_.Find("delayed command"),
              "delayed command <se> refused: " + std::to_string(limit) + " delayed commands are waiting already");

    // Once the page is left the list has room again; the next overflow is logged again.
    executor_.FlushWaitingCommands();
    EXPECT_EQ(commands_.runs.size(), limit);
    for (std::size_t i = 0; i <= limit; ++i) executor_.AddWaitingCommand(Make("se"), 1000);
    EXPECT_EQ(executor_.Count(), static_cast<int>(limit));
    EXPECT_EQ(refusals(), 2);

    // A save holding more rows than a script could leave comes back as far as the list holds.
    SQLite::Connection db;
    ASSERT_TRUE(db.Open(":memory:"));
    TestSupport::ApplySchema(db, "savedata", false);
    auto insert = db.Prepare("insert into waitingcommand values (4, ?, 100, 'se', '[name=s1],')");
    for (std::size_t order = 0; order < limit + 50; ++order) {
        ASSERT_TRUE(insert->Reset() && insert->BindInt(1, static_cast<int>(order)) && insert->StepDone());
    }
    ASSERT_TRUE(executor_.Deserialize(db, 4));
    EXPECT_EQ(executor_.Count(), static_cast<int>(limit));
    EXPECT_EQ(refusals(), 2) << "the rows past the list's room are not read";
    EXPECT_TRUE(log_.Contains("waitingcommand(4): only the first " + std::to_string(limit) + " rows are read"));
}

// A frame runs the queue up to each of its bounds and no further: so many elements, so many
// bytes of script read, so many milliseconds of the clock since the frame began; the rest waits
// for the next frame. A bound that meets an empty queue does not bite. One frame held back is a
// heavy page, not a fault: nothing is logged.
TEST_F(ExecutorTest, AFrameRunsTheQueueUpToEachBoundExactly)
{
    // "read" reads the next line of the script held; "cost" takes its milliseconds of the clock.
    int ran = 0;
    commands_.Add("read", [&](Scenario::IScenarioScene*, Element&) {
        ++ran;
        conductor_.reader.SkipLines(conductor_.reader.LineCounter() + 1);
        return 1;
    });
    commands_.Add("cost", [&](Scenario::IScenarioScene*, Element& e) {
        ++ran;
        clock_.Advance(static_cast<std::uint32_t>(std::stoi(e.GetAttribute("ms"))));
        return 1;
    });
    // Lines of 1024 bytes after a first one of 1023 or 1024: 2 MiB is reached after line 2048 or 2047.
    const std::string line(1023, 'x');
    std::string lines;
    for (int i = 0; i < 2100; ++i) lines += line + "\n";
    folder_.Script("short", line.substr(1) + "\n" + lines, true);
    folder_.Script("even", lines, true);
    constexpr int Elements = Scenario::MaxElementsPerFrame;
    constexpr int Ms = static_cast<int>(Scenario::MaxMillisecondsPerFrame);
    const struct {
        const char* tag;
        const char* script;  // held by the reader
        int ms;              // each element's cost
        int spent;           // milliseconds the frame had spent before the queue
        int queued;
        int ran;
    } cases[] = {
        {"cost", "", 0, 0, Elements, Elements},        {"cost", "", 0, 0, Elements + 1, Elements},
        {"read", "even", 0, 0, 2049, 2048},            {"read", "short", 0, 0, 2050, 2049},
        {"cost", "", 1, 0, Ms, Ms},                    {"cost", "", 1, 0, Ms + 1, Ms},
        {"cost", "", 3, 0, 5, 4},                      {"cost", "", 0, Ms - 1, 5, 5},
        {"cost", "", 1, Ms - 1, 5, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " " + c.script + " " + std::to_string(c.ms) + " " + std::to_string(c.queued));
        executor_.ForgetReportedLoop();
        if (*c.script != '\0') {
            ASSERT_TRUE(conductor_.reader.Open(c.script));
        }
        std::vector<ElementPtr> queue;
        for (int i = 0; i < c.queued; ++i) queue.push_back(Make(c.tag, {{"ms", std::to_string(c.ms)}}));
        Queue(std::move(queue));
        ran = 0;
        EXPECT_EQ(executor_.Run(clock_.now - static_cast<std::uint32_t>(c.spent)), Scenario::StatePlaying);
        EXPECT_EQ(ran, c.ran);
        EXPECT_EQ(conductor_.frontQueue.Count(), static_cast<std::size_t>(c.queued - c.ran));
        conductor_.frontQueue.Clear();
    }
    EXPECT_EQ(TestSupport::CountLogged([&] { return log_.Lines(); },
                                       [](const std::string& l) { return l.rfind("script ", 0) == 0; }),
              0)
        << "a frame held back once is no fault";
}

// The bounds are logged only when they hold the story back RunawayFrames frames in a row without
// a wait: the line names the bound of the frame that reached the count, once until the story
// waits; a frame whose script ran out without a bound breaks the row.
TEST_F(ExecutorTest, ABoundIsLoggedWhenItHoldsTheStoryBackFrameAfterFrame)
{
    commands_.Add("cost", [&](Scenario::IScenarioScene*, Element& e) {
        clock_.Advance(static_cast<std::uint32_t>(std::stoi(e.GetAttribute("ms"))));
        return 1;
    });
    commands_.Add("read", [&](Scenario::IScenarioScene*, Element&) {
        conductor_.reader.SkipLines(conductor_.reader.LineCounter() + 1);
        return 1;
    });
    std::string lines;
    for (int i = 0; i < 2100; ++i) lines += std::string(1023, 'x') + "\n";
    folder_.Script("even", lines, true);
    const auto logged = [&](const std::string& start) {
        return TestSupport::CountLogged([&] { return log_.Lines(); },
                                        [&](const std::string& l) { return l.rfind(start, 0) == 0; });
    };
    // One frame held back by the time bound: two costly elements, one left for the next frame.
    const auto heldFrame = [&] {
        std::vector<ElementPtr> queue;
        for (int i = 0; i < 2; ++i) queue.push_back(Make("cost", {{"ms", "10"}}));
        Queue(std::move(queue));
        EXPECT_EQ(executor_.Run(), Scenario::StatePlaying);
        EXPECT_EQ(conductor_.frontQueue.Count(), 1u);
        conductor_.frontQueue.Clear();
    };
    const std::string row = " in a frame without waiting, " + std::to_string(Scenario::RunawayFrames) +
                            " frames in a row; the story goes on in the next frame";
    const std::string time = "script runs for 10 ms" + row;
    for (int frame = 1; frame < Scenario::RunawayFrames; ++frame) heldFrame();
    EXPECT_EQ(logged("script "), 0) << "one frame short of the row";
    heldFrame();
    EXPECT_EQ(logged(time), 1);
    for (int frame = 0; frame < 2 * Scenario::RunawayFrames; ++frame) heldFrame();
    EXPECT_EQ(logged("script "), 1) << "once while the story does not wait";

    // A wait starts the row anew.
    std::vector<ElementPtr> wait;
    wait.push_back(Make("wait", {{"time", "5"}}));
    Queue(std::move(wait));
    EXPECT_EQ(executor_.Run(), Scenario::StateTimeWait);
    // A frame that ran out without a bound breaks the row.
    for (int frame = 1; frame < Scenario::RunawayFrames; ++frame) heldFrame();
    std::vector<ElementPtr> light;
    light.push_back(Make("cost", {{"ms", "1"}}));
    Queue(std::move(light));
    EXPECT_EQ(executor_.Run(), Scenario::StatePlaying);
    for (int frame = 1; frame < Scenario::RunawayFrames; ++frame) heldFrame();
    EXPECT_EQ(logged("script "), 1);

    // The line names the bound that completed the row.
    const struct {
        const char* tag;
        int queued;
        const char* logged;
    } bounds[] = {
        {"cost", Scenario::MaxElementsPerFrame + 1, "script runs 20000 elements"},
        {"read", 2100, "script reads 2097152 bytes"},
    };
    for (const auto& b : bounds) {
        SCOPED_TRACE(b.tag);
        executor_.ForgetReportedLoop();
        for (int frame = 1; frame < Scenario::RunawayFrames; ++frame) heldFrame();
        ASSERT_TRUE(conductor_.reader.Open("even"));
        std::vector<ElementPtr> queue;
        for (int i = 0; i < b.queued; ++i) queue.push_back(Make(b.tag, {{"ms", "0"}}));
        Queue(std::move(queue));
        EXPECT_EQ(executor_.Run(), Scenario::StatePlaying);
        EXPECT_FALSE(conductor_.frontQueue.Empty());
        conductor_.frontQueue.Clear();
        EXPECT_EQ(logged(std::string(b.logged) + row), 1);
    }
}

// Due delayed commands share the frame's time: past it the rest stay due, in their order, and run
// first in the next frame.
TEST_F(ExecutorTest, DueDelayedCommandsRunWithinTheFramesTime)
{
    std::vector<std::string> ran;
    commands_.Add("cost", [&](Scenario::IScenarioScene*, Element& e) {
        ran.push_back(e.GetAttribute("n"));
        clock_.Advance(static_cast<std::uint32_t>(std::stoi(e.GetAttribute("ms"))));
        return 1;
    });
    for (int i = 0; i < 6; ++i) executor_.AddWaitingCommand(Make("cost", {{"n", std::to_string(i)}, {"ms", "3"}}), 0);
    executor_.AddWaitingCommand(Make("cost", {{"n", "later"}, {"ms", "0"}}), 1000);
    executor_.UpdateWaitingCommands();
    EXPECT_EQ(ran, (std::vector<std::string>{"0", "1", "2", "3"})) << "12 ms reach the frame's 10";
    EXPECT_EQ(executor_.Count(), 3);
    EXPECT_TRUE(log_.Contains("delayed commands run for 10 ms in a frame; the rest run in the next frame"));
    executor_.AddWaitingCommand(Make("cost", {{"n", "added"}, {"ms", "0"}}), 0);
    executor_.UpdateWaitingCommands(clock_.now - 9);
    EXPECT_EQ(ran.back(), "4") << "a frame that has spent 9 ms runs one";
    executor_.UpdateWaitingCommands();
    EXPECT_EQ(ran, (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "added"}));
    EXPECT_EQ(executor_.Count(), 1);
    const auto lines = [&] {
        return TestSupport::CountLogged([&] { return log_.Lines(); },
                                        [](const std::string& l) { return l.rfind("delayed commands run for", 0) == 0; });
    };
    EXPECT_EQ(lines(), 1) << "logged once while it bites";
    for (int i = 0; i < 5; ++i) executor_.AddWaitingCommand(Make("cost", {{"n", "x"}, {"ms", "3"}}), 0);
    executor_.UpdateWaitingCommands();
    EXPECT_EQ(lines(), 2) << "once a frame ran all that were due, the bound is logged again";
}

}  // namespace
