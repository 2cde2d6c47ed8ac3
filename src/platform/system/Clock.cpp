#include "platform/system/Clock.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <shared_mutex>
#include <thread>

namespace Platform {
namespace {

// The audio device's thread reads the clock too, so a test's replacement is guarded; without one
// (the game) a reading costs one atomic load.
struct TestClock {
    std::atomic<bool> set{false};
    std::shared_mutex mutex;
    std::function<std::uint32_t()> clock;
};

TestClock& Override()
{
    static TestClock instance;
    return instance;
}

}  // namespace

std::uint32_t timeGetTime()
{
    TestClock& test = Override();
    if (test.set.load(std::memory_order_acquire)) {
        std::shared_lock lock(test.mutex);
        if (test.clock) return test.clock();
    }
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()));
}

void SetClockForTesting(std::function<std::uint32_t()> clock)
{
    TestClock& test = Override();
    std::unique_lock lock(test.mutex);
    test.clock = std::move(clock);
    test.set.store(static_cast<bool>(test.clock), std::memory_order_release);
}

void SleepMilliseconds(std::uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace Platform
