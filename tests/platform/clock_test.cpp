// Sleeping to a deadline on the counter, on each backend: never back before the deadline.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/Clock.h"

TEST(Clock, SleepingUntilADeadlineReturnsOnlyOnceTheCounterHasReachedIt) {
    const std::int64_t frequency = platform::counterFrequency();
    // Past, now, shorter than a timer tick, about a frame, and more than one tick of a coarse timer.
    const struct {
        const char* name;
        std::int64_t offset;
    } cases[] = {{"a second ago", -frequency},
                 {"now", 0},
                 {"0.3 ms ahead", frequency * 3 / 10000},
                 {"17 ms ahead", frequency * 17 / 1000},
                 {"40 ms ahead", frequency * 40 / 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t deadline = platform::counterValue() + c.offset;
        platform::sleepUntilCounter(deadline);
        const std::int64_t woke = platform::counterValue();
        EXPECT_GE(woke, deadline);
        // A unit slip (milliseconds for 100 ns steps, say) would sleep for minutes.
        EXPECT_LT(woke - deadline, frequency * 10)
            << "overslept by " << double(woke - deadline) / double(frequency) << " s";
    }
}
