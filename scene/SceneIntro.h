// The reader's one scene: the backdrop, the scrolling document and the flash, on cue with the music.
#pragma once

#include "app/Scene.h"

class GLWindow;

class SceneIntro : public Scene {
public:
    SceneIntro(GLWindow* window, const char* path);
    ~SceneIntro() override;
    bool update(double dt) override;
    void initGL() override;
    void releaseGL() override;
    void onKey(int code) override;
    void onMouse(const MouseInput& input) override;

private:
    GLWindow* window;
};

// Render thread, between frames: the file at `path` (read by the start-up rules) replaces the
// document, which glides in from the bottom edge as on the reveal; before the reveal it is simply
// the document that will be shown. False, with nothing changed, when the file does not open.
bool showDroppedDocument(const char* path, int height);

// Whether the document has been revealed (render thread).
bool documentRevealed();

