// The GL context over WGL on the window's own device context.
#include "platform/GLContext.h"

#include "platform/win32/Win32.h"

#include <cstdint>

namespace platform {

namespace {

HDC windowDc(Window* window) { return window->dc; }

using ExtensionsStringProc = const char*(WINAPI*)(HDC);
using SwapIntervalProc = BOOL(WINAPI*)(int);

}  // namespace

bool setPixelFormat(Window* window) {
    static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40);
    PIXELFORMATDESCRIPTOR format{};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 32;
    format.cDepthBits = 32;  // the closest the driver has, 24 as a rule
    format.iLayerType = PFD_MAIN_PLANE;
    const HDC dc = windowDc(window);
    const int chosen = ChoosePixelFormat(dc, &format);
    return SetPixelFormat(dc, chosen, &format) != 0;
}

GLContextHandle createGLContext(Window* window) { return wglCreateContext(windowDc(window)); }

bool makeCurrent(Window* window, GLContextHandle context) {
    return wglMakeCurrent(windowDc(window), static_cast<HGLRC>(context)) != 0;
}

bool releaseCurrent() { return wglMakeCurrent(nullptr, nullptr) != 0; }

bool deleteGLContext(GLContextHandle context) {
    return context != nullptr && wglDeleteContext(static_cast<HGLRC>(context)) != 0;
}

void* glProcAddress(const char* name) {
    const PROC proc = wglGetProcAddress(name);
    // Some drivers answer small integers for names they do not know.
    const auto value = reinterpret_cast<std::intptr_t>(proc);
    if (value != 0 && value != 1 && value != 2 && value != 3 && value != -1) return reinterpret_cast<void*>(proc);
    // OpenGL 1.1 itself is exported by the system library, never through the driver.
    static const HMODULE library = GetModuleHandleA("opengl32.dll");
    return library != nullptr ? reinterpret_cast<void*>(GetProcAddress(library, name)) : nullptr;
}

bool enableSwapControl(Window*) {
    // Without the extension-list query, no window-system extension can be trusted.
    const auto extensions = reinterpret_cast<ExtensionsStringProc>(glProcAddress("wglGetExtensionsStringARB"));
    if (extensions == nullptr || !hasExtension(extensions(wglGetCurrentDC()), "WGL_EXT_swap_control")) return false;
    const auto swapInterval = reinterpret_cast<SwapIntervalProc>(glProcAddress("wglSwapIntervalEXT"));
    if (swapInterval != nullptr) swapInterval(1);
    return true;
}

void swapBuffers(Window* window) { SwapBuffers(windowDc(window)); }

}  // namespace platform
