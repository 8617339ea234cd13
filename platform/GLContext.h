// The OpenGL context of the window, made and used on the render thread only.
#pragma once

namespace platform {

class Window;
using GLContextHandle = void*;

// Double-buffered RGBA, 32 colour bits, depth 32 (then 24, then 16 where 32 is refused).
bool setPixelFormat(Window* window);
GLContextHandle createGLContext(Window* window);  // null on failure
bool makeCurrent(Window* window, GLContextHandle context);
bool releaseCurrent();  // no context current on this thread afterwards
bool deleteGLContext(GLContextHandle context);

// Address of a GL entry point by name; null when unknown. A non-null answer does not prove
// the function works: trust the extension string.
void* glProcAddress(const char* name);

// Blank-separated list of window-system extensions of the current context. Lists
// "WGL_EXT_swap_control" exactly when setSwapInterval can take effect.
const char* windowSystemExtensions(Window* window);
void setSwapInterval(int interval);

void swapBuffers(Window* window);

}  // namespace platform
