// The reader's one scene: the backdrop, the scrolling document and the flash, on cue with the music.
#pragma once

#include "app/Scene.h"
#include "scene/SceneHost.h"
#include "scene/SceneStart.h"

class SceneIntro : public Scene {
public:
    // `window` outlives the scene; `path` is read here only. `start` is kept: a plain start's
    // unless the command line or a packed program said otherwise.
    SceneIntro(SceneHost* window, const char* path, const SceneStart& start = {});
    ~SceneIntro() override;
    bool update(double dt) override;
    void initGL() override;
    void releaseGL() override;
    void onKey(int code) override;
    void onMouse(const MouseInput& input) override;

private:
    SceneHost* window;
    SceneStart start;
};

// Render thread, between frames: the file at `path` (read by `rules`, the start-up ones) replaces
// the document, which glides in from the bottom edge as on the reveal; before the reveal it is
// simply the document that will be shown. False, with nothing changed, when the file does not open.
bool showDroppedDocument(const char* path, ReadingRules rules, int height);

// Whether the document has been revealed (render thread).
bool documentRevealed();
