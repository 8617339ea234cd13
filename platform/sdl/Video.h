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
};

// Reference-counted SDL video start-up; false when no video driver works.
bool acquireVideo();
void releaseVideo();

}  // namespace platform
