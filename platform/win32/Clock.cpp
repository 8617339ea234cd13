// The performance counter, sleeping and thread priorities over kernel32.
#include "platform/Clock.h"

#include "platform/win32/Win32.h"

#include <mmsystem.h>

namespace platform {

std::int64_t counterFrequency() {
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart;
}

std::int64_t counterValue() {
    LARGE_INTEGER value{};
    QueryPerformanceCounter(&value);
    return value.QuadPart;
}

void sleepMs(unsigned milliseconds) {
    // The default timer tick of 15.6 ms would turn the 5 ms polls and the frame pacing's short
    // naps into whole ticks; ask for 1 ms once for the life of the process.
    static const bool fineTimer = timeBeginPeriod(1) == TIMERR_NOERROR;
    (void)fineTimer;
    Sleep(milliseconds);
}

void setCurrentThreadPriority(ThreadPriority priority) {
    static constexpr int levels[] = {THREAD_PRIORITY_NORMAL, THREAD_PRIORITY_HIGHEST, THREAD_PRIORITY_TIME_CRITICAL};
    SetThreadPriority(GetCurrentThread(), levels[static_cast<int>(priority)]);
}

}  // namespace platform
