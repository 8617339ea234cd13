// FrameClock against the counter it reads: each tick covers exactly the time since the last.
#include <gtest/gtest.h>

#include "app/FrameClock.h"
#include "platform/Clock.h"

namespace {

double seconds(std::int64_t from, std::int64_t to) {
    return static_cast<double>(to - from) / static_cast<double>(platform::counterFrequency());
}

}  // namespace

TEST(FrameClock, FirstTickMeasuresFromConstruction) {
    const std::int64_t beforeConstruction = platform::counterValue();
    FrameClock clock;
    const std::int64_t afterConstruction = platform::counterValue();
    platform::sleepMs(20);
    const std::int64_t beforeTick = platform::counterValue();
    const double first = clock.tick();
    const std::int64_t afterTick = platform::counterValue();
    EXPECT_GE(first, seconds(afterConstruction, beforeTick));
    EXPECT_LE(first, seconds(beforeConstruction, afterTick));
}

TEST(FrameClock, TicksAddUpToTheTimeSinceConstructionWithoutGapsOrOverlap) {
    const std::int64_t beforeConstruction = platform::counterValue();
    FrameClock clock;
    const std::int64_t afterConstruction = platform::counterValue();
    double sum = 0.0;
    std::int64_t beforeLast = 0;
    for (int i = 0; i < 5; ++i) {
        platform::sleepMs(2);
        beforeLast = platform::counterValue();
        const double dt = clock.tick();
        EXPECT_GT(dt, 0.0);
        sum += dt;
    }
    const std::int64_t afterLast = platform::counterValue();
    EXPECT_GE(sum, seconds(afterConstruction, beforeLast) - 1e-9);
    EXPECT_LE(sum, seconds(beforeConstruction, afterLast) + 1e-9);
}

TEST(FrameClock, TheReadingAfterASleepUntilADeadlineIsPastIt) {
    // What the frame loop relies on: after sleeping to the moment a sum of readings passes a
    // frame, the next reading has passed it in seconds, not merely in counter values.
    FrameClock clock;
    for (const double ahead : {0.0, 0.0001, 0.005, 0.0166666666666667}) {
        SCOPED_TRACE(ahead);
        clock.tick();
        const double deadline = clock.last + ahead;
        clock.sleepUntil(deadline);
        EXPECT_GT(clock.tick(), ahead);
        EXPECT_GT(clock.last, deadline);
    }
}
