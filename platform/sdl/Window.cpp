// The window, its events and the display mode over SDL.
#include "platform/Window.h"

#include <algorithm>
#include <string>
#include <vector>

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

struct KeyRange {
    SDL_Keycode first;
    SDL_Keycode last;
    int vkFirst;
};
// Keys whose codes run in parallel on both sides.
constexpr KeyRange keyRanges[] = {
    {SDLK_a, SDLK_z, 0x41},   {SDLK_0, SDLK_9, 0x30},  {SDLK_F1, SDLK_F12, 0x70},
    {SDLK_F13, SDLK_F24, 0x7C}, {SDLK_KP_1, SDLK_KP_9, 0x61},
};

struct KeyPair {
    SDL_Keycode sdl;
    int vk;
};
constexpr KeyPair keyPairs[] = {
    {SDLK_BACKSPACE, 0x08}, {SDLK_TAB, 0x09},      {SDLK_RETURN, 0x0D},   {SDLK_KP_ENTER, 0x0D},
    {SDLK_PAUSE, 0x13},     {SDLK_CAPSLOCK, 0x14}, {SDLK_ESCAPE, 0x1B},   {SDLK_SPACE, 0x20},
    {SDLK_PAGEUP, 0x21},    {SDLK_PAGEDOWN, 0x22}, {SDLK_END, 0x23},      {SDLK_HOME, 0x24},
    {SDLK_LEFT, 0x25},      {SDLK_UP, 0x26},       {SDLK_RIGHT, 0x27},    {SDLK_DOWN, 0x28},
    {SDLK_PRINTSCREEN, 0x2C}, {SDLK_INSERT, 0x2D}, {SDLK_DELETE, 0x2E},   {SDLK_KP_0, 0x60},
    {SDLK_KP_MULTIPLY, 0x6A}, {SDLK_KP_PLUS, 0x6B}, {SDLK_KP_MINUS, 0x6D}, {SDLK_KP_PERIOD, 0x6E},
    {SDLK_KP_DIVIDE, 0x6F}, {SDLK_NUMLOCKCLEAR, 0x90}, {SDLK_SCROLLLOCK, 0x91},
    {SDLK_LSHIFT, 0x10},    {SDLK_RSHIFT, 0x10},   {SDLK_LCTRL, 0x11},    {SDLK_RCTRL, 0x11},
    {SDLK_LALT, 0x12},      {SDLK_RALT, 0x12},     {SDLK_LGUI, 0x5B},     {SDLK_RGUI, 0x5C},
    {SDLK_APPLICATION, 0x5D}, {SDLK_SEMICOLON, 0xBA}, {SDLK_EQUALS, 0xBB}, {SDLK_COMMA, 0xBC},
    {SDLK_MINUS, 0xBD},     {SDLK_PERIOD, 0xBE},   {SDLK_SLASH, 0xBF},    {SDLK_BACKQUOTE, 0xC0},
    {SDLK_LEFTBRACKET, 0xDB}, {SDLK_BACKSLASH, 0xDC}, {SDLK_RIGHTBRACKET, 0xDD}, {SDLK_QUOTE, 0xDE},
};

int virtualKey(SDL_Keycode key) {
    for (const KeyRange& range : keyRanges)
        if (key >= range.first && key <= range.last) return range.vkFirst + (key - range.first);
    for (const KeyPair& pair : keyPairs)
        if (pair.sdl == key) return pair.vk;
    return 0;
}

// Only keys, the wheel and window events matter; the rest would only fill the queue that the
// main loop drains one event per turn.
constexpr Uint32 ignoredEvents[] = {
    SDL_KEYUP,           SDL_TEXTINPUT,      SDL_TEXTEDITING,   SDL_MOUSEMOTION,  SDL_MOUSEBUTTONDOWN,
    SDL_MOUSEBUTTONUP,   SDL_FINGERDOWN,     SDL_FINGERUP,      SDL_FINGERMOTION, SDL_KEYMAPCHANGED,
    SDL_JOYAXISMOTION,   SDL_JOYBUTTONDOWN,  SDL_JOYBUTTONUP,   SDL_CLIPBOARDUPDATE,
    SDL_DROPTEXT,        SDL_DROPBEGIN,      SDL_AUDIODEVICEADDED, SDL_AUDIODEVICEREMOVED,
};

// The X server's own events pass here (on the thread that pumps) only to see the window being
// destroyed by another client; none of them is queued.
int SDLCALL watchServerEvents(void*, SDL_Event* event) {
    if (event->type != SDL_SYSWMEVENT) return 1;
    const SDL_SysWMmsg* message = event->syswm.msg;
    if (message != nullptr && message->subsystem == SDL_SYSWM_X11 && message->msg.x11.event.type == DestroyNotify)
        windowDestroyedByOthers(message->msg.x11.event.xdestroywindow.window);
    return 0;
}

unsigned long x11WindowOf(SDL_Window* sdl) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return static_cast<unsigned long>(info.info.x11.window);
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
    Window* window = new Window;
    window->sdl = sdl;
    watchWindowLoss(x11WindowOf(sdl));
    return window;
}

void destroyWindow(Window* window) {
    if (window == nullptr) return;
    // Our own destruction is no loss.
    watchWindowLoss(0);
    SDL_DestroyWindow(window->sdl);
    delete window;
}

void showWindow(Window* window) {
    SDL_ShowWindow(window->sdl);
    SDL_DisableScreenSaver();
}

void setWindowHandler(Window* window, WindowHandler* handler) { window->handler = handler; }

bool pumpOneEvent(Window* window) {
    SDL_PumpEvents();
    SDL_Event event;
    if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1) return false;
    const Uint32 ownId = SDL_GetWindowID(window->sdl);
    switch (event.type) {
        case SDL_KEYDOWN: {
            if (event.key.windowID != ownId) break;
            const int key = virtualKey(event.key.keysym.sym);
            if (key != 0) deliver(window, {WindowEvent::KeyDown, key, 0});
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
        case SDL_WINDOWEVENT:
            if (event.window.windowID == ownId && event.window.event == SDL_WINDOWEVENT_CLOSE)
                deliver(window, {WindowEvent::Close, 0, 0});
            break;
        case SDL_DROPCOMPLETE:
            window->dropTaken = false;
            break;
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
        default:
            break;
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
