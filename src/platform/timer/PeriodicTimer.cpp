/*
 * Two periodic timers: ThreadTimer runs the callback on its own thread each period, while
 * ManualTimer only stores the period and callback and runs the callback when Tick is called.
 * ThreadTimer shares stop_ and resting_ with its thread under one mutex, and wake_ wakes the
 * thread whenever either changes. While resting, the thread waits without ticking, and Resume
 * restarts the schedule a full period later.
 */
#include "platform/timer/PeriodicTimer.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Platform {
namespace {

class ThreadTimer : public PeriodicTimer {
public:
    ~ThreadTimer() override { Stop(); }

    bool Start(std::uint32_t periodMs, std::function<void()> callback) override
    {
        std::lock_guard lock(mutex_);
        // Fails while a thread is held; Stop moves the thread out, so Start works again after
        // Stop.
        if (thread_.joinable() || periodMs == 0 || !callback) return false;
        stop_ = false;
        resting_ = false;
        thread_ = std::thread([this, period = std::chrono::milliseconds(periodMs), cb = std::move(callback)] {
            Run(period, cb);
        });
        return true;
    }

    void Stop() override
    {
        // The thread is taken under the lock but joined outside it, since Run needs the mutex to
        // see stop_ and finish.
        std::thread thread;
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
            thread = std::move(thread_);
        }
        wake_.notify_all();
        if (!thread.joinable()) return;
        if (thread.get_id() == std::this_thread::get_id()) {
            thread.detach();  // called from the callback: the loop ends after it returns
        } else {
            thread.join();
        }
    }

    bool IsRunning() const override
    {
        std::lock_guard lock(mutex_);
        // After Stop from inside the callback, thread_ is already empty, so this is false while
        // that callback still runs.
        return thread_.joinable() && !stop_;
    }

    void Rest() override
    {
        std::lock_guard lock(mutex_);
        resting_ = true;
    }

    void Resume() override
    {
        {
            std::lock_guard lock(mutex_);
            if (!resting_) return;
            resting_ = false;
        }
        wake_.notify_all();
    }

    bool Resting() const override
    {
        std::lock_guard lock(mutex_);
        return resting_;
    }

private:
    void Run(std::chrono::milliseconds period, const std::function<void()>& callback)
    {
        using Clock = std::chrono::steady_clock;
        auto next = Clock::now() + period;
        std::unique_lock lock(mutex_);
        while (!stop_) {
            if (resting_) {
                wake_.wait(lock, [this] { return stop_ || !resting_; });
                // The schedule restarts a full period after waking, not from the missed tick.
                next = Clock::now() + period;
                continue;
            }
            // True means stop_ or resting_ was set, so the loop rechecks them; false means the
            // deadline passed.
            if (wake_.wait_until(lock, next, [this] { return stop_ || resting_; })) continue;
            // Unlocked so the callback can call Stop, Rest or Resume without deadlock.
            lock.unlock();
            callback();
            lock.lock();
            // Example: with a 100 ms period, a tick due at 100 that ends at 350 makes next 200;
            // since 300 < 350 it becomes 450.
            next += period;
            const auto now = Clock::now();
            if (next + period < now) next = now + period;  // stalled: no burst of late ticks
        }
    }

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    bool stop_ = false;
    bool resting_ = false;
};

}  // namespace

std::unique_ptr<PeriodicTimer> CreateThreadTimer() { return std::make_unique<ThreadTimer>(); }

bool ManualTimer::Start(std::uint32_t periodMs, std::function<void()> callback)
{
    // A held callback blocks Start; Stop clears it.
    if (callback_ || periodMs == 0 || !callback) return false;
    period_ = periodMs;
    callback_ = std::move(callback);
    return true;
}

void ManualTimer::Stop() { callback_ = nullptr; }

void ManualTimer::Tick()
{
    if (callback_ && !resting_) {
        auto callback = callback_;  // the callback may stop the timer
        callback();
    }
}

}  // namespace Platform
