// The counter from the page's high-resolution clock. A page has one thread, the browser's own:
// sleeping only waits (the tools in node), and thread priorities do not exist.
#include "platform/Clock.h"

#include <emscripten.h>

#include <cmath>
#include <ctime>

namespace platform {

std::int64_t counterFrequency() { return 1000000; }

std::int64_t counterValue() { return std::int64_t(std::floor(emscripten_get_now() * 1000.0)); }

void sleepMs(unsigned milliseconds) { sleepUntilCounter(counterValue() + std::int64_t(milliseconds) * 1000); }

void sleepUntilCounter(std::int64_t deadline) {
    while (counterValue() < deadline) {
    }
}

void setCurrentThreadPriority(ThreadPriority) {}

}  // namespace platform
