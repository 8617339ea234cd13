// The render thread: GL context set-up and release, frame pacing, and the one fatal-error handler.
#include <GL/gl.h>

#include "app/Errors.h"
#include "app/GLWindow.h"
#include "app/TestHooks.h"
#include "gfx/GLExtensions.h"
#include "gfx/InitialState.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"

namespace {

// A frame is stepped once more than this has passed (the decimal constant for 1/60 s).
constexpr double frameSeconds = 0.0166666666666667;

// The sum of the counter's readings until it is above one frame; at least one reading. In between
// the thread sleeps to the moment the sum passes the frame, a deadline on the counter, so an
// interrupted sleep ends at the same moment and no core is kept spinning; with vertical sync the
// swap has usually blocked that long already and no sleep is needed.
double waitForFrame(FrameClock& clock) {
    double elapsed = 0.0;
    for (;;) {
        elapsed += clock.tick();
        if (elapsed > frameSeconds) return elapsed;
        clock.sleepUntil(clock.last + (frameSeconds - elapsed));
    }
}

const char* glExtensionList() {
    if (hooks::faultRequested(hooks::Fault::MissingBufferObjects)) return "GL_ARB_multitexture ";
    return reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
}

bool swapControlEnabled(platform::Window* window) {
    if (hooks::faultRequested(hooks::Fault::MissingSwapControl)) return false;
    return platform::enableSwapControl(window);
}

}  // namespace

void GLWindow::setupContext() {
    if (!platform::setPixelFormat(hwnd)) throw SimpleError("SetPixelFormat failed!");
    hglrc = platform::createGLContext(hwnd);
    if (hglrc == nullptr) throw SimpleError("wglCreateContext failed!");
    if (!platform::makeCurrent(hwnd, hglrc)) throw SimpleError("wglMakeCurrent failed!");

    // An entry point that does not resolve counts as the extension missing.
    if (!platform::hasExtension(glExtensionList(), "GL_ARB_vertex_buffer_object") || !gfx::fetchBufferEntryPoints())
        throw LoadingError("GL_ARB_vertex_buffer_object", "Necessary extensions unsupported!");

    if (!swapControlEnabled(hwnd))
        platform::messageBox(nullptr, "Could not activate vsync!", "Warning", platform::BoxStyle::Warning);

    gfx::setInitialState();
    init();
}

void GLWindow::releaseContext() {
    shutdown();
    if (hglrc == nullptr) return;
    glFlush();
    if (!platform::releaseCurrent()) throw SimpleError("wglMakeCurrent failed!");
    const bool deleted = platform::deleteGLContext(hglrc);
    hglrc = nullptr;
    if (!deleted) throw SimpleError("wglDeleteContext failed!");
    hooks::note("context deleted");
}

int renderThreadMain(GLWindow* window) {
    platform::setCurrentThreadPriority(platform::ThreadPriority::Highest);
    try {
        window->setupContext();
        // rendering before glReady: a stop request, which the window makes only after glReady,
        // always finds the frame loop's flag up.
        window->rendering = true;
        glReady = true;
        while (window->rendering) {
            window->update(waitForFrame(window->clock));
            platform::swapBuffers(window->hwnd);
        }
        window->releaseContext();
    } catch (const std::exception& error) {
        // Only a failure in the frame loop finds `rendering` up; set-up failures leave the
        // application without a scene to shut down. Read before the box: a close request
        // while it is open lowers the flag, and the music and scene must still go.
        const bool inFrameLoop = window->rendering;
        platform::messageBox(nullptr, error.what(), "Fatal Error", platform::BoxStyle::Error);
        if (inFrameLoop) {
            try {
                window->releaseContext();
            } catch (const std::exception&) {
                // One box per failure; the program is ending anyway.
            }
        }
        window->failed = true;
        window->rendering = false;
        window->running = false;
    }
    hooks::note("render thread ended");
    return 0;
}
