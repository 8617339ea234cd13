// Desktop full screen over SDL. SDL's own asks the window manager (the desktop's full-screen
// state); on an X server without one nobody answers: the window stays as it was while SDL reports
// the desktop's size. There the window is laid over the screen here, and put back.
#include "platform/Window.h"
#include "platform/sdl/Video.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace platform {

namespace {

// The window's X connection and id when no window manager that keeps the desktop's hints runs.
bool unmanagedX11(SDL_Window* sdl, Display*& display, ::Window& xwindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(sdl, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
    display = info.info.x11.display;
    xwindow = info.info.x11.window;
    // A conforming manager names its check window on the root window.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return true;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool named = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &after, &data) == Success &&
                       data != nullptr && count == 1;
    if (data != nullptr) XFree(data);
    return !named;
}

}  // namespace

bool setDesktopFullscreen(Window* window, bool on) {
    Display* display = nullptr;
    ::Window xwindow = 0;
    std::lock_guard<std::mutex> hold(eventPumpLock());
    if (!unmanagedX11(window->sdl, display, xwindow))
        return SDL_SetWindowFullscreen(window->sdl, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
    if (on == window->covering) return true;
    SDL_Rect place{};
    if (on) {
        const int screen = SDL_GetWindowDisplayIndex(window->sdl);
        if (screen < 0 || SDL_GetDisplayBounds(screen, &place) != 0) return false;
        // The server's own geometry: SDL's idea of the place may lag behind a move by another
        // client. Unmanaged, the window's parent is the root window.
        ::Window root = 0;
        int x = 0, y = 0;
        unsigned w = 0, h = 0, border = 0, depth = 0;
        if (XGetGeometry(display, xwindow, &root, &x, &y, &w, &h, &border, &depth) == 0) return false;
        window->windowed = {x, y, static_cast<int>(w), static_cast<int>(h)};
    } else {
        place = window->windowed;
    }
    // The server's configure event brings the new size to SDL and on as a resize.
    XMoveResizeWindow(display, xwindow, place.x, place.y, static_cast<unsigned>(place.w),
                      static_cast<unsigned>(place.h));
    if (on) XRaiseWindow(display, xwindow);
    XFlush(display);
    window->covering = on;
    return true;
}

}  // namespace platform
