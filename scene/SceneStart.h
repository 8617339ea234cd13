// What the command line and a packed program decide about the scene before any window exists,
// handed to the application and on to the scene in one value.
#pragma once

#include "document/Document.h"
#include "scene/ViewState.h"

struct SceneStart {
    DocumentSettings document;  // the reading rules, and the document a packed program carries
    scene::MusicCue cue;        // the show's own, or a packed song's first row
};
