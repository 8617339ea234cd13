// The counter is read as a 64-bit value and converted to double seconds.
#include "app/FrameClock.h"

#include <cmath>
#include <cstdint>

#include "platform/Clock.h"

FrameClock::FrameClock()
    : frequency(static_cast<double>(platform::counterFrequency())),
      last(static_cast<double>(platform::counterValue()) / frequency) {}

double FrameClock::tick() {
    const double now = static_cast<double>(platform::counterValue()) / frequency;
    const double elapsed = now - last;
    last = now;
    return elapsed;
}

void FrameClock::sleepUntil(double seconds) const {
    // One count past the rounded-up deadline, so the reading after the sleep is past it in
    // seconds too, whatever the conversion rounds.
    platform::sleepUntilCounter(static_cast<std::int64_t>(std::ceil(seconds * frequency)) + 1);
}
