// The window, its message loop and the window procedure; all on the main thread.
#include "app/GLWindow.h"

#include <algorithm>
#include <memory>
#include <system_error>

#include "app/Errors.h"
#include "app/TestHooks.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/MessageBox.h"

// Opens the window, pumps its events on the calling thread and turns them into keys, pointer input
// and sizes for the scene. The blocking path starts a render thread and loops until running falls,
// then joins that thread before giving up the device context and window; the caller-driven path
// sets up the context itself and draws one frame per call. The threads meet in atomics: flags such
// as this one, and pointers swapped whole for requests and dropped paths. Until this flag is
// raised, input is ignored, while a close, a drop or a size is still kept.
std::atomic<bool> glReady{false};

namespace {
constexpr int fullscreenBitsPerPixel = 32;

// Ctrl+A and Ctrl+C (or Ctrl+Insert) become the scene's selection commands; every other key
// passes as it came.
int selectionCommand(const platform::WindowEvent& event) {
    if (!event.ctrl) return event.key;
    if (event.key == platform::vk::A) return command::SelectAll;
    if (event.key == platform::vk::C || event.key == platform::vk::Insert) return command::Copy;
    return event.key;
}
}  // namespace

GLWindow::GLWindow(bool fullscreen) : fullscreen(fullscreen) {
    if (!platform::registerWindowClass(title)) throw SimpleError("RegisterClassEx failed!");
}

GLWindow::~GLWindow() {
    // Joinable only when run was left by an exception with the thread still going; destroying a
    // joinable std::thread would terminate the program. A failure to stop is swallowed, as a
    // destructor must not throw.
    if (thread.joinable()) {
        try {
            stopRenderThread();
        } catch (const std::exception&) {
        }
    }
    if (hwnd != nullptr) {
        platform::releaseDeviceContext(hwnd, hdc);
        platform::destroyWindow(hwnd);
        hwnd = nullptr;
    }
    platform::unregisterWindowClass(title);
    // Frees a dropped path that the render thread never fetched.
    delete droppedPath_.exchange(nullptr);
    hooks::note("application deleted");
}

void GLWindow::createWindow() {
    // Full screen switches the display to the picture's own size: no scale there.
    const int scale = fullscreen ? 1 : std::clamp(startScale, minScale, maxScale);
    hwnd = platform::createWindow(title, width * scale, height * scale, fullscreen);
    if (hwnd == nullptr) throw SimpleError("createWindow failed!");
    if (startScale > 0 && !fullscreen) {
        // A resizing frame may take its border from the client area: the size is set again.
        platform::setWindowResizable(hwnd, true);
        platform::resizeWindow(hwnd, width * scale, height * scale);
    }
    // Recorded by hand, because the window handler is not installed yet and no size event can
    // reach this object.
    windowSize.width = width * scale;
    windowSize.height = height * scale;
}

bool GLWindow::zoomKey(const platform::WindowEvent& event) {
    namespace vk = platform::vk;
    if (!event.ctrl || fullscreen || desktop_) return false;
    const int k = event.key;
    const bool larger = k == vk::Plus || k == vk::Add, smaller = k == vk::Minus || k == vk::Subtract;
    if (!larger && !smaller && k != vk::Zero && k != vk::Numpad0) return false;
    // Steps start from the scale the current size gives, so a window dragged by hand continues
    // from there. With the picture at scale 2, Ctrl+Minus asks for exactly 1 x width by 1 x
    // height. At a limit the key still counts as used and the size is set again.
    const int now = fitPicture(windowSize.width, windowSize.height, width, height).scale;
    const int scale = larger ? std::min(now + 1, maxScale) : smaller ? std::max(now - 1, minScale) : minScale;
    platform::setWindowResizable(hwnd, true);
    platform::resizeWindow(hwnd, width * scale, height * scale);
    hooks::noteKey("scale", scale);
    return true;
}

void GLWindow::toggleDesktop() {
    // The flag changes only after the platform agrees, so a refusal leaves it matching the window.
    if (!platform::setDesktopFullscreen(hwnd, !desktop_)) {
        hooks::note("desktop full screen refused");
        return;
    }
    desktop_ = !desktop_;
    hooks::note(desktop_ ? "desktop full screen" : "desktop full screen left");
}

// Undoes the placing of the picture: with an offset of 40 and a scale of 2, window x 240 becomes
// 100. Points in the border are not clamped, so x 10 gives -15.
void GLWindow::toPicture(float& x, float& y) const {
    const int w = windowSize.width, h = windowSize.height;
    if (w == width && h == height) return;
    const PictureFit fit = fitPicture(w, h, width, height);
    x = (x - static_cast<float>(fit.x)) / static_cast<float>(fit.scale);
    y = (y - static_cast<float>(fit.y)) / static_cast<float>(fit.scale);
}

void GLWindow::run() {
    createWindow();
    if (fullscreen && !platform::changeDisplayMode(hwnd, width, height, fullscreenBitsPerPixel)) {
        platform::messageBox(hwnd, "Could not enter in fullscreen mode!", "Warning", platform::BoxStyle::Warning);
        // Cleared before the second createWindow, so that the new window honours startScale, F11
        // and zoom keys work, and no display mode is restored at the end.
        fullscreen = false;
        platform::destroyWindow(hwnd);
        hwnd = nullptr;
        createWindow();
    }
    hdc = platform::getDeviceContext(hwnd);
    platform::setWindowHandler(hwnd, &procedure_);
    platform::showWindow(hwnd);
    if (startDesktop && !fullscreen) toggleDesktop();
    // Raised before the thread exists, so that a lowering from the other side cannot be
    // overwritten.
    running = true;
    try {
        thread = std::thread(renderThreadMain, this);
    } catch (const std::system_error&) {
        throw SimpleError("_beginthreadex failed!");
    }
    // The render thread raises its own priority: the platform sets it for the calling thread.

    while (running) {
        platform::pumpOneEvent(hwnd);
        serveRequests();
        // A close kept during set-up takes effect on the first turn after glReady.
        if (closePending_ && glReady) running = false;
        platform::sleepMs(5);
    }

    // The render thread must have ended before the device context and window it draws to are taken
    // away.
    stopRenderThread();
    const bool released = platform::releaseDeviceContext(hwnd, hdc);
    hdc = nullptr;
    if (!released) throw SimpleError("ReleaseDC failed!");
    platform::setWindowHandler(hwnd, nullptr);
    platform::destroyWindow(hwnd);
    hwnd = nullptr;
    hooks::note("window destroyed");
    if (fullscreen) {
        platform::restoreDisplayMode();
        hooks::note("display mode restored");
    }
}

