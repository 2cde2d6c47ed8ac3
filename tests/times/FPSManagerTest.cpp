/*
 * Checks the frame pacing of Times::FPSManager. Start sets an interval and a start tick. Each
 * IsFrameDue call with a time answers whether a frame is due and may move LastTick forward.
 * RunPolls drives a table of calls on one instance in order, since each call changes the state the
 * next one sees.
 */
#include <gtest/gtest.h>

#include "platform/system/Clock.h"
#include "times/FPSManager.h"

namespace {

struct Poll {
    std::uint32_t now;
    bool due;
    std::uint32_t lastTickAfter;
};

void RunPolls(float interval, std::uint32_t start, std::initializer_list<Poll> polls)
{
    Times::FPSManager clock;
    clock.Start(interval, start);
    for (const Poll& p : polls) {
        SCOPED_TRACE(testing::Message() << "now " << p.now);
        EXPECT_EQ(clock.IsFrameDue(p.now), p.due);
        EXPECT_EQ(clock.LastTick(), p.lastTickAfter);
    }
}

TEST(FPSManager, DueOnlyOnceTheIntervalHasPassed)
{
    // At 1045 the tick moves by whole intervals to 1040, not to 1045, so the 5 ms remainder
    // carries over into the next frame.
    RunPolls(20.0f, 1000, {{1019, false, 1000}, {1020, true, 1020}, {1045, true, 1040}});
}

TEST(FPSManager, CatchesUpByAtMostTwoIntervalsAfterAStall)
{
    // After a 100 ms stall each due call advances the tick by at most two intervals: 1000 to 1040,
    // then to 1080, then one interval to 1100. With the tick equal to now, the fourth call is not
    // due.
    RunPolls(20.0f, 1000,
             {{1100, true, 1040}, {1100, true, 1080}, {1100, true, 1100}, {1100, false, 1100}});
}

TEST(FPSManager, WrapOfTheMillisecondCounterIsHarmless)
{
    // The start is 16 ms before the counter wraps. At 5 the unsigned difference is 21, one
    // interval passes, and 0xFFFFFFF0 + 20 wraps to 4. At 10 only 6 ms have passed; at 24 exactly
    // 20 have.
    RunPolls(20.0f, 0xFFFFFFF0u, {{5, true, 4}, {10, false, 4}, {24, true, 24}});
}

TEST(FPSManager, SixtyFramesASecondRunsAtSixteenMillisecondSteps)
{
    Times::FPSManager clock;
    // The interval is about 16.67 ms, but the recorded ticks come out as whole milliseconds: the
    // first due frame records 16 and the second 32.
    clock.Start(static_cast<float>(1000.0 / 60), 0);
    EXPECT_FALSE(clock.IsFrameDue(16));
    EXPECT_TRUE(clock.IsFrameDue(17));
    EXPECT_EQ(clock.LastTick(), 16u);
    EXPECT_FALSE(clock.IsFrameDue(32));
    EXPECT_TRUE(clock.IsFrameDue(33));
    EXPECT_EQ(clock.LastTick(), 32u);
}

TEST(FPSManager, ReadsTheInjectedClock)
{
    std::uint32_t now = 500;
    Platform::SetClockForTesting([&] { return now; });
    Times::FPSManager clock;
    clock.Start(10.0f, Platform::timeGetTime());
    EXPECT_FALSE(clock.IsFrameDue());
    // Right after Start, the full interval remains until the first frame.
    EXPECT_EQ(clock.MillisecondsUntilDue(now), 10u);
    now = 510;
    EXPECT_TRUE(clock.IsFrameDue());
    // Puts back the real clock for later tests; a failed EXPECT above still reaches this line,
    // because EXPECT does not return.
    Platform::SetClockForTesting({});
}

}  // namespace
