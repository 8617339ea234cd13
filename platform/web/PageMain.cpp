// The page's program: the reader's application driven by the browser's frame callback. The page
// has one thread, the browser's: every callback steps the scene by the time measured since the
// last one and pumps the music feed that a thread runs natively.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>

#include "app/PackedProgram.h"
#include "app/ZarvikReaderFirst.h"
#include "document/Document.h"
#include "music/Playing.h"
#include "music/Xm.h"
#include "platform/MessageBox.h"
#include "platform/web/OwnPage.h"
#include "scene/SceneIntro.h"
#include "scene/SceneState.h"

namespace {

ZarvikReaderFirst* application = nullptr;
SceneStart start;  // outlives the application, which keeps a copy of it anyway
long frames = 0;

void fatal(const std::exception& error) {
    emscripten_cancel_main_loop();
    platform::messageBox(nullptr, error.what(), "Fatal Error", platform::BoxStyle::Error);
}

void frame() {
    try {
        xmPumpFeed();
        application->frameByCaller(application->clock.tick());
        ++frames;
    } catch (const std::exception& error) {
        fatal(error);
    }
}

}  // namespace

// The start-up overlay's answer (or #window at once): the show starts in the page. Full screen is
// the page's own business (the browser's full-screen request goes with the click). Nonzero once
// the show runs.
extern "C" EMSCRIPTEN_KEEPALIVE int zarvikPageStart(int fullscreen) {
    (void)fullscreen;
    if (application != nullptr) return 1;
    // The page may answer before main has run (#window, as the program loads).
    xm::feedByCaller(true);
    packed::loadOwnPayload(start);
    try {
        application = new ZarvikReaderFirst(false, "", start);
        application->openForCaller();
    } catch (const std::exception& error) {
        fatal(error);
        return 0;
    }
    emscripten_set_main_loop(frame, 0, 0);
    return 1;
}

// The page's payload element, decoded by the page: parts and trailer as payload::build made them,
// the page's own file as a packed program's. A damaged one is ignored, as a packed program ignores
// its own. Nonzero when it was sound.
extern "C" EMSCRIPTEN_KEEPALIVE int zarvikPageLoadPayload(const unsigned char* bytes, std::uint32_t size) {
    platform::setOwnPage(bytes, size);
    if (size < payload::trailerSize) return 0;
    return payload::locate(bytes + size - payload::trailerSize, size) ? 1 : 0;
}

// The carried document's size in bytes (0: none), and the title of the song that plays.
extern "C" EMSCRIPTEN_KEEPALIVE std::uint32_t zarvikPageDocumentSize() {
    return std::uint32_t(start.document.packedSize);
}
extern "C" EMSCRIPTEN_KEEPALIVE const char* zarvikPageSongTitle() { return xmGetTitle(); }
extern "C" EMSCRIPTEN_KEEPALIVE std::uint32_t zarvikPageMuted() { return xmGetMute(); }

// What the page and its tests read: the milliseconds of song rendered and the song's position.
extern "C" EMSCRIPTEN_KEEPALIVE std::uint32_t zarvikPageSongTime() { return xmGetTime(); }
extern "C" EMSCRIPTEN_KEEPALIVE std::uint32_t zarvikPageSongPosition() { return xmGetPosition(); }

// The show as the viewer's test build notes it, for the page's tests: frames drawn, whether the
// document shows, is gliding or scrolls by itself, the screen row of line 0's top, the flash's
// opacity in tenths (-1: none), the document's lines, and whether a selection stands. Valid until
// the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* zarvikPageView() {
    static char text[200];
    const scene::SceneState& s = scene::state();
    const int flash = s.flash != nullptr && s.flash->active ? static_cast<int>(s.flash->alpha * 10) : -1;
    const bool selection = application != nullptr && application->requests.selectionStanding.load();
    std::snprintf(text, sizeof text,
                  "{\"frames\":%ld,\"shown\":%d,\"gliding\":%d,\"auto\":%d,\"top\":%d,\"flash\":%d,\"lines\":%lu,"
                  "\"selection\":%d}",
                  frames, s.view.textShown ? 1 : 0, s.view.scrollEasing ? 1 : 0, s.view.autoScroll ? 1 : 0,
                  static_cast<int>(std::floor(s.view.scrollY)), flash, static_cast<unsigned long>(documentLineCount()),
                  selection ? 1 : 0);
    return text;
}

int main() { return 0; }
