// The page's program as the browser's frame callback drives it (web/PageMain.cpp): what the page's
// loop and its exported queries need from the application, which defines them (app/PageProgram.cpp).
// open and frame throw the application's errors; the loop stops on one.
#pragma once

#include <cstdint>

namespace page {

// Whether the application was made: a later start then answers at once.
bool started();
// Before the application: the song fed by the frames (the page has one thread), the page's payload
// entered in the show.
void prepare();
// Makes the application and opens its window.
void open();
// One frame: the music fed, the scene stepped by the time measured since the last one.
void frame();

// Whether the page's own file ends in an intact payload (a damaged one is ignored).
bool payloadIntact(const unsigned char* bytes, std::uint32_t size);
// The carried document's size in bytes (0: none).
std::uint32_t documentSize();
// The song that plays: its title, whether it is muted, the milliseconds rendered, its position.
const char* songTitle();
std::uint32_t muted();
std::uint32_t songTime();
std::uint32_t songPosition();
// The show as the viewer's test build notes it, for the page's tests, as JSON: frames drawn,
// whether the document shows, is gliding or scrolls by itself, the screen row of line 0's top, the
// flash's opacity in tenths (-1: none), the document's lines, and whether a selection stands. Valid
// until the next call.
const char* view();

}  // namespace page
