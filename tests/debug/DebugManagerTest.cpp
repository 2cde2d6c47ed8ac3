/*
 * Tests Debug::DebugManager and its DebugDlg window: lines logged before the window opens are kept
 * and handed to it, an off setting drops the window and every kept line, the log holds
 * KeptLines::MaxLines lines and counts the dropped ones in an extra first line, and watches read
 * variables through WatchSource callbacks. Log is static and its keeping is shared by every test
 * in the process, so a test may find lines that other tests left behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "debug/DebugManager.h"

namespace {

TEST(DebugManagerTest, EarlyLinesReachTheWindowWhenItOpens)
{
    Debug::DebugManager::Log("open save db error");
    // The manager is made after the first Log call, yet it ends up with both lines, so lines
    // logged while no manager exists are kept and taken over when one is constructed.
    Debug::DebugManager manager;
    Debug::DebugManager::Log("second");
    EXPECT_EQ(manager.Lines().size(), 2u) << "kept until the window opens";
    // Open(1) creates the window and writes the kept lines into it; each line is followed by
    // "\r\n" in LogText, the last one too.
    manager.Open(1);
    ASSERT_NE(manager.Window(), nullptr);
    EXPECT_EQ(manager.Lines(), (std::vector<std::string>{"open save db error", "second"}));
    EXPECT_EQ(manager.Window()->LogText(), "open save db error\r\nsecond\r\n");
    Debug::DebugManager::Log("third");
    // A line logged after opening reaches the window as well: the two earlier lines plus "third"
    // make 3.
    EXPECT_EQ(manager.Window()->LineCount(), 3u);
    manager.Window()->ClearLog();
    EXPECT_EQ(manager.Window()->LogText(), "");
}

TEST(DebugManagerTest, SettingOffDropsEverything)
{
    Debug::DebugManager::Log("early");
    {
        Debug::DebugManager manager;
        // With the setting 0 no window is made, and the kept "early" line is dropped along with
        // every later line.
        manager.Open(0);
        Debug::DebugManager::Log("late");
        EXPECT_EQ(manager.Window(), nullptr);
        EXPECT_TRUE(manager.Lines().empty());
    }
    // A new manager after the first one is destroyed starts empty: neither "early" nor "late"
    // comes back.
    Debug::DebugManager next;
    next.Open(1);
    EXPECT_TRUE(next.Lines().empty()) << "lines of the last run are not carried over";
}

// The log keeps its last lines: one more drops the oldest, and the log's first line then counts
// what was dropped; the window's log and the manager's lines alike.
TEST(DebugManagerTest, TheLogKeepsItsLastLinesAndCountsTheDroppedOnes)
{
    // Max lines are kept; the count line comes on top of them, so a full log with drops holds Max
    // + 1 lines.
    constexpr std::size_t Max = Debug::KeptLines::MaxLines;
    auto line = [](std::size_t i) { return "line " + std::to_string(i); };
    const std::string dropped = " dropped; the last " + std::to_string(Max) + " are kept.";

    // A DebugDlg with empty arguments is tested on its own, without a manager.
    DebugDlg dlg({}, {});
    for (std::size_t i = 0; i < Max; ++i) dlg.AppendLog(line(i));
    EXPECT_EQ(dlg.LineCount(), Max);
    EXPECT_EQ(dlg.LogText().rfind(line(0) + "\r\n", 0), 0u) << "nothing dropped yet";
    dlg.AppendLog(line(Max));
    EXPECT_EQ(dlg.LineCount(), Max);
    EXPECT_EQ(dlg.LogText().rfind("DebugLog: 1 earlier line" + dropped + "\r\n" + line(1) + "\r\n", 0), 0u);
    // Lines Max + 1 to Max + 2499 drop 2499 more, 2500 in all, so line(2500) is the oldest line
    // kept and the count uses "lines".
    for (std::size_t i = Max + 1; i < Max + 2500; ++i) dlg.AppendLog(line(i));
    const std::string text = dlg.LogText();
    EXPECT_EQ(text.rfind("DebugLog: 2500 earlier lines" + dropped + "\r\n" + line(2500) + "\r\n", 0), 0u);
    // Max kept lines plus the count line, each ending in a line feed: Max + 1 of them.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<std::ptrdiff_t>(Max + 1));
    EXPECT_EQ(dlg.LogTail(2), line(Max + 2498) + "\r\n" + line(Max + 2499) + "\r\n");
    dlg.ClearLog();
    EXPECT_EQ(dlg.LogText(), "");

    Debug::DebugManager manager;
    manager.Open(1);
    // Lines other tests logged may already be held, so the loop only tops the log up to Max.
    const std::size_t early = manager.Lines().size();  // lines other tests left in the log
    for (std::size_t i = early; i < Max; ++i) Debug::DebugManager::Log(line(i));
    EXPECT_EQ(manager.Lines().size(), Max);
    EXPECT_EQ(manager.Lines().back(), line(Max - 1));
    for (std::size_t i = Max; i < Max + 3; ++i) Debug::DebugManager::Log(line(i));
    const auto lines = manager.Lines();
    ASSERT_EQ(lines.size(), Max + 1);
    EXPECT_EQ(lines[0], "DebugLog: 3 earlier lines" + dropped);
    const std::size_t first = std::max<std::size_t>(early, 3);  // the first of ours still kept
    EXPECT_EQ(lines[1 + first - 3], line(first));
    EXPECT_EQ(lines.back(), line(Max + 2));
    // The window's text starts with the same count line that Lines() returns.
    EXPECT_EQ(manager.Window()->LogText().rfind(lines[0] + "\r\n", 0), 0u);
}

TEST(DebugManagerTest, WatchesShowTheChosenVariables)
{
    std::map<std::string, int> system{{"b", 2}, {"a", 1}}, play{{"x", -5}};
    // Each source lists the map's names and looks a name up, returning false if it is missing; the
    // map is captured by reference, so later changes show on Refresh.
    auto source = [](std::map<std::string, int>& vars) {
        return Debug::WatchSource{[&vars] {
                                      std::vector<std::string> names;
                                      for (auto& [n, v] : vars) names.push_back(n);
                                      return names;
                                  },
                                  [&vars](const std::string& name, int& value) {
                                      auto it = vars.find(name);
                                      if (it == vars.end()) return false;
                                      value = it->second;
                                      return true;
                                  }};
    };
    Debug::DebugManager manager;
    manager.Open(1, source(system), source(play));
    DebugDlg& dlg = *manager.Window();
    // A std::map iterates in key order, so the names come out as "a", "b".
    EXPECT_EQ(dlg.SystemVariableNames(), (std::vector<std::string>{"a", "b"}));
    // Slot 1 watches "b" and slot 0 is left unselected.
    dlg.SelectSystemWatch(1, "b");
    dlg.SelectPlayWatch(0, "x");
    // "gone" is not in the map, so the lookup for this slot fails.
    dlg.SelectPlayWatch(2, "gone");
    system["b"] = 17;
    dlg.Refresh();
    // Values are shown as text; an empty slot and a failed lookup both show "0".
    EXPECT_EQ(dlg.SystemWatches()[0].value, "0") << "no selection shows 0";
    EXPECT_EQ(dlg.SystemWatches()[1].value, "17");
    EXPECT_EQ(dlg.PlayWatches()[0].value, "-5");
    EXPECT_EQ(dlg.PlayWatches()[2].value, "0");
    dlg.ShowExecutingLine("prologue", 12);
    EXPECT_EQ(dlg.ExecutingFile(), "prologue");
    EXPECT_EQ(dlg.ExecutingLine(), "12");
}

}  // namespace
