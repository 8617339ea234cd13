// The application's four operations; init, shutdown and update run on the render thread.
#include "app/ZarvikReaderFirst.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "app/Errors.h"
#include "app/PackedProgram.h"
#include "app/TestHooks.h"
#include "document/Document.h"
#include "gfx/Texture.h"
#include "music/Xm.h"
#include "platform/Window.h"
#include "resources/ResourceIds.h"
#include "scene/SceneIntro.h"
#include "scene/SceneState.h"

namespace {
// The test build's missing-bitmap fault asks for this one, which the program does not have.
constexpr int missingBitmapResource = 99;

// A drop is one input, not the program: one that cannot be read for any reason, memory included,
// is refused as one that does not open is, and the shown document stays.
const char* showDrop(const std::string& path, ReadingRules rules, int height) {
    try {
        return showDroppedDocument(path.c_str(), rules, height) ? "drop shown" : "drop not opened";
    } catch (const std::exception&) {
        return "drop not read";
    }
}

}  // namespace

ZarvikReaderFirst::ZarvikReaderFirst(bool fullscreen, const char* path, const SceneStart& start)
    : GLWindow(fullscreen), path(path), start(start) {}

void ZarvikReaderFirst::init() {
    if (hooks::faultRequested(hooks::Fault::MissingBitmap)) gfx::loadTexture(missingBitmapResource, GL_CLAMP);
    // Stored only once its GL state is set up: a scene that fails there is not shut down later.
    std::unique_ptr<Scene> made(new SceneIntro(this, path, start));
    made->initGL();
    scene = made.release();
    hooks::noteNumber("document lines", static_cast<long>(documentLineCount()));
    // Its result does not matter: if the music cannot start, the program runs silently.
    if (const payload::Contents* packed = packed::packedSong())
        xmPlay(packed->song.data(), static_cast<std::uint32_t>(packed->song.size()), XM_SOURCE_MEMORY);
    else
        xmPlay(reinterpret_cast<const void*>(std::uintptr_t{resource::song}), 0, 0);
    if (xmGetMute() != 0) hooks::note("music muted");
    hooks::note("init");
}

void ZarvikReaderFirst::shutdown() {
    hooks::note("shutdown");
    zoom_.release();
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
        if (key == command::MouseTurn) {
            if (MouseInput input; mouse_.pop(input)) scene->onMouse(input);
            continue;
        }
        hooks::noteKey("key", key);
        // The music's switch is the application's: the scene does not know the player's output.
        if (key == platform::vk::M) {
            xmSetMute(xmGetMute() == 0);
            hooks::note(xmGetMute() != 0 ? "music muted" : "music on");
        }
        scene->onKey(key);
    }
    // Between frames, on the thread that reads the document for every frame.
    std::string dropped;
    if (takeDroppedPath(dropped)) {
        const char* outcome = showDrop(dropped, start.document.rules, height);
        hooks::note(outcome);
        if (std::strcmp(outcome, "drop shown") == 0)
            hooks::noteNumber("document lines", static_cast<long>(documentLineCount()));
    }
    const bool revealed = documentRevealed();
    zoom_.begin(windowSize.width, windowSize.height, width, height);
    if (!scene->update(dt)) running = false;
    zoom_.end();
    if (!revealed && documentRevealed()) {
        // Where the song stood tells a reveal by Space (before the cue) from the cue's own.
        const std::uint32_t position = xmGetPosition();
        hooks::note(
            ("revealed at " + std::to_string(position >> 16) + ":" + std::to_string(position & 0xFFFF)).c_str());
    }
    const scene::SceneState& s = scene::state();
    hooks::noteView(s.view.textShown, s.view.scrollEasing, s.view.autoScroll,
                    static_cast<int>(std::floor(s.view.scrollY)),
                    s.flash != nullptr && s.flash->active ? static_cast<int>(s.flash->alpha * 10) : -1);
}

void ZarvikReaderFirst::onKey(int key) { keys_.push(key); }

void ZarvikReaderFirst::onMouse(const MouseInput& input) {
    if (mouse_.push(input)) keys_.push(command::MouseTurn);
}
