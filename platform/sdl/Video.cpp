// SDL video start-up shared by the window class, message boxes and GL contexts.
#include "platform/sdl/Video.h"

#include <X11/Xlib.h>

#include <mutex>

namespace platform {

namespace {
std::mutex videoLock;
int videoUsers = 0;
}  // namespace

std::mutex& eventPumpLock() {
    static std::mutex& lock = *new std::mutex;
    return lock;
}

bool acquireVideo() {
    std::lock_guard<std::mutex> hold(videoLock);
    if (videoUsers == 0) {
        // The render thread swaps buffers while the main thread reads events on the same
        // display connection.
        static const bool threadsReady = XInitThreads() != 0;
        (void)threadsReady;
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
        guardDisplayConnection();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
    }
    ++videoUsers;
    return true;
}

void releaseVideo() {
    std::lock_guard<std::mutex> hold(videoLock);
    if (videoUsers > 0 && --videoUsers == 0) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

}  // namespace platform
