#pragma once

// A periodic tick (the sound system's 50 ms tick). Callbacks never overlap: a late tick delays the
// next one, and after a stall the schedule starts again from now instead of firing a burst.

#include <cstdint>
#include <functional>
#include <memory>

namespace Platform {

class PeriodicTimer {
public:
    virtual ~PeriodicTimer() = default;
    // Starts calling `callback` every `periodMs`. False when already running or the period is 0.
    virtual bool Start(std::uint32_t periodMs, std::function<void()> callback) = 0;
    // After Stop returns no callback runs any more (from inside a callback it only ends the ticks).
    virtual void Stop() = 0;
    virtual bool IsRunning() const = 0;
    // No ticks from now until Resume (from inside a callback as well): a timer with nothing to do
    // sleeps instead of waking every period. Resume starts the period afresh.
    virtual void Rest() = 0;
    virtual void Resume() = 0;
    virtual bool Resting() const = 0;
};

// A timer with a thread of its own.
std::unique_ptr<PeriodicTimer> CreateThreadTimer();

// A timer that ticks only when the test says so, on the test's thread.
class ManualTimer : public PeriodicTimer {
public:
    bool Start(std::uint32_t periodMs, std::function<void()> callback) override;
    void Stop() override;
    bool IsRunning() const override { return static_cast<bool>(callback_); }
    void Rest() override { resting_ = true; }
    void Resume() override { resting_ = false; }
    bool Resting() const override { return resting_; }
    std::uint32_t Period() const { return period_; }
    // Runs the callback once (nothing when stopped or resting).
    void Tick();

private:
    bool resting_ = false;
    std::function<void()> callback_;
    std::uint32_t period_ = 0;
};

}  // namespace Platform
