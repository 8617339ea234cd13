// A reader of one's own: --pack writes a copy of the running program with a document and a song
// after its image, and every start reads such a payload back and plays the show with it.
#pragma once

#include <string>

#include "app/Payload.h"
#include "scene/SceneStart.h"

namespace packed {

// What this program carries, read once at start-up; empty when it carries nothing or its payload
// is damaged (the program is then the plain reader).
const payload::Contents& contents();
// Reads the payload, kept to the end, and enters it in `start`: the document becomes the one shown
// when neither the command line nor "readme.nfo" gives one, and the song's cue moves to its first
// row if it needs to.
void loadOwnPayload(SceneStart& start);
// The song to play in place of the embedded one; null when there is none.
const payload::Contents* packedSong();

struct Request {
    std::string out;
    std::string document;  // empty: keep what the running program shows without a file
    std::string song;      // empty: keep what the running program plays
    bool utf8 = false;     // the document is UTF-8
};

// What --pack reports: each message one line, errors for standard error.
struct Report {
    bool ok = false;
    std::string error;   // set when not ok
    std::string notice;  // set when ok: what was written, and a cue that moved
};
Report pack(const Request& request);

}  // namespace packed
