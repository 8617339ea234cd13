// SDL video start-up shared by the window class, message boxes and GL contexts.
#include "platform/sdl/Video.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform {

namespace {
std::mutex videoLock;
int videoUsers = 0;

// SDL falls back on these when no display answers: they show nothing anyone could see, so they
// count only when the user names a driver.
constexpr const char* displaylessDrivers[] = {"offscreen", "dummy", "evdev"};

// The drivers SDL would try, in its own order, once no Wayland compositor can be reached: SDL's
// Wayland attempt would then only add a line of the Wayland library's own to the terminal.
constexpr const char* driversWithoutWayland = "x11,kmsdrm";

bool waylandReachable() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    return std::getenv("WAYLAND_SOCKET") != nullptr || std::getenv("XDG_RUNTIME_DIR") != nullptr ||
           (display != nullptr && display[0] == '/');
}

bool reachesADisplay() {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked != nullptr && *asked != '\0') return true;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) return false;
    for (const char* displayless : displaylessDrivers)
        if (std::strcmp(driver, displayless) == 0) return false;
    return true;
}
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
        if (!waylandReachable()) SDL_SetHint(SDL_HINT_VIDEODRIVER, driversWithoutWayland);
        guardDisplayConnection();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
        if (!reachesADisplay()) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
            return false;
        }
        watchDisplayConnection();
    }
    ++videoUsers;
    return true;
}

bool displayAvailable() {
    if (!acquireVideo()) return false;
    releaseVideo();
    return true;
}

void releaseVideo() {
    std::lock_guard<std::mutex> hold(videoLock);
    if (videoUsers > 0 && --videoUsers == 0) {
        stopWatchingDisplayConnection();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
}

}  // namespace platform
