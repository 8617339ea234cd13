// The high-resolution counter, sleeping and thread priorities.
#pragma once

#include <cstdint>

namespace platform {

std::int64_t counterFrequency();  // ticks per second
std::int64_t counterValue();
void sleepMs(unsigned milliseconds);

enum class ThreadPriority { Normal, Highest, TimeCritical };
// Applies to the calling thread; a refusal (no rights) is ignored.
void setCurrentThreadPriority(ThreadPriority priority);

}  // namespace platform
