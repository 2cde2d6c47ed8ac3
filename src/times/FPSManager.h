#pragma once

#include <cstdint>

namespace Times {

// The last tick of the frame clock on the timeGetTime scale.
class Timekeeper {
public:
    virtual ~Timekeeper() = default;
    std::uint32_t lastTick = 0;
};

// Decides when the next frame is due. Time advances in whole milliseconds (the fraction of the
// interval is dropped at each frame) and, after a stall, by at most two intervals per frame.
class FPSManager {
public:
    virtual ~FPSManager() = default;

    void Start(float interval, std::uint32_t now);
    bool IsFrameDue();                    // reads timeGetTime
    bool IsFrameDue(std::uint32_t now);   // the same on a given time

    // Milliseconds until the next frame is due on `now` (0 when it is due already).
    std::uint32_t MillisecondsUntilDue(std::uint32_t now) const;

    float Interval() const { return interval_; }
    std::uint32_t LastTick() const { return keeper_.lastTick; }

private:
    Timekeeper keeper_;
    float interval_ = 16.67f;
};

}  // namespace Times
