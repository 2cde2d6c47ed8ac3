#pragma once

#include <cstdint>
#include <functional>

namespace Platform {

// Milliseconds of a monotonic clock as a wrapping 32-bit value, the engine's time base.
std::uint32_t timeGetTime();

// Tests replace the clock with their own; an empty function restores the real one.
void SetClockForTesting(std::function<std::uint32_t()> clock);

// Sleeps the calling thread for about `milliseconds`.
void SleepMilliseconds(std::uint32_t milliseconds);

}  // namespace Platform
