// The window, its events and the display mode over SDL.
#include "platform/Window.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/common/EmbeddedTable.h"
#include "platform/sdl/Video.h"

#include <SDL_syswm.h>

namespace platform {

namespace {

// Class names registered and not yet unregistered; each holds the video subsystem once. Never
// destroyed, so that an exit from another thread cannot pull it from under the main thread.
std::vector<std::string>& registeredClasses = *new std::vector<std::string>;

bool isRegistered(const char* className) {
    return std::find(registeredClasses.begin(), registeredClasses.end(), className) != registeredClasses.end();
}

// Depth bits asked for, best first; SDL fixes the visual when the window is made.
constexpr int depthChoices[] = {32, 24, 16};

// SDL's key for each key of the table in Window.h.
struct KeyPair {
    SDL_Keycode sdl;
    int vk;
};
constexpr KeyPair keyPairs[] = {
    {SDLK_ESCAPE, vk::Escape}, {SDLK_PAGEUP, vk::PageUp}, {SDLK_PAGEDOWN, vk::PageDown},
    {SDLK_UP, vk::Up},         {SDLK_DOWN, vk::Down},     {SDLK_m, vk::M},
    {SDLK_F1, vk::F1},         {SDLK_F2, vk::F2},         {SDLK_F11, vk::F11},
    {SDLK_SPACE, vk::Space},
};

// Keys that count only with Ctrl held.
// clang-format off
constexpr KeyPair ctrlKeyPairs[] = {
    {SDLK_a, vk::A},        {SDLK_c, vk::C},          {SDLK_INSERT, vk::Insert},       {SDLK_EQUALS, vk::Plus},
    {SDLK_PLUS, vk::Plus},  {SDLK_KP_PLUS, vk::Add},  {SDLK_MINUS, vk::Minus},         {SDLK_KP_MINUS, vk::Subtract},
    {SDLK_0, vk::Zero},     {SDLK_KP_0, vk::Numpad0},
};
// clang-format on

// 0 for a key the program does not react to.
int virtualKey(SDL_Keycode key, bool ctrl) {
    for (const KeyPair& pair : keyPairs)
        if (pair.sdl == key) return pair.vk;
    if (ctrl)
        for (const KeyPair& pair : ctrlKeyPairs)
            if (pair.sdl == key) return pair.vk;
    return 0;
}

// Only keys, the mouse and window events matter; the rest would only fill the queue that the
// main loop drains one event per turn.
// clang-format off
constexpr Uint32 ignoredEvents[] = {
    SDL_KEYUP,           SDL_TEXTINPUT,      SDL_TEXTEDITING,
    SDL_FINGERDOWN,     SDL_FINGERUP,      SDL_FINGERMOTION, SDL_KEYMAPCHANGED,
    SDL_JOYAXISMOTION,   SDL_JOYBUTTONDOWN,  SDL_JOYBUTTONUP,   SDL_CLIPBOARDUPDATE,
    SDL_DROPTEXT,        SDL_DROPBEGIN,      SDL_AUDIODEVICEADDED, SDL_AUDIODEVICEREMOVED,
};
// clang-format on

// The X server's own events pass here (on the thread that pumps) only to see the window being
// destroyed by another client; none of them is queued.
int SDLCALL watchServerEvents(void*, SDL_Event* event) {
    if (event->type != SDL_SYSWMEVENT) return 1;
    const SDL_SysWMmsg* message = event->syswm.msg;
    if (message != nullptr && message->subsystem == SDL_SYSWM_X11 && message->msg.x11.event.type == DestroyNotify)
        windowDestroyedByOthers(message->msg.x11.event.xdestroywindow.window);
    return 0;
}

// The largest 32-bit bitmap image of the program's icon (the .ico the Windows build carries as
// APP_ICON; its 256-pixel PNG entry is left to Windows) becomes the window's icon. A program
// without one keeps the window manager's default.
void setProgramIcon(SDL_Window* sdl) {
    const EmbeddedResource* icon = embedded::find(ResourceIcon, 1);
    if (icon == nullptr) return;
    const unsigned char* d = icon->data;
    const std::size_t size = icon->size;
    auto u16 = [d](std::size_t at) { return std::uint32_t(d[at] | d[at + 1] << 8); };
    auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    if (size < 6) return;
    std::size_t bestAt = 0;
    std::uint32_t best = 0;
    for (std::uint32_t i = 0, count = u16(4); i < count && 6 + 16 * (i + 1) <= size; ++i) {
        const std::size_t entry = 6 + 16 * i;
        const std::uint32_t side = d[entry] != 0 ? d[entry] : 256, at = u32(entry + 12), bytes = u32(entry + 8);
        // A headerless bitmap of twice the height: the colour rows, then the mask.
        const bool whole = at < size && bytes <= size - at && bytes >= 40 + side * side * 4 && u32(at) == 40 &&
                           u32(at + 4) == side && u32(at + 8) == 2 * side && u16(at + 14) == 32;
        if (whole && side > best) {
            best = side;
            bestAt = at;
        }
    }
    if (best == 0) return;
    std::vector<Uint32> argb(std::size_t(best) * best);
    const unsigned char* rows = d + bestAt + 40;
    for (std::uint32_t y = 0; y < best; ++y)
        for (std::uint32_t x = 0; x < best; ++x) {
            const unsigned char* p =
                rows + (std::size_t(best - 1 - y) * best + x) * 4;  // bottom-up blue, green, red, alpha
            argb[std::size_t(y) * best + x] = Uint32(p[3]) << 24 | Uint32(p[2]) << 16 | Uint32(p[1]) << 8 | p[0];
        }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(argb.data(), int(best), int(best), 32, int(best * 4),
                                                              SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) return;
    SDL_SetWindowIcon(sdl, surface);
    SDL_FreeSurface(surface);
}

bool deliver(Window* window, const WindowEvent& event) {
    return window->handler != nullptr && window->handler->onWindowEvent(event);
}

}  // namespace

bool registerWindowClass(const char* className) {
    if (className == nullptr || isRegistered(className) || !acquireVideo()) return false;
    for (Uint32 type : ignoredEvents) SDL_EventState(type, SDL_IGNORE);
    SDL_SetEventFilter(watchServerEvents, nullptr);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    // Files dropped onto the window: one event per file, then the drop's end.
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    SDL_EventState(SDL_DROPCOMPLETE, SDL_ENABLE);
    SDL_StopTextInput();
    registeredClasses.emplace_back(className);
    return true;
}

void unregisterWindowClass(const char* className) {
    if (className == nullptr || !isRegistered(className)) return;
    registeredClasses.erase(std::find(registeredClasses.begin(), registeredClasses.end(), className));
    releaseVideo();
}

Window* createWindow(const char* className, int width, int height, bool fullscreen) {
    if (className == nullptr || !isRegistered(className)) return nullptr;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    int x = SDL_WINDOWPOS_UNDEFINED, y = SDL_WINDOWPOS_UNDEFINED;
    if (fullscreen) {
        flags |= SDL_WINDOW_BORDERLESS;
        x = y = 0;
    }
    SDL_Window* sdl = nullptr;
    for (int depth : depthChoices) {
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth);
        sdl = SDL_CreateWindow(className, x, y, width, height, flags);
        if (sdl != nullptr) break;
    }
    if (sdl == nullptr) return nullptr;
    setProgramIcon(sdl);
    Window* window = new Window;
    window->sdl = sdl;
    watchWindowLoss(sdl);
    return window;
}

