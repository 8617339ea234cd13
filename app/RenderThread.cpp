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
// Sleeping ends this long before the deadline and the counter is watched for the rest: a
// sleep may overrun by a scheduler tick, a spin does not, and a sleeping thread leaves the
// core to the music's feed thread where no vertical sync blocks the swap.
constexpr double spinSeconds = 0.002;

// The sum of the counter's readings until it is above one frame; at least one reading.
double waitForFrame(FrameClock& clock) {
    double elapsed = 0.0;
    for (;;) {
        elapsed += clock.tick();
        if (elapsed > frameSeconds) return elapsed;
        const double idle = frameSeconds - elapsed - spinSeconds;
        if (idle >= 0.001) platform::sleepMs(static_cast<unsigned>(idle * 1000.0));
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
