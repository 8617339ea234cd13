// What the SDL backend's files share: the video subsystem's lifetime and the window record.
#pragma once

#include <SDL.h>

#include <atomic>

namespace platform {

class WindowHandler;

class Window {
public:
    SDL_Window* sdl = nullptr;
    WindowHandler* handler = nullptr;
    bool fullscreen = false;
    bool displaySwitched = false;
    bool dropTaken = false;  // the drop under way has delivered its first file
};

// Reference-counted SDL video start-up; false when no video driver works.
bool acquireVideo();
void releaseVideo();

}  // namespace platform
