// The page's GL: a WebGL 1 context on the canvas with emscripten's fixed-function emulation over
// it, made on the page's one thread. The browser shows the canvas after every frame callback, in
// step with the display: there is no swap to make and no swap interval to set.
#include "platform/GLContext.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <GL/gl.h>

#include <cstdint>

// The emulation's own lookup, which also finds the ARB and EXT names of core entry points.
extern "C" void* emscripten_GetProcAddress(const char* name);

namespace platform {

namespace {

constexpr const char* canvas = "#screen";

// clang-format off
// The emulation sets itself up for a context the way the browser library makes one; a context made
// through html5.h has to announce itself.
EM_JS(void, zarvikWebGLAnnounce, (), {
    Module.useWebGL = true;
    Browser.moduleContextCreatedCallbacks.forEach(function(callback) { callback(); });
});
// clang-format on

}  // namespace

const GLFeatures& glFeatures() {
    static const GLFeatures emulated{false, false, false, false, false, false, false};
    return emulated;
}

bool setPixelFormat(Window*) { return true; }

GLContextHandle createGLContext(Window*) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;  // the native window's pixel format has no multisampling
    attributes.majorVersion = 1;
    attributes.minorVersion = 0;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(canvas, &attributes);
    if (context <= 0) return nullptr;
    return reinterpret_cast<GLContextHandle>(static_cast<std::intptr_t>(context));
}

bool makeCurrent(Window*, GLContextHandle context) {
    const auto handle = static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(reinterpret_cast<std::intptr_t>(context));
    if (emscripten_webgl_make_context_current(handle) != EMSCRIPTEN_RESULT_SUCCESS) return false;
    static bool announced = false;
    if (!announced) {
        announced = true;
        zarvikWebGLAnnounce();
    }
    return true;
}

bool releaseCurrent() { return emscripten_webgl_make_context_current(0) == EMSCRIPTEN_RESULT_SUCCESS; }

bool deleteGLContext(GLContextHandle context) {
    const auto handle = static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(reinterpret_cast<std::intptr_t>(context));
    return emscripten_webgl_destroy_context(handle) == EMSCRIPTEN_RESULT_SUCCESS;
}

void* glProcAddress(const char* name) { return emscripten_GetProcAddress(name); }

bool enableSwapControl(Window*) { return true; }

void swapBuffers(Window*) {}

}  // namespace platform
