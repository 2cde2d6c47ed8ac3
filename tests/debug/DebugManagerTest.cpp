#include <gtest/gtest.h>

#include <map>

#include "debug/DebugManager.h"

namespace {

TEST(DebugManagerTest, EarlyLinesReachTheWindowWhenItOpens)
{
    Debug::DebugManager::Log("open save db error");
    Debug::DebugManager manager;
    Debug::DebugManager::Log("second");
    EXPECT_EQ(manager.Lines().size(), 2u) << "kept until the window opens";
    manager.Open(1);
    ASSERT_NE(manager.Window(), nullptr);
    EXPECT_EQ(manager.Lines(), (std::vector<std::string>{"open save db error", "second"}));
    EXPECT_EQ(manager.Window()->LogText(), "open save db error\r\nsecond\r\n");
    Debug::DebugManager::Log("third");
    EXPECT_EQ(manager.Window()->LineCount(), 3u);
    manager.Window()->ClearLog();
    EXPECT_EQ(manager.Window()->LogText(), "");
}

TEST(DebugManagerTest, SettingOffDropsEverything)
{
    Debug::DebugManager::Log("early");
    {
        Debug::DebugManager manager;
        manager.Open(0);
        Debug::DebugManager::Log("late");
        EXPECT_EQ(manager.Window(), nullptr);
        EXPECT_TRUE(manager.Lines().empty());
    }
    Debug::DebugManager next;
    next.Open(1);
    EXPECT_TRUE(next.Lines().empty()) << "lines of the last run are not carried over";
}

TEST(DebugManagerTest, WatchesShowTheChosenVariables)
{
    std::map<std::string, int> system{{"b", 2}, {"a", 1}}, play{{"x", -5}};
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
    EXPECT_EQ(dlg.SystemVariableNames(), (std::vector<std::string>{"a", "b"}));
    dlg.SelectSystemWatch(1, "b");
    dlg.SelectPlayWatch(0, "x");
    dlg.SelectPlayWatch(2, "gone");
    system["b"] = 17;
    dlg.Refresh();
    EXPECT_EQ(dlg.SystemWatches()[0].value, "0") << "no selection shows 0";
    EXPECT_EQ(dlg.SystemWatches()[1].value, "17");
    EXPECT_EQ(dlg.PlayWatches()[0].value, "-5");
    EXPECT_EQ(dlg.PlayWatches()[2].value, "0");
    dlg.ShowExecutingLine("prologue", 12);
    EXPECT_EQ(dlg.ExecutingFile(), "prologue");
    EXPECT_EQ(dlg.ExecutingLine(), "12");
}

}  // namespace