void GLWindow::openForCaller() {
    createWindow();
    hdc = platform::getDeviceContext(hwnd);
    platform::setWindowHandler(hwnd, &procedure_);
    platform::showWindow(hwnd);
    running = true;
    // Needs the window and device context from above; glReady follows last, so input is acted on
    // only once the context stands.
    setupContext();
    rendering = true;
    glReady = true;
}

void GLWindow::frameByCaller(double dt) {
    serveRequests();
    update(dt);
    platform::swapBuffers(hwnd);
}

void GLWindow::stopRenderThread() {
    // Lowered first, since the frame loop runs while it is set and the join would otherwise never
    // return.
    rendering = false;
    try {
        thread.join();
    } catch (const std::system_error&) {
        throw SimpleError("WaitForSingleObject failed!");
    }
}

void GLWindow::serveRequests() {
    // The exchange takes the request out and its ownership with it, so each is served once and
    // then freed.
    if (const std::unique_ptr<std::string> text{requests.clipboard.exchange(nullptr)})
        hooks::note(platform::setClipboardText(hwnd, text->c_str()) ? "clipboard set" : "clipboard refused");
    if (const std::unique_ptr<std::string> address{requests.address.exchange(nullptr)})
        hooks::note(platform::openAddress(address->c_str()) ? "address opened" : "address refused");
    const bool hand = requests.overLink.load();
    if (hand != handShown_) {
        platform::setHandPointer(hwnd, hand);
        handShown_ = hand;
        hooks::note(hand ? "pointer hand" : "pointer arrow");
    }
}

bool GLWindow::takeDroppedPath(std::string& path) {
    const std::unique_ptr<std::string> dropped(droppedPath_.exchange(nullptr));
    if (!dropped) return false;
    path = std::move(*dropped);
    return true;
}

// True keeps the platform from its default handling of the event.
bool GLWindow::handleEvent(const platform::WindowEvent& event) {
    using platform::WindowEvent;
    if (event.type == WindowEvent::Drop) {
        // An earlier path not yet fetched comes back from the exchange and is deleted here. A null
        // path is kept as an empty string, which takeDroppedPath still reports as a drop.
        delete droppedPath_.exchange(new std::string(event.path != nullptr ? event.path : ""));
        hooks::note("drop kept");
        return true;
    }
    if (event.type == WindowEvent::Resized) {
        windowSize.width = event.x;
        windowSize.height = event.y;
        hooks::note(("window size " + std::to_string(event.x) + "x" + std::to_string(event.y)).c_str());
        const PictureFit fit = fitPicture(event.x, event.y, width, height);
        const std::string place = std::to_string(fit.x) + "," + std::to_string(fit.y);
        hooks::note(("picture scale " + std::to_string(fit.scale) + " at " + place).c_str());
        return false;
    }
    if (!glReady) {
        if (event.type == WindowEvent::Close) {
            closePending_ = true;
            hooks::note("close kept");
            return true;
        }
        if (event.type == WindowEvent::KeyDown) hooks::noteKey("ignored key", event.key);
        if (event.type == WindowEvent::Wheel) hooks::note("ignored wheel");
        return false;
    }
    switch (event.type) {
        case WindowEvent::Close: running = false; return true;
        case WindowEvent::KeyDown:
            // The exchange also lowers the flag, so a second Escape ends the program unless a
            // selection has been reported again in between.
            if (event.key == platform::vk::Escape) {
                // With a selection standing, Escape only clears it.
                if (requests.selectionStanding.exchange(false))
                    onKey(event.key);
                else
                    running = false;
            } else if (event.key == platform::vk::F11 && !fullscreen) {
                // The display-mode full screen of the start-up question stays as it is.
                toggleDesktop();
            } else if (!zoomKey(event)) {
                // Zoom keys are tried first. In either kind of full screen zoomKey declines, so
                // Ctrl+Plus reaches the scene as a plain key.
                onKey(selectionCommand(event));
            }
            return false;
        case WindowEvent::MouseDown:
        case WindowEvent::MouseUp:
        case WindowEvent::MouseMove: {
            MouseInput input;
            input.type = event.type == WindowEvent::MouseDown ? MouseInput::Press
                         : event.type == WindowEvent::MouseUp ? MouseInput::Release
                                                              : MouseInput::Move;
            input.x = static_cast<float>(event.x);
            input.y = static_cast<float>(event.y);
            toPicture(input.x, input.y);
            onMouse(input);
            return false;
        }
        case WindowEvent::Wheel:
            // One event per notch whatever the distance; zero counts as towards the user.
            onKey(event.wheel > 0 ? platform::vk::Up : platform::vk::Down);
            return false;
        case WindowEvent::ScreenSaver: return true;  // refused while the program runs
        case WindowEvent::Drop:
        case WindowEvent::Resized: break;  // kept above, whenever they come
    }
    return false;
}
