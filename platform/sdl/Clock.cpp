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

void setCurrentThreadPriority(ThreadPriority priority) {
    static constexpr SDL_ThreadPriority levels[] = {SDL_THREAD_PRIORITY_NORMAL, SDL_THREAD_PRIORITY_HIGH,
                                                    SDL_THREAD_PRIORITY_TIME_CRITICAL};
    if (const LoadedSdl* sdl = loadedSdl()) sdl->setThreadPriority(levels[static_cast<int>(priority)]);
}

}  // namespace platform
