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

namespace {

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
constexpr DWORD CREATE_WAITABLE_TIMER_HIGH_RESOLUTION = 0x00000002;
#endif

// One timer per sleeping thread, made on its first sleep: a high-resolution one where the system
// has them (Windows 10 1803 on), else a plain one, which wakes on the timer tick that sleepMs
// asks to be 1 ms.
struct ThreadTimer {
    ThreadTimer() {
        handle = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
        if (handle == nullptr) {
            platform::sleepMs(0);  // asks for the fine timer tick
            handle = CreateWaitableTimerW(nullptr, TRUE, nullptr);
        }
    }
    ~ThreadTimer() {
        if (handle != nullptr) CloseHandle(handle);
    }
    ThreadTimer(const ThreadTimer&) = delete;
    ThreadTimer& operator=(const ThreadTimer&) = delete;
    HANDLE handle = nullptr;
};

}  // namespace

void sleepUntilCounter(std::int64_t deadline) {
    static const std::int64_t frequency = counterFrequency();
    thread_local ThreadTimer timer;
    for (;;) {
        std::int64_t left = deadline - counterValue();
        if (left <= 0) return;
        if (left > frequency) left = frequency;  // a second at a time keeps the product below in range
        // Due times are relative (negative) in 100 ns units, rounded up so as not to wake early.
        const std::int64_t units = (left * 10000000 + frequency - 1) / frequency;
        LARGE_INTEGER due{};
        due.QuadPart = -units;
        if (timer.handle == nullptr || !SetWaitableTimer(timer.handle, &due, 0, nullptr, nullptr, FALSE)) {
            sleepMs(static_cast<unsigned>(units / 10000) + 1);
            continue;
        }
        WaitForSingleObject(timer.handle, INFINITE);
    }
}

void setCurrentThreadPriority(ThreadPriority priority) {
    static constexpr int levels[] = {THREAD_PRIORITY_NORMAL, THREAD_PRIORITY_HIGHEST, THREAD_PRIORITY_TIME_CRITICAL};
    SetThreadPriority(GetCurrentThread(), levels[static_cast<int>(priority)]);
}

}  // namespace platform
