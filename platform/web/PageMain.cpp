// The page's program: the song and the frame callback. The page has one thread, the browser's;
// the frame callback pumps the music feed that a thread runs natively.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdint>

#include <optional>

#include "app/Payload.h"
#include "music/Playing.h"
#include "music/Xm.h"

namespace {

constexpr std::uintptr_t songResource = 1;
bool started = false;
// What a page written by --pack carries: its document and song.
std::optional<payload::Contents> carried;

void frame() { xmPumpFeed(); }

// The keys as the viewer reads them, by the browser's key codes (the Windows virtual-key codes
// the program numbers its keys by). M turns the music off and on, auto-repeats too, as natively.
constexpr unsigned long keyM = 0x4D;

EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent* event, void*) {
    if (event->keyCode == keyM && !event->ctrlKey && !event->altKey && !event->metaKey) {
        xmSetMute(xmGetMute() == 0);
        return EM_TRUE;
    }
    return EM_FALSE;
}

}  // namespace

// The start-up overlay's answer (or #window at once): the show starts. fullscreen is the page's
// own business (the browser's full-screen request goes with the click).
extern "C" EMSCRIPTEN_KEEPALIVE int zarvikPageStart(int fullscreen) {
    (void)fullscreen;
    if (started) return 1;
    started = true;
    // The page may answer before main has run (#window, as the program loads).
    xm::feedByCaller(true);
    if (carried && (carried->flags & payload::HasSong) && !carried->song.empty())
        return xmPlay(carried->song.data(), std::uint32_t(carried->song.size()), XM_SOURCE_MEMORY);
    return xmPlay(reinterpret_cast<const void*>(songResource), 0, 0);
}

// The page's payload element, decoded by the page: parts and trailer as payload::build made them.
// A damaged one is ignored, as a packed program ignores its own. Nonzero when it was sound.
extern "C" EMSCRIPTEN_KEEPALIVE int zarvikPageLoadPayload(const unsigned char* bytes, std::uint32_t size) {
    if (size < payload::trailerSize) return 0;
    const auto location = payload::locate(bytes + size - payload::trailerSize, size);
    if (!location) return 0;
    carried = payload::unpack(*location, bytes + location->imageSize);
    return carried ? 1 : 0;
}

// The carried document's size in bytes (0: none), and the title of the song that plays.
extern "C" EMSCRIPTEN_KEEPALIVE std::uint32_t zarvikPageDocumentSize() {
    return carried && (carried->flags & payload::HasDocument) ? std::uint32_t(carried->document.size()) : 0;
}
extern "C" EMSCRIPTEN_KEEPALIVE const char* zarvikPageSongTitle() { return xmGetTitle(); }
extern "C" EMSCRIPTEN_KEEPALIVE std::uint32_t zarvikPageMuted() { return xmGetMute(); }

// What the page and its tests read: the milliseconds of song rendered and the song's position.
extern "C" EMSCRIPTEN_KEEPALIVE std::uint32_t zarvikPageSongTime() { return xmGetTime(); }
extern "C" EMSCRIPTEN_KEEPALIVE std::uint32_t zarvikPageSongPosition() { return xmGetPosition(); }

int main() {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onKeyDown);
    emscripten_set_main_loop(frame, 0, 0);
    return 0;
}
