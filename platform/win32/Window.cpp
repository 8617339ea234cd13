// The window class, the window, its procedure and the display mode over user32 and gdi32.
#include "platform/Window.h"

#include "platform/win32/Win32.h"

#include <shellapi.h>

#include <string>

#include "platform/win32/Utf8.h"

namespace platform {

namespace {

// Runs a native window for the program and turns its messages into WindowEvent calls on a
// WindowHandler. The class is registered first, then createWindow makes a hidden window, and
// setWindowHandler stores the Window pointer in the window's user data, where windowProc finds it;
// until then messages get the default handling. Posted input arrives through pumpOneEvent, while
// sent messages such as WM_SIZE can reach the handler from inside calls like SetWindowPos. The
// window has to be destroyed before its class is unregistered.
constexpr DWORD windowedStyle = WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD fullscreenStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr DWORD extendedStyle = WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;
static_assert(windowedStyle == 0x06CA0000 && fullscreenStyle == 0x86000000 && extendedStyle == 0x00040100);
// Key codes pass through as the system gives them: the table in Window.h is the system's.
static_assert(vk::Escape == VK_ESCAPE && vk::PageUp == VK_PRIOR && vk::PageDown == VK_NEXT && vk::Up == VK_UP &&
              vk::Down == VK_DOWN && vk::Space == VK_SPACE && vk::M == 'M' && vk::F1 == VK_F1 && vk::F2 == VK_F2 &&
              vk::F11 == VK_F11);
static_assert(vk::A == 'A' && vk::C == 'C' && vk::Insert == VK_INSERT && vk::Plus == VK_OEM_PLUS &&
              vk::Minus == VK_OEM_MINUS && vk::Zero == '0' && vk::Add == VK_ADD && vk::Subtract == VK_SUBTRACT &&
              vk::Numpad0 == VK_NUMPAD0);

// True when the handler took the event; windowProc acts on that only for Close and ScreenSaver.
// The handler isn't tested here because windowProc has already turned away windows without one.
bool deliver(Window* window, const WindowEvent& event) { return window->handler->onWindowEvent(event); }

// Client coordinates are signed: with the mouse captured they run past the edges.
void deliverMouse(Window* window, WindowEvent::Type type, LPARAM lParam) {
    WindowEvent event{type};
    // The cast to short brings the sign back: a low word of 0xFFFB is x = -5, not 65531.
    event.x = static_cast<short>(LOWORD(lParam));
    event.y = static_cast<short>(HIWORD(lParam));
    deliver(window, event);
}

LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* window = reinterpret_cast<Window*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (window == nullptr || window->handler == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
    switch (message) {
        case WM_CLOSE:
            // Handled: the window stays; the program closes it in its own order.
            if (deliver(window, {WindowEvent::Close, 0, 0})) return 0;
            break;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            // System keys go on to the default handling, so Alt+F4 still becomes WM_CLOSE.
            WindowEvent down{WindowEvent::KeyDown, static_cast<int>(wParam), 0};
            down.ctrl = GetKeyState(VK_CONTROL) < 0;
            deliver(window, down);
            break;
        }
        case WM_LBUTTONDOWN:
            // Captured, so the release and the drag arrive from outside the window too.
            SetCapture(hwnd);
            deliverMouse(window, WindowEvent::MouseDown, lParam);
            return 0;
        case WM_LBUTTONUP:
            ReleaseCapture();
            deliverMouse(window, WindowEvent::MouseUp, lParam);
            return 0;
        case WM_MOUSEMOVE: deliverMouse(window, WindowEvent::MouseMove, lParam); return 0;
        case WM_SIZE:
            // Showing the window sends its first size too; only a change is a resize, as with SDL.
            if (wParam != SIZE_MINIMIZED &&
                (LOWORD(lParam) != window->clientWidth || HIWORD(lParam) != window->clientHeight)) {
                // Stored before the delivery, so a WM_SIZE that the handler itself sets off is
                // compared with this size. For a window made at 640 by 480, a first WM_SIZE of 640
                // by 480 is silent and one of 800 by 600 is delivered.
                window->clientWidth = LOWORD(lParam);
                window->clientHeight = HIWORD(lParam);
                WindowEvent resized{WindowEvent::Resized};
                resized.x = window->clientWidth;
                resized.y = window->clientHeight;
                deliver(window, resized);
            }
            break;
        case WM_SETCURSOR:
            if (window->hand && LOWORD(lParam) == HTCLIENT) {
                SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32649)));  // IDC_HAND
                // TRUE ends the message here; the default handling would put the class's arrow
                // back.
                return TRUE;
            }
            break;
        case WM_SYSCOMMAND:
            if ((wParam == SC_SCREENSAVE || wParam == SC_MONITORPOWER) &&
                deliver(window, {WindowEvent::ScreenSaver, 0, 0}))
                return 0;
            break;
        case WM_DROPFILES: {
            const HDROP drop = reinterpret_cast<HDROP>(wParam);
            // The first file only, as only the first argument is the document.
            const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
            if (length > 0) {
                // DragQueryFileW reports the length without the terminator but writes one, so the
                // buffer has one character more, cut off again before narrow.
                std::wstring name(length + 1, L'\0');
                DragQueryFileW(drop, 0, name.data(), length + 1);
                name.resize(length);
                const std::string path = narrow(name);
                // The event points into path, so its text lasts only until deliver returns.
                deliver(window, {WindowEvent::Drop, 0, 0, path.c_str()});
            }
            DragFinish(drop);
            return 0;
        }
        // The wheel's turn is the signed high word, 120 a notch: 0xFF88 is -120, one notch towards
        // the user.
        case WM_MOUSEWHEEL: deliver(window, {WindowEvent::Wheel, 0, static_cast<short>(HIWORD(wParam))}); break;
        default: break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

