#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "debug/DebugManager.h"
#include "log/Log.h"
#include "log/Printable.h"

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
    std::atomic<bool> attached{false};
    std::vector<int> written(Threads, 0);
    std::vector<std::thread> writers;
    for (int t = 0; t < Threads; ++t) {
        writers.emplace_back([t, &attached, &written] {
            // Each writer goes on until the last manager has had 200 of its lines (the manager
            // keeps the newest 4096 lines: these stay).
            int after = 0;
            for (int i = 0; after < 200; ++i) {
                const bool wasAttached = attached.load();
                Debug::DebugManager::Log("w" + std::to_string(t) + " " + std::to_string(i));
                written[t] = i + 1;
                if (wasAttached) ++after;
            }
        });
    }
    for (int round = 0; round < 20; ++round) Debug::DebugManager().Lines();
    auto manager = std::make_unique<Debug::DebugManager>();
    attached = true;
    for (auto& writer : writers) writer.join();

    std::vector<int> next(Threads, 0);
    for (const std::string& line : manager->Lines()) {
        if (line.empty() || line[0] != 'w') continue;
        const int t = std::stoi(line.substr(1));
        const int i = std::stoi(line.substr(line.find(' ') + 1));
        // Lines that reached one of the short-lived managers went with it; from the first line
        // this manager holds, each writer's lines follow on without a gap.
        if (next[t] != 0) { EXPECT_EQ(i, next[t]) << line; }
        next[t] = i + 1;
    }
    for (int t = 0; t < Threads; ++t) EXPECT_EQ(next[t], written[t]) << "the last line of writer " << t;
}

// A line names the place in a script it came from, the innermost place of this thread only, at
// its end before its line feeds; paths show "/" as this system writes them.
TEST(DebugLog, LinesEndWithTheirScriptPlaceAndShowPathsWithSlashes)
{
    Debug::DebugManager manager;
    manager.Open(1);
    Debug::DebugManager::Log("layout object initialize error(C:\\game\\Layout\\title.qvlay)");
    {
        const Logging::Source outer("stage", 12);
        Debug::DebugManager::Log("script tag without a command, skipped(voise)");
        {
            const Logging::Source inner("other", 3);
            Debug::DebugManager::Log("</if> is not found.\n");
        }
        std::thread([] { Debug::DebugManager::Log("from another thread"); }).join();
        Debug::DebugManager::Log("");
    }
    Debug::DebugManager::Log("after");
    EXPECT_EQ(manager.Lines(), (std::vector<std::string>{
                                   "layout object initialize error(C:/game/Layout/title.qvlay)",
                                   "script tag without a command, skipped(voise) [stage:12]",
                                   "</if> is not found. [other:3]\n",
                                   "from another thread",
                                   " [stage:12]",
                                   "after",
                               }));
}

// Names and lines from outside, as they stand on one log line: nothing that breaks the line or
// rings, and a long one cut on a whole character.
TEST(DebugLog, PrintableTextIsOneLineAndCutOnAWholeCharacter)
{
    const struct {
        const char* what;
        std::string text;
        std::size_t maxBytes;
        std::string shown;
    } cases[] = {
        {"plain", "Script/start.qv", 512, "Script/start.qv"},
        {"line breaks and controls", "a\nb\r\x01\x7F", 512, "a?b???"},
        {"a tab", "a\tb", 512, "a b"},
        {"exactly at the limit", "abcd", 4, "abcd"},
        {"one byte over", "abcde", 4, "abcd..."},
        {"a character across the limit", "ab\xE3\x81\x82", 4, "ab..."},  // "ab" + "あ" (3 bytes)
        {"a character ending at the limit", "a\xE3\x81\x82z", 4, "a\xE3\x81\x82..."},
        {"no limit", std::string(600, 'x'), std::string::npos, std::string(600, 'x')},
        {"empty", "", 4, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Logging::Printable(c.text, c.maxBytes), c.shown) << c.what;
}

// A line that comes again at once is counted, not written again: the count follows when another
// line comes, every FoldedRepeats repeats of a line that never stops, and on a flush. A single
// repeat is the line again, never a count of one.
TEST(DebugLog, RepeatedLinesAreFoldedIntoACount)
{
    std::vector<std::string> lines;
    {
        Debug::DebugManager manager;
        manager.Open(1);
        for (int i = 0; i < 5; ++i) Debug::DebugManager::Log("<set>：objectが見つかりません。(a)");
        {
            const Logging::Source place("stage", 7);
            for (int i = 0; i < 3; ++i) Debug::DebugManager::Log("<set>：objectが見つかりません。(a)");
        }
        Debug::DebugManager::Log("other");
        Debug::DebugManager::Log("other");
        Debug::DebugManager::Log("<set>：objectが見つかりません。(a)");
        for (std::uint64_t i = 0; i < Logging::FoldedRepeats + 2; ++i) Debug::DebugManager::Log("loop");
        Logging::Flush();
        Debug::DebugManager::Log("loop");
        Debug::DebugManager::Log("last");
        Debug::DebugManager::Log("last");
        Logging::Flush();
        lines = manager.Lines();
    }
    const std::string count = std::to_string(Logging::FoldedRepeats);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "<set>：objectが見つかりません。(a)",
                         "\u2026 repeated 4 times",
                         "<set>：objectが見つかりません。(a) [stage:7]",
                         "\u2026 repeated 2 times",
                         "other",
                         "other",
                         "<set>：objectが見つかりません。(a)",
                         "loop",
                         "\u2026 repeated " + count + " times",
                         "loop",
                         "loop",
                         "last",
                         "last",
                     }));
}
