/*
 * Paces frames on a 32-bit millisecond clock. Start sets the interval and the base tick. Each due
 * frame moves the base by one interval, or by two after a stall, truncated to whole milliseconds.
 */
#include "times/FPSManager.h"

#include <cmath>

#include "platform/system/Clock.h"

namespace Times {

void FPSManager::Start(float interval, std::uint32_t now)
{
    interval_ = interval;
    keeper_.lastTick = now;
}

bool FPSManager::IsFrameDue() { return IsFrameDue(Platform::timeGetTime()); }

bool FPSManager::IsFrameDue(std::uint32_t now)
{
    // Unsigned subtraction survives the clock's wrap: lastTick 0xFFFFFFF0 and now 0x10 give 32.
    const float elapsed = static_cast<float>(static_cast<std::uint32_t>(now - keeper_.lastTick));
    if (interval_ > elapsed) return false;
    // Example interval 16.67, lastTick 1000, now 1040: elapsed 40 ≥ 33.34, so lastTick becomes
    // trunc(1033.34) = 1033. A stall longer than two intervals is never fully made up.
    const float step = (2.0f * interval_ <= elapsed) ? 2.0f * interval_ : interval_;
    // Whole milliseconds, wrapping like the clock itself (a plain conversion past 2^32 is undefined).
    const double next = std::trunc(static_cast<double>(keeper_.lastTick) + static_cast<double>(step));
    keeper_.lastTick = static_cast<std::uint32_t>(static_cast<std::uint64_t>(next));
    return true;
}

std::uint32_t FPSManager::MillisecondsUntilDue(std::uint32_t now) const
{
    const float elapsed = static_cast<float>(static_cast<std::uint32_t>(now - keeper_.lastTick));
    if (interval_ <= elapsed) return 0;
    // Elapsed 10 with interval 16.67 gives ceil(6.67) = 7.
    return static_cast<std::uint32_t>(std::ceil(interval_ - elapsed));
}

}  // namespace Times
