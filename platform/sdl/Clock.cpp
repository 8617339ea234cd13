// Counter, sleep and thread priority over SDL.
#include "platform/Clock.h"

#include <SDL.h>

namespace platform {

std::int64_t counterFrequency() { return static_cast<std::int64_t>(SDL_GetPerformanceFrequency()); }

std::int64_t counterValue() { return static_cast<std::int64_t>(SDL_GetPerformanceCounter()); }

void sleepMs(unsigned milliseconds) { SDL_Delay(milliseconds); }

void setCurrentThreadPriority(ThreadPriority priority) {
    static constexpr SDL_ThreadPriority levels[] = {SDL_THREAD_PRIORITY_NORMAL, SDL_THREAD_PRIORITY_HIGH,
                                                    SDL_THREAD_PRIORITY_TIME_CRITICAL};
    SDL_SetThreadPriority(levels[static_cast<int>(priority)]);
}

}  // namespace platform
