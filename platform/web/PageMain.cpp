// The page's program: the browser's frame callback drives the reader's application
// (platform/PageLoop.h), and the page's script calls the exports below by name.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdint>
#include <exception>

#include "platform/MessageBox.h"
#include "platform/PageLoop.h"
#include "platform/web/OwnPage.h"

namespace {

void fatal(const std::exception& error) {
    emscripten_cancel_main_loop();
    platform::messageBox(nullptr, error.what(), "Fatal Error", platform::BoxStyle::Error);
}

void frame() {
    try {
        page::frame();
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
    if (page::started()) return 1;
    // The page may answer before main has run (#window, as the program loads).
    page::prepare();
    try {
        page::open();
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
    return page::payloadIntact(bytes, size) ? 1 : 0;
}

// The carried document's size in bytes (0: none), and the title of the song that plays.
extern "C" EMSCRIPTEN_KEEPALIVE std::uint32_t zarvikPageDocumentSize() { return page::documentSize(); }
extern "C" EMSCRIPTEN_KEEPALIVE const char* zarvikPageSongTitle() { return page::songTitle(); }
extern "C" EMSCRIPTEN_KEEPALIVE std::uint32_t zarvikPageMuted() { return page::muted(); }

// What the page and its tests read: the milliseconds of song rendered and the song's position.
extern "C" EMSCRIPTEN_KEEPALIVE std::uint32_t zarvikPageSongTime() { return page::songTime(); }
extern "C" EMSCRIPTEN_KEEPALIVE std::uint32_t zarvikPageSongPosition() { return page::songPosition(); }

// The show as the viewer's test build notes it, for the page's tests (PageLoop.h says what it
// holds). Valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* zarvikPageView() { return page::view(); }

int main() { return 0; }
