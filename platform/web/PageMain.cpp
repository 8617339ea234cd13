// The page's program: the song and the frame callback. The page has one thread, the browser's;
// the frame callback pumps the music feed that a thread runs natively.
#include <emscripten.h>

#include <cstdint>

#include "music/Playing.h"
#include "music/Xm.h"

namespace {

constexpr std::uintptr_t songResource = 1;
bool started = false;

void frame() { xmPumpFeed(); }

}  // namespace

// The start-up overlay's answer (or #window at once): the show starts. fullscreen is the page's
// own business (the browser's full-screen request goes with the click).
extern "C" EMSCRIPTEN_KEEPALIVE int zarvikPageStart(int fullscreen) {
    (void)fullscreen;
    if (started) return 1;
    started = true;
    // The page may answer before main has run (#window, as the program loads).
    xm::feedByCaller(true);
    return xmPlay(reinterpret_cast<const void*>(songResource), 0, 0);
}

// What the page and its tests read: the milliseconds of song rendered and the song's position.
extern "C" EMSCRIPTEN_KEEPALIVE std::uint32_t zarvikPageSongTime() { return xmGetTime(); }
extern "C" EMSCRIPTEN_KEEPALIVE std::uint32_t zarvikPageSongPosition() { return xmGetPosition(); }

int main() {
    emscripten_set_main_loop(frame, 0, 0);
    return 0;
}
