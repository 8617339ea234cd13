// The counter is read as a 64-bit value and converted to double seconds.
#include "app/FrameClock.h"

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
