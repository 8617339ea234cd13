// Counter and sleep over the monotonic clock, as SDL keeps them on this system; thread priority
// through SDL, which knows the ways to ask for it.
#include "platform/Clock.h"

#include <cerrno>
#include <ctime>

#include "platform/sdl/LoadedSdl.h"

namespace platform {

namespace {
#ifdef CLOCK_MONOTONIC_RAW
constexpr clockid_t counterClock = CLOCK_MONOTONIC_RAW;
#else
constexpr clockid_t counterClock = CLOCK_MONOTONIC;
#endif
}  // namespace

std::int64_t counterFrequency() { return 1000000000; }

std::int64_t counterValue() {
    timespec now{};
    clock_gettime(counterClock, &now);
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void sleepMs(unsigned milliseconds) {
    timespec left{time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

void sleepUntilCounter(std::int64_t deadline) {
    // The counter's clock may not take absolute sleeps (the raw one does not), so the deadline
    // is carried over to the monotonic clock; the two differ by a slew of parts per million,
    // which the next turn of the loop sleeps off.
    for (;;) {
        const std::int64_t left = deadline - counterValue();
        if (left <= 0) return;
        timespec wake{};
        clock_gettime(CLOCK_MONOTONIC, &wake);
        const std::int64_t at = std::int64_t(wake.tv_sec) * 1000000000 + wake.tv_nsec + left;
        wake.tv_sec = time_t(at / 1000000000);
        wake.tv_nsec = long(at % 1000000000);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR) {
        }
    }
}

void setCurrentThreadPriority(ThreadPriority priority) {
    static constexpr SDL_ThreadPriority levels[] = {SDL_THREAD_PRIORITY_NORMAL, SDL_THREAD_PRIORITY_HIGH,
                                                    SDL_THREAD_PRIORITY_TIME_CRITICAL};
    if (const LoadedSdl* sdl = loadedSdl()) sdl->setThreadPriority(levels[static_cast<int>(priority)]);
}

}  // namespace platform
