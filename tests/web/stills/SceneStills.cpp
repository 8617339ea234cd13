// The reader scene at a few fixed moments, drawn into a 720 x 480 window and read back: built for
// the build machine it writes them as PPM files, built for the page it keeps them for the page's
// tests, which hold the page's GL (WebGL and the fixed-function emulation) to the native one with
// them. The song does not play, so the scene sees position 0 throughout; the moments are set up
// through the scene's own keys and view, and stepped by whole frames of 1/60 s.
#include <GL/gl.h>

#include <chrono>
#include <memory>
#include <vector>

#include "tests/web/stills/SceneStills.h"

#include "gfx/GLExtensions.h"
#include "gfx/InitialState.h"
#include "platform/GLContext.h"
#include "platform/Window.h"
#include "scene/SceneHost.h"
#include "scene/SceneIntro.h"
#include "scene/SceneState.h"

namespace {

constexpr int width = stillWidth, height = stillHeight;

// The scene picks the ball's highlight by the hour; read at the start, as the scene reads it.
int utcHour() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<int>(std::chrono::duration_cast<std::chrono::hours>(now).count() % 24);
}

std::vector<unsigned char> readBack() {
    std::vector<unsigned char> rgba(std::size_t(width) * height * 4), rgb(std::size_t(width) * height * 3);
    glFinish();
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                rgb[(std::size_t(height - 1 - y) * width + x) * 3 + c] = rgba[(std::size_t(y) * width + x) * 4 + c];
    return rgb;
}

std::vector<unsigned char> draw(const Moment& moment, SceneHost& host) {
    std::unique_ptr<SceneIntro> reader = scenetest::startMoment(moment, &host);
    for (int i = 0; i < moment.frames; ++i) reader->update(1.0 / 60);
    std::vector<unsigned char> image = readBack();
    reader->releaseGL();
    return image;
}

}  // namespace

const Moment* const stillMoments = scenetest::moments;
const int stillMomentCount = sizeof scenetest::moments / sizeof scenetest::moments[0];

std::vector<std::vector<unsigned char>> drawStills(int& hour) {
    std::vector<std::vector<unsigned char>> stills;
    hour = utcHour();
    if (!platform::registerWindowClass("Zarvik scene stills")) return stills;
    platform::Window* window = platform::createWindow("Zarvik scene stills", stillWidth, stillHeight, false);
    if (window == nullptr || !platform::setPixelFormat(window)) return stills;
    platform::GLContextHandle context = platform::createGLContext(window);
    if (context == nullptr || !platform::makeCurrent(window, context) || !gfx::fetchBufferEntryPoints()) return stills;
    gfx::setInitialState();
    glViewport(0, 0, stillWidth, stillHeight);
    SceneHost host;
    for (const Moment& moment : scenetest::moments) stills.push_back(draw(moment, host));
    return stills;
}
