// The application's four operations; init, shutdown and update run on the render thread.
#include "app/ZarvikReaderFirst.h"

#include <memory>

#include "app/Errors.h"
#include "app/PlaceholderScene.h"
#include "app/TestHooks.h"
#include "music/Xm.h"
#include "platform/Resources.h"

namespace {

// The test build's missing-bitmap fault asks for this one.
constexpr int missingBitmapResource = 99;

void loadMissingBitmap() {
    platform::Bitmap* bitmap = platform::loadBitmap(missingBitmapResource);
    if (bitmap == nullptr) throw SimpleError("Can't load bitmap from resource");
    platform::deleteBitmap(bitmap);
}

}  // namespace

ZarvikReaderFirst::ZarvikReaderFirst(bool fullscreen, const char* path) : GLWindow(fullscreen), path(path) {}

void ZarvikReaderFirst::init() {
    if (hooks::faultRequested(hooks::Fault::MissingBitmap)) loadMissingBitmap();
    // Stored only once its GL state is set up: a scene that fails there is not shut down later.
    std::unique_ptr<Scene> made(new PlaceholderScene);
    made->initGL();
    scene = made.release();
    // MUSIC: enable when the player lands (plays RCDATA resource 1 of this program, looping).
    // xmPlay(reinterpret_cast<const void*>(std::uintptr_t{1}), 0, 0);
    hooks::note("init");
}

void ZarvikReaderFirst::shutdown() {
    hooks::note("shutdown");
    // MUSIC: enable when the player lands (stops the song).
    // xmPlay(nullptr, 0, 0);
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
