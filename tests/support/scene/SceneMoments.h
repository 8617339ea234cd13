// The reader scene at a few fixed moments, for drawing the same frames along two GL paths and
// comparing them. The song does not play, so the scene sees position 0 throughout; each moment
// starts from a fresh scene, is set up through the scene's keys and view, and is stepped by whole
// frames of 1/60 s.
#pragma once

#include <memory>

#include "platform/Window.h"
#include "scene/SceneHost.h"
#include "scene/SceneIntro.h"
#include "scene/SceneState.h"

namespace scenetest {

struct Moment {
    const char* name;
    int frames;     // updates of 1/60 s after the set-up
    bool revealed;  // the document shows, at rest
    int key;        // a key the scene gets before the first update (0: none)
    float scrollY;  // with `revealed`: where line 0 rests
};

// Before the reveal (the backdrop alone, and its cross-fade started by F1); after it, scrolling by
// itself; with F1's flash over it; scrolled by hand, F2 having stopped the automatic scrolling (no
// auto-scroll label).
inline constexpr Moment moments[] = {
    {"backdrop", 30, false, 0, 0},
    {"crossfade", 40, false, platform::vk::F1, 0},
    {"revealed", 45, true, 0, 1},
    {"flash", 8, true, platform::vk::F1, 1},
    {"scrolled", 20, true, platform::vk::F2, -333},
};

// A fresh scene in `host`'s current GL context, set up for `moment` and not yet stepped.
inline std::unique_ptr<SceneIntro> startMoment(const Moment& moment, SceneHost* host) {
    scene::state() = {};
    auto reader = std::make_unique<SceneIntro>(host, "");
    reader->initGL();
    scene::ViewState& view = scene::state().view;
    if (moment.revealed) {
        view.textShown = true;
        view.scrollY = moment.scrollY;
        view.scrollEasing = false;
    }
    if (moment.key != 0) reader->onKey(moment.key);
    return reader;
}

}  // namespace scenetest
