#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "debug/DebugManager.h"

TEST(DebugLog, LinesBeforeTheManagerAreHandedToIt)
{
    Debug::DebugManager::Log("open save db error");
    auto manager = std::make_unique<Debug::DebugManager>();
    Debug::DebugManager::Log("Texture: create texture failed.\n");
    const auto lines = manager->Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "open save db error");
    EXPECT_EQ(lines[1], "Texture: create texture failed.\n");
}

// Lines written from other threads while the manager comes and goes: none is lost or reordered
// between the sink's keeping and the manager's, and a manager being destroyed gets no line.
TEST(DebugLog, LinesFromOtherThreadsAreNeitherLostNorReorderedWhileTheManagerAttaches)
{
    constexpr int Threads = 4;
    constexpr int LinesEach = 400;
    std::atomic<bool> go{false};
    std::vector<std::thread> writers;
    for (int t = 0; t < Threads; ++t) {
        writers.emplace_back([t, &go] {
            while (!go.load()) std::this_thread::yield();
            for (int i = 0; i < LinesEach; ++i) Debug::DebugManager::Log("w" + std::to_string(t) + " " + std::to_string(i));
        });
    }
    go = true;
    for (int round = 0; round < 20; ++round) Debug::DebugManager().Lines();
    auto manager = std::make_unique<Debug::DebugManager>();
    for (auto& writer : writers) writer.join();

    std::vector<int> next(Threads, 0);
    int seen = 0;
    for (const std::string& line : manager->Lines()) {
        if (line.empty() || line[0] != 'w') continue;
        const int t = std::stoi(line.substr(1));
        const int i = std::stoi(line.substr(line.find(' ') + 1));
        // Lines that reached one of the short-lived managers went with it; from the first line
        // this manager holds, each writer's lines follow on without a gap.
        if (next[t] != 0) EXPECT_EQ(i, next[t]) << line;
        next[t] = i + 1;
        ++seen;
    }
    for (int t = 0; t < Threads; ++t) EXPECT_EQ(next[t], LinesEach) << "the last line of writer " << t;
    EXPECT_GT(seen, 0);
}
