#include "platform/system/Clock.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace Platform {
namespace {

std::function<std::uint32_t()>& TestClock()
{
    static std::function<std::uint32_t()> clock;
    return clock;
}

}  // namespace

std::uint32_t timeGetTime()
{
    if (auto& clock = TestClock()) return clock();
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()));
}

void SetClockForTesting(std::function<std::uint32_t()> clock) { TestClock() = std::move(clock); }

void SleepMilliseconds(std::uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace Platform
