// The page's one window: the canvas. Its events come from the browser between frames, on the
// page's one thread, and go to the handler at once. The picture keeps its own size, and the page's
// style fits it into the browser's window whole; pointer positions are taken back to the picture.
#include "platform/Window.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>

namespace platform {

class Window {
public:
    WindowHandler* handler = nullptr;
    int width = 0, height = 0;  // the picture's pixels, the canvas's drawing buffer
    bool pressed = false;
};

namespace {

constexpr const char* canvas = "#screen";
Window theWindow;

// The keys the program knows, the browser's default action withheld: a page's PageDown, Space or
// F1 would scroll or open help behind the show, and F11 is the program's own request for full screen.
constexpr int ownKeys[] = {vk::Escape, vk::PageUp, vk::PageDown, vk::Up, vk::Down,
                           vk::Space,  vk::M,      vk::F1,       vk::F2, vk::F11};

bool deliver(const WindowEvent& event) {
    return theWindow.handler != nullptr && theWindow.handler->onWindowEvent(event);
}

EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent* key, void*) {
    WindowEvent event{WindowEvent::KeyDown};
    event.key = static_cast<int>(key->keyCode);
    event.ctrl = key->ctrlKey != 0;
    deliver(event);
    if (event.ctrl) return event.key == vk::A || event.key == vk::C || event.key == vk::Insert;
    return std::find(std::begin(ownKeys), std::end(ownKeys), event.key) != std::end(ownKeys);
}

EM_BOOL onWheel(int, const EmscriptenWheelEvent* wheel, void*) {
    if (wheel->deltaY == 0) return EM_FALSE;
    WindowEvent event{WindowEvent::Wheel};
    event.wheel = wheel->deltaY < 0 ? 1 : -1;  // the browser's positive is towards the user
    deliver(event);
    return EM_TRUE;
}

// A point of the canvas's box (CSS pixels from its top left) in the picture's pixels: the picture
// is shown whole, centred, at the largest size that fits the box.
void toPicture(const EmscriptenMouseEvent& mouse, int& x, int& y) {
    double boxWidth = 0, boxHeight = 0;
    emscripten_get_element_css_size(canvas, &boxWidth, &boxHeight);
    const double w = theWindow.width, h = theWindow.height;
    const double scale = boxWidth > 0 && boxHeight > 0 ? std::min(boxWidth / w, boxHeight / h) : 1.0;
    const double left = (boxWidth - w * scale) / 2, top = (boxHeight - h * scale) / 2;
    x = static_cast<int>((static_cast<double>(mouse.targetX) - left) / scale);
    y = static_cast<int>((static_cast<double>(mouse.targetY) - top) / scale);
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* mouse, void*) {
    if (mouse->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    WindowEvent event{WindowEvent::MouseMove};
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        event.type = WindowEvent::MouseDown;
        theWindow.pressed = true;
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
        event.type = WindowEvent::MouseUp;
        theWindow.pressed = false;
    }
    toPicture(*mouse, event.x, event.y);
    deliver(event);
    return EM_FALSE;
}

// clang-format off
// A file dropped onto the page (the first, when several were): its bytes go to a file of the page's
// own file system, whose path the drop then carries, as a native drop carries the dropped file's.
EM_JS(void, zarvikWebListenForDrops, (), {
    var page = document.documentElement;
    page.addEventListener("dragover", function(event) { event.preventDefault(); });
    page.addEventListener("drop", function(event) {
        event.preventDefault();
        var files = event.dataTransfer && event.dataTransfer.files;
        if (!files || files.length == 0) return;
        var file = files[0];
        file.arrayBuffer().then(function(buffer) {
            var bytes = new Uint8Array(buffer);
            var at = _malloc(Math.max(bytes.length, 1));
            HEAPU8.set(bytes, at);
            _zarvikWebDrop(at, bytes.length);
            _free(at);
        });
    });
});
// clang-format on

}  // namespace

bool displayAvailable() { return true; }

bool registerWindowClass(const char*) { return true; }
void unregisterWindowClass(const char*) {}

Window* createWindow(const char*, int width, int height, bool) {
    theWindow.width = width;
    theWindow.height = height;
    emscripten_set_canvas_element_size(canvas, width, height);
    static bool listening = false;
    if (!listening) {
        listening = true;
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onKeyDown);
        emscripten_set_wheel_callback(canvas, nullptr, EM_FALSE, onWheel);
        emscripten_set_mousedown_callback(canvas, nullptr, EM_FALSE, onMouse);
        // Moves anywhere, for a drag that leaves the canvas: the canvas covers the page from its
        // top left, so the page's coordinates are the canvas's.
        emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onMouse);
        emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onMouse);
        zarvikWebListenForDrops();
    }
    return &theWindow;
}

void destroyWindow(Window* window) {
    if (window != nullptr) window->handler = nullptr;
}
void showWindow(Window*) {}
void setWindowResizable(Window*, bool) {}
void resizeWindow(Window*, int, int) {}

void setWindowHandler(Window* window, WindowHandler* handler) { window->handler = handler; }

bool pumpOneEvent(Window*) { return false; }

bool setDesktopFullscreen(Window*, bool on) {
    if (!on) return emscripten_exit_fullscreen() == EMSCRIPTEN_RESULT_SUCCESS;
    EmscriptenFullscreenStrategy strategy{};
    strategy.scaleMode = EMSCRIPTEN_FULLSCREEN_SCALE_ASPECT;
    strategy.canvasResolutionScaleMode = EMSCRIPTEN_FULLSCREEN_CANVAS_SCALE_NONE;
    strategy.filteringMode = EMSCRIPTEN_FULLSCREEN_FILTERING_NEAREST;
    const EMSCRIPTEN_RESULT result = emscripten_request_fullscreen_strategy(canvas, EM_TRUE, &strategy);
    return result == EMSCRIPTEN_RESULT_SUCCESS || result == EMSCRIPTEN_RESULT_DEFERRED;
}

// The page never switches the display: its full screen is the browser's.
bool changeDisplayMode(Window*, int, int, int) { return false; }
void restoreDisplayMode() {}

void* getDeviceContext(Window* window) { return window; }
bool releaseDeviceContext(Window*, void*) { return true; }

}  // namespace platform

// The page's drop listener: `bytes` are the dropped file's contents. The document is read by its
// bytes alone, so the file keeps one name in the page's memory: each drop replaces the last, as
// a newer drop replaces one not yet shown, and the page holds one dropped file at most.
extern "C" EMSCRIPTEN_KEEPALIVE void zarvikWebDrop(const unsigned char* bytes, unsigned size) {
    const char* const path = "/tmp/dropped";
    if (std::FILE* file = std::fopen(path, "wb")) {
        const bool written = size == 0 || std::fwrite(bytes, 1, size, file) == size;
        if (std::fclose(file) == 0 && written) {
            platform::WindowEvent event{platform::WindowEvent::Drop};
            event.path = path;
            platform::deliver(event);
        }
    }
}
