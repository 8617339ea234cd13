// The GL context over SDL. The pixel format is fixed when the window is made (Window.cpp).
#include "platform/GLContext.h"

#include "platform/sdl/Video.h"

namespace platform {

bool setPixelFormat(Window* window) { return window != nullptr && window->sdl != nullptr; }

GLContextHandle createGLContext(Window* window) { return SDL_GL_CreateContext(window->sdl); }

bool makeCurrent(Window* window, GLContextHandle context) {
    return SDL_GL_MakeCurrent(window->sdl, static_cast<SDL_GLContext>(context)) == 0;
}

bool releaseCurrent() { return SDL_GL_MakeCurrent(nullptr, nullptr) == 0; }

bool deleteGLContext(GLContextHandle context) {
    if (context == nullptr) return false;
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
    return true;
}

void* glProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

bool enableSwapControl(Window*) { return SDL_GL_SetSwapInterval(1) == 0; }

void swapBuffers(Window* window) { SDL_GL_SwapWindow(window->sdl); }

}  // namespace platform
