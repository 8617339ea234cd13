// The application's four operations; init, shutdown and update run on the render thread.
#include "app/ZarvikReaderFirst.h"

#include <GL/gl.h>

#include <cstdint>
#include <memory>

#include "app/Errors.h"
#include "app/PackedProgram.h"
#include "app/TestHooks.h"
#include "gfx/Texture.h"
#include "music/Xm.h"
#include "scene/SceneIntro.h"

namespace {
// The test build's missing-bitmap fault asks for this one, which the program does not have.
constexpr int missingBitmapResource = 99;
// The song: raw-data resource 1 of the program itself.
constexpr std::uintptr_t songResource = 1;
}  // namespace

ZarvikReaderFirst::ZarvikReaderFirst(bool fullscreen, const char* path) : GLWindow(fullscreen), path(path) {}

void ZarvikReaderFirst::init() {
    if (hooks::faultRequested(hooks::Fault::MissingBitmap)) gfx::loadTexture(missingBitmapResource, GL_CLAMP);
    // Stored only once its GL state is set up: a scene that fails there is not shut down later.
    std::unique_ptr<Scene> made(new SceneIntro(this, path));
    made->initGL();
    scene = made.release();
    // Its result does not matter: without a song or a device the program runs silently.
    if (const payload::Contents* packed = packed::packedSong())
        xmPlay(packed->song.data(), static_cast<std::uint32_t>(packed->song.size()), XM_SOURCE_MEMORY);
    else
        xmPlay(reinterpret_cast<const void*>(songResource), 0, 0);
    hooks::note("init");
}

void ZarvikReaderFirst::shutdown() {
    hooks::note("shutdown");
    xmPlay(nullptr, 0, 0);
    if (scene == nullptr) return;
    scene->releaseGL();
    delete scene;
    scene = nullptr;
    hooks::note("scene deleted");
}

void ZarvikReaderFirst::update(double dt) {
    hooks::noteFrame();
    if (hooks::faultRequested(hooks::Fault::UpdateThrows)) throw SimpleError("update failed!");
    for (int key; keys_.pop(key);) {
        hooks::noteKey("key", key);
        scene->onKey(key);
    }
    if (!scene->update(dt)) running = false;
}

void ZarvikReaderFirst::onKey(int key) { keys_.push(key); }