void destroyWindow(Window* window) {
    if (window == nullptr) return;
    // Our own destruction is no loss.
    watchWindowLoss(nullptr);
    SDL_DestroyWindow(window->sdl);
    delete window;
}

void showWindow(Window* window) {
    SDL_ShowWindow(window->sdl);
    SDL_DisableScreenSaver();
}

void setWindowHandler(Window* window, WindowHandler* handler) { window->handler = handler; }

void setWindowResizable(Window* window, bool resizable) {
    SDL_SetWindowResizable(window->sdl, resizable ? SDL_TRUE : SDL_FALSE);
}

void resizeWindow(Window* window, int width, int height) { SDL_SetWindowSize(window->sdl, width, height); }

bool pumpOneEvent(Window* window) {
    {
        std::lock_guard<std::mutex> hold(eventPumpLock());
        SDL_PumpEvents();
    }
    SDL_Event event;
    if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1) return false;
    const Uint32 ownId = SDL_GetWindowID(window->sdl);
    switch (event.type) {
        case SDL_KEYDOWN: {
            if (event.key.windowID != ownId) break;
            const bool ctrl = (event.key.keysym.mod & KMOD_CTRL) != 0;
            const int key = virtualKey(event.key.keysym.sym, ctrl);
            if (key != 0) {
                WindowEvent down{WindowEvent::KeyDown, key, 0};
                down.ctrl = ctrl;
                deliver(window, down);
            }
            // System keys reach the default handling after the application has seen them:
            // Alt+F4 asks to close, as the window manager's close box does.
            if (event.key.keysym.sym == SDLK_F4 && (event.key.keysym.mod & KMOD_ALT) != 0)
                deliver(window, {WindowEvent::Close, 0, 0});
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (event.wheel.windowID != ownId) break;
            int distance = event.wheel.y;
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) distance = -distance;
            deliver(window, {WindowEvent::Wheel, 0, distance});
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.windowID != ownId || event.button.button != SDL_BUTTON_LEFT) break;
            WindowEvent button{event.type == SDL_MOUSEBUTTONDOWN ? WindowEvent::MouseDown : WindowEvent::MouseUp};
            button.x = event.button.x;
            button.y = event.button.y;
            deliver(window, button);
            break;
        }
        case SDL_MOUSEMOTION: {
            // Only the latest of a run of moves matters; taking them one per turn would let the
            // pointer lag behind and keys wait behind it.
            SDL_Event next;
            while (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
                   next.type == SDL_MOUSEMOTION && next.motion.windowID == event.motion.windowID)
                SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_MOUSEMOTION, SDL_MOUSEMOTION);
            if (event.motion.windowID != ownId) break;
            WindowEvent move{WindowEvent::MouseMove};
            move.x = event.motion.x;
            move.y = event.motion.y;
            deliver(window, move);
            break;
        }
        case SDL_WINDOWEVENT:
            if (event.window.windowID == ownId && event.window.event == SDL_WINDOWEVENT_CLOSE)
                deliver(window, {WindowEvent::Close, 0, 0});
            if (event.window.windowID == ownId && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                WindowEvent resized{WindowEvent::Resized};
                resized.x = event.window.data1;
                resized.y = event.window.data2;
                deliver(window, resized);
            }
            break;
        case SDL_DROPCOMPLETE: window->dropTaken = false; break;
        case SDL_DROPFILE: {
            // Only the first file of a drop counts, as only the first argument does.
            if (event.drop.windowID == ownId && !window->dropTaken)
                deliver(window, {WindowEvent::Drop, 0, 0, event.drop.file});
            window->dropTaken = true;
            SDL_free(event.drop.file);
            break;
        }
        case SDL_QUIT:  // a termination signal, or the last window closed
            deliver(window, {WindowEvent::Close, 0, 0});
            break;
        default: break;
    }
    return true;
}