// A GUI process always has its desktop.
bool displayAvailable() { return true; }

bool registerWindowClass(const char* className) {
    WNDCLASSEXA description{};
    description.cbSize = sizeof description;
    description.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    description.lpfnWndProc = windowProc;
    description.hInstance = programInstance();
    description.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
    description.hbrBackground = CreateSolidBrush(RGB(0, 0, 0));
    description.lpszClassName = className;
    // The class takes over the brush only when registration succeeds.
    if (RegisterClassExA(&description) == 0) {
        DeleteObject(description.hbrBackground);
        return false;
    }
    return true;
}

void unregisterWindowClass(const char* className) {
    WNDCLASSEXA description{};
    description.cbSize = sizeof description;
    if (GetClassInfoExA(programInstance(), className, &description) == 0) return;
    if (UnregisterClassA(className, programInstance()) != 0) DeleteObject(description.hbrBackground);
}

// Returns null when the system makes no window; otherwise the caller owns the result until
// destroyWindow. The window starts hidden, as neither style has WS_VISIBLE.
Window* createWindow(const char* className, int width, int height, bool fullscreen) {
    RECT outer{0, 0, width, height};
    const DWORD style = fullscreen ? fullscreenStyle : windowedStyle;
    // width and height mean the client area, so the rectangle is grown by the frame. With a
    // caption, left and top turn negative, which is why the size is right - left and bottom - top.
    AdjustWindowRectEx(&outer, style, FALSE, extendedStyle);
    const int x = fullscreen ? 0 : CW_USEDEFAULT;
    const int y = fullscreen ? 0 : CW_USEDEFAULT;
    const HWND hwnd = CreateWindowExA(extendedStyle, className, className, style, x, y, outer.right - outer.left,
                                      outer.bottom - outer.top, nullptr, nullptr, programInstance(), nullptr);
    if (hwnd == nullptr) return nullptr;
    Window* window = new Window;
    window->hwnd = hwnd;
    window->dc = GetDC(hwnd);
    window->clientWidth = width;
    window->clientHeight = height;
    DragAcceptFiles(hwnd, TRUE);
    return window;
}

// Accepts null. The order matters: DestroyWindow sends messages to windowProc before it returns,
// so the record is freed only after it. The CS_OWNDC context goes with the window.
void destroyWindow(Window* window) {
    if (window == nullptr) return;
    // Nothing reaches the handler from the window's last messages.
    SetWindowLongPtrA(window->hwnd, GWLP_USERDATA, 0);
    DestroyWindow(window->hwnd);
    delete window;
}

void showWindow(Window* window) { ShowWindow(window->hwnd, SW_SHOW); }

