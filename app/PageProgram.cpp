// The reader's application in the page (platform/PageLoop.h): the page has one thread, the
// browser's, so every frame pumps the music feed that a thread runs natively.
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "app/PackedProgram.h"
#include "app/ZarvikReaderFirst.h"
#include "document/Document.h"
#include "music/Playing.h"
#include "music/Xm.h"
#include "platform/PageLoop.h"
#include "scene/SceneIntro.h"
#include "scene/SceneState.h"

namespace {

// Null until open() has run, which is what started() reports. frame() uses it without a check, so
// open() has to come before the first frame.
ZarvikReaderFirst* application = nullptr;
SceneStart start;  // outlives the application, which keeps a copy of it anyway
long frames = 0;

}  // namespace

namespace page {

bool started() { return application != nullptr; }

void prepare() {
    xm::feedByCaller(true);
    packed::loadOwnPayload(start);
}

void open() {
    // The constructor is handed `start` as it stands, so prepare() must have entered the payload
    // before this.
    application = new ZarvikReaderFirst(false, "", start);
    application->openForCaller();
}

void frame() {
    xmPumpFeed();
    // The tick goes straight to the scene. Nothing here sums ticks up to a sixtieth of a second as
    // the native render thread does, so the caller sets the pace.
    application->frameByCaller(application->clock.tick());
    ++frames;
}

bool payloadIntact(const unsigned char* bytes, std::uint32_t size) {
    // Without this test the trailer's address below would lie before the buffer.
    if (size < payload::trailerSize) return false;
    return payload::locate(bytes + size - payload::trailerSize, size).has_value();
}

std::uint32_t documentSize() { return std::uint32_t(start.document.packedSize); }
const char* songTitle() { return xmGetTitle(); }
std::uint32_t muted() { return xmGetMute(); }
std::uint32_t songTime() { return xmGetTime(); }
std::uint32_t songPosition() { return xmGetPosition(); }

// The text is one static buffer that the next call overwrites, so a caller has to be done with it
// or copy it by then.
const char* view() {
    static char text[200];
    const scene::SceneState& s = scene::state();
    // Tenths, cut off and not rounded: an alpha of 0.57 gives 5. -1 means no active flash, which
    // keeps it apart from an active one faded to 0.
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

}  // namespace page
