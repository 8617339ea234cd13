// The counter and sleeps from the standard library's steady clock, for a build without SDL (the
// player alone); thread priorities stay as the system gives them.
#include "platform/Clock.h"

#include <chrono>
#include <thread>

namespace platform {

namespace {
using Steady = std::chrono::steady_clock;
}

std::int64_t counterFrequency() { return std::int64_t(Steady::period::den / Steady::period::num); }

std::int64_t counterValue() { return std::int64_t(Steady::now().time_since_epoch().count()); }

void sleepMs(unsigned milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

void sleepUntilCounter(std::int64_t deadline) {
    std::this_thread::sleep_until(Steady::time_point(Steady::duration(deadline)));
}

void setCurrentThreadPriority(ThreadPriority) {}

}  // namespace platform