void setWindowResizable(Window* window, bool resizable) {
    LONG_PTR style = GetWindowLongPtrA(window->hwnd, GWL_STYLE);
    if (style & WS_POPUP) return;  // full screen keeps its borderless frame
    style = resizable ? (style | WS_THICKFRAME | WS_MAXIMIZEBOX) : (style & ~(WS_THICKFRAME | WS_MAXIMIZEBOX));
    SetWindowLongPtrA(window->hwnd, GWL_STYLE, style);
    // A changed frame style takes effect only after SWP_FRAMECHANGED makes the system work the
    // frame out again. The outer size stays, so the client area may change and come back as
    // Resized.
    SetWindowPos(window->hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

void resizeWindow(Window* window, int width, int height) {
    RECT outer{0, 0, width, height};
    // The live styles, since setWindowResizable may have changed the frame after creation.
    // clientWidth and clientHeight are left to WM_SIZE, so the handler hears of this resize too.
    AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongPtrA(window->hwnd, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrA(window->hwnd, GWL_EXSTYLE)));
    SetWindowPos(window->hwnd, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER);
}

// A null handler detaches the window from its events; another may be set later.
void setWindowHandler(Window* window, WindowHandler* handler) {
    window->handler = handler;
    SetWindowLongPtrA(window->hwnd, GWLP_USERDATA, handler != nullptr ? reinterpret_cast<LONG_PTR>(window) : 0);
}

// Takes at most one queued message without waiting; false means none was there for this window, so
// a caller can loop until then.
bool pumpOneEvent(Window* window) {
    MSG message;
    // Only the window's own messages: the quit message is never taken.
    if (!PeekMessageA(&message, window->hwnd, 0, 0, PM_REMOVE)) return false;
    TranslateMessage(&message);
    DispatchMessageA(&message);
    return true;
}

// False leaves desktopFullscreen unchanged, and asking for the state already held succeeds without
// touching the window. The flag is set last, so a Resized event sent from within SetWindowPos
// arrives while it still has the old value.
bool setDesktopFullscreen(Window* window, bool on) {
    const HWND hwnd = window->hwnd;
    if (on == window->desktopFullscreen) return true;
    const LONG_PTR style = GetWindowLongPtrA(hwnd, GWL_STYLE);
    if (on) {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        if (!GetMonitorInfoA(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor) ||
            !GetWindowRect(hwnd, &window->windowedRect))
            return false;
        window->windowedStyle = style;
        // A popup over the monitor's whole rectangle; the display mode stays the user's.
        SetWindowLongPtrA(hwnd, GWL_STYLE, static_cast<LONG_PTR>(fullscreenStyle) | (style & WS_VISIBLE));
        const RECT& r = monitor.rcMonitor;
        if (!SetWindowPos(hwnd, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                          SWP_FRAMECHANGED | SWP_NOOWNERZORDER)) {
            SetWindowLongPtrA(hwnd, GWL_STYLE, style);  // left as it was, so the caller's refusal holds
            return false;
        }
    } else {
        // Shown or hidden as it is now, whatever it was when it left.
        SetWindowLongPtrA(hwnd, GWL_STYLE,
                          (window->windowedStyle & ~static_cast<LONG_PTR>(WS_VISIBLE)) | (style & WS_VISIBLE));
        const RECT& r = window->windowedRect;
        if (!SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                          SWP_FRAMECHANGED | SWP_NOOWNERZORDER | SWP_NOZORDER)) {
            SetWindowLongPtrA(hwnd, GWL_STYLE, style);
            return false;
        }
    }
    window->desktopFullscreen = on;
    return true;
}

bool changeDisplayMode(Window*, int width, int height, int bitsPerPixel) {
    static_assert(sizeof(DEVMODEA) == 156);
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    mode.dmBitsPerPel = static_cast<DWORD>(bitsPerPixel);
    mode.dmPelsWidth = static_cast<DWORD>(width);
    mode.dmPelsHeight = static_cast<DWORD>(height);
    // CDS_FULLSCREEN makes the change temporary, without writing it to the registry. A mode that
    // would need a restart counts as refused.
    return ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL;
}

// A null mode brings back the one stored in the registry.
void restoreDisplayMode() { ChangeDisplaySettingsA(nullptr, 0); }

void* getDeviceContext(Window* window) { return window->dc; }

bool releaseDeviceContext(Window* window, void* deviceContext) {
    if (window == nullptr || deviceContext == nullptr) return false;
    // ReleaseDC has no effect on a CS_OWNDC context, so window->dc stays usable afterwards.
    return ReleaseDC(window->hwnd, static_cast<HDC>(deviceContext)) == 1;
}

}  // namespace platform
