#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/timer/PeriodicTimer.h"

namespace {

TEST(ManualTimer, TicksOnlyWhenToldAndOnlyWhileRunning)
{
    Platform::ManualTimer timer;
    int ticks = 0;
    timer.Tick();
    EXPECT_FALSE(timer.Start(0, [&] { ++ticks; }));
    ASSERT_TRUE(timer.Start(50, [&] { ++ticks; }));
    EXPECT_EQ(timer.Period(), 50u);
    EXPECT_FALSE(timer.Start(50, [&] { ++ticks; }));
    timer.Tick();
    timer.Tick();
    timer.Stop();
    timer.Tick();
    EXPECT_EQ(ticks, 2);
}

TEST(ThreadTimer, CallbacksNeverOverlapAndNoneRunsAfterStop)
{
    auto timer = Platform::CreateThreadTimer();
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> ticks{0};
    ASSERT_TRUE(timer->Start(1, [&] {
        if (inside.fetch_add(1) != 0) overlaps.fetch_add(1);
        // Longer than the period: a late tick must delay the next, never run beside it.
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        ticks.fetch_add(1);
        inside.fetch_sub(1);
    }));
    EXPECT_TRUE(timer->IsRunning());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ticks.load() < 5 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    timer->Stop();
    const int afterStop = ticks.load();
    EXPECT_GE(afterStop, 5);
    EXPECT_EQ(inside.load(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ticks.load(), afterStop);
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_FALSE(timer->IsRunning());
}

// A timer with nothing to do rests, from inside its callback: no tick runs until it is resumed,
// then the ticks come again.
TEST(ThreadTimer, ARestingTimerTicksNoMoreUntilResumed)
{
    auto timer = Platform::CreateThreadTimer();
    std::atomic<int> ticks{0};
    ASSERT_TRUE(timer->Start(1, [&] {
        if (ticks.fetch_add(1) + 1 == 3) timer->Rest();
    }));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!timer->Resting() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(timer->Resting());
    // Fifty periods and more: a tick now would be a tick of a resting timer.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(ticks.load(), 3);
    EXPECT_TRUE(timer->IsRunning());
    timer->Resume();
    EXPECT_FALSE(timer->Resting());
    while (ticks.load() < 6 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GE(ticks.load(), 6);
    // Stopping a resting timer ends it as well.
    timer->Rest();
    timer->Stop();
    EXPECT_FALSE(timer->IsRunning());
}

TEST(ManualTimer, ARestingTimerIgnoresTicksUntilResumed)
{
    Platform::ManualTimer timer;
    int ticks = 0;
    ASSERT_TRUE(timer.Start(50, [&] { ++ticks; }));
    timer.Rest();
    timer.Tick();
    EXPECT_EQ(ticks, 0);
    timer.Resume();
    timer.Tick();
    EXPECT_EQ(ticks, 1);
}

}  // namespace
