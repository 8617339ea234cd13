// The high-resolution counter, sleeping and thread priorities.
#pragma once

#include <cstdint>

namespace platform {

std::int64_t counterFrequency();  // ticks per second
std::int64_t counterValue();
void sleepMs(unsigned milliseconds);
// Sleeps until the counter has reached `deadline` (a counter value); at once if it has.
// Returns no earlier than the deadline, and as close after it as the system's timers allow.
void sleepUntilCounter(std::int64_t deadline);

enum class ThreadPriority { Normal, Highest, TimeCritical };
// Applies to the calling thread; a refusal (no rights) is ignored.
void setCurrentThreadPriority(ThreadPriority priority);

}  // namespace platform
