// What the Win32 backend's files share: the system headers and the window record.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace platform {

class WindowHandler;

class Window {
public:
    HWND hwnd = nullptr;
    // Fetched once when the window is made: the class has CS_OWNDC, so it serves the window's life.
    HDC dc = nullptr;
    WindowHandler* handler = nullptr;
    bool hand = false;                      // the pointer shows a hand over the client area
    int clientWidth = 0, clientHeight = 0;  // as last made or told: a resize reports only a change
    // Desktop full screen: the frame and the place it left, put back when it ends.
    bool desktopFullscreen = false;
    LONG_PTR windowedStyle = 0;
    RECT windowedRect{};
};

// The module the program was started from; resources and the window class live there.
inline HINSTANCE programInstance() { return GetModuleHandleA(nullptr); }

}  // namespace platform
