// The one top-level window, its events and the display mode. Main thread only.
#pragma once

namespace platform {

class Window;

// The keys the program reacts to, as Windows virtual-key codes: the key numbering everywhere
// above this layer. The Windows backend passes its own codes on; the SDL backend translates
// these keys and no others.
namespace vk {
constexpr int Escape = 0x1B;
constexpr int PageUp = 0x21, PageDown = 0x22, Up = 0x26, Down = 0x28;
constexpr int Space = 0x20, M = 0x4D;
constexpr int F1 = 0x70, F2 = 0x71, F11 = 0x7A;
// Only with Ctrl held (the event's `ctrl`): select all, copy, copy.
constexpr int A = 0x41, C = 0x43, Insert = 0x2D;
// Only with Ctrl held: a larger, a smaller, the first scale (main keys and keypad).
constexpr int Plus = 0xBB, Minus = 0xBD, Zero = 0x30, Add = 0x6B, Subtract = 0x6D, Numpad0 = 0x60;
}  // namespace vk

struct WindowEvent {
    enum Type {
        KeyDown,      // key: virtual-key code; auto-repeats arrive as further KeyDown events
        Wheel,        // wheel: signed distance, positive away from the user
        Close,        // close box, Alt+F4, the window manager
        ScreenSaver,  // the system wants to start the screen saver or power the monitor down
        Drop,         // path: a file dropped onto the window (the first, when several were)
        MouseDown,    // x, y: the left button pressed in the client area, pixels from its top left
        MouseUp,      // x, y: the left button released (also outside, when pressed inside)
        MouseMove,    // x, y: the pointer moved over the client area, or anywhere while pressed
        Resized,      // x, y: the client area's new width and height
    };
    Type type;
    int key = 0;
    int wheel = 0;
    const char* path = nullptr;  // UTF-8; valid only while the event is delivered
    int x = 0, y = 0;
    bool ctrl = false;  // KeyDown: a Ctrl key was held
};

// Receives the window's events on the main thread. Returning true means the event was handled
// and the default handling is skipped (a Close then does not destroy the window; a ScreenSaver
// request is refused).
class WindowHandler {
public:
    virtual bool onWindowEvent(const WindowEvent& event) = 0;

protected:
    ~WindowHandler() = default;
};

// Whether windows and boxes can be shown at all: false when no display can be reached (on Linux:
// neither an X server nor a Wayland compositor, and no display-less driver asked for by name).
bool displayAvailable();

// The class name doubles as the window title. False when registration fails.
bool registerWindowClass(const char* className);
void unregisterWindowClass(const char* className);

// Windowed: caption, system menu and minimise box, not resizable, client area exactly
// width x height. Full screen: a borderless window at (0, 0) of that size. Hidden until
// showWindow. Null on failure.
Window* createWindow(const char* className, int width, int height, bool fullscreen);
void destroyWindow(Window* window);
void showWindow(Window* window);
// A frame the user may resize and maximise (windowed only), and the client area set to a size.
void setWindowResizable(Window* window, bool resizable);
void resizeWindow(Window* window, int width, int height);

// Events go to `handler` from now on; null stops delivery (events then take the default path).
void setWindowHandler(Window* window, WindowHandler* handler);

// Takes at most one event addressed to the window and delivers it. False when there was none.
bool pumpOneEvent(Window* window);

// On: the window covers its monitor at the desktop's own display mode (no mode switch),
// borderless. Off: back to the window it was, frame, place and size. False when refused.
bool setDesktopFullscreen(Window* window, bool on);

// Switches the display to width x height at bitsPerPixel for the full-screen window. The result
// is the mode actually set: false when the display did not end up in that mode.
bool changeDisplayMode(Window* window, int width, int height, int bitsPerPixel);
// Puts back the display mode the user had.
void restoreDisplayMode();

// The window's drawing surface handle (the device context on Windows). Fetched once.
void* getDeviceContext(Window* window);
bool releaseDeviceContext(Window* window, void* deviceContext);

}  // namespace platform