bool changeDisplayMode(Window* window, int width, int height, int bitsPerPixel) {
    const int display = SDL_GetWindowDisplayIndex(window->sdl);
    if (display < 0) return false;
    SDL_DisplayMode wanted{};
    wanted.format = bitsPerPixel == 32 ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_RGB565;
    wanted.w = width;
    wanted.h = height;
    SDL_DisplayMode closest{};
    // SDL settles for the nearest mode it has; only the exact size counts as a switch.
    if (SDL_GetClosestDisplayMode(display, &wanted, &closest) == nullptr) return false;
    if (closest.w != width || closest.h != height) return false;
    // RGB888 counts as 32 bits per pixel: 24 of colour stored in 4 bytes.
    if (static_cast<int>(SDL_BITSPERPIXEL(closest.format)) < (bitsPerPixel >= 24 ? 24 : bitsPerPixel)) return false;
    if (SDL_SetWindowDisplayMode(window->sdl, &closest) != 0) return false;
    // SDL applies the mode only to a visible window.
    SDL_ShowWindow(window->sdl);
    if (SDL_SetWindowFullscreen(window->sdl, SDL_WINDOW_FULLSCREEN) != 0) {
        SDL_HideWindow(window->sdl);
        return false;
    }
    SDL_DisplayMode current{};
    if (SDL_GetCurrentDisplayMode(display, &current) != 0 || current.w != width || current.h != height) {
        SDL_SetWindowFullscreen(window->sdl, 0);
        SDL_HideWindow(window->sdl);
        return false;
    }
    return true;
}

void restoreDisplayMode() {
    // SDL puts the user's mode back when the full-screen window goes away.
}

void* getDeviceContext(Window* window) { return window->sdl; }

bool releaseDeviceContext(Window* window, void* deviceContext) {
    return window != nullptr && deviceContext == window->sdl;
}

}  // namespace platform
