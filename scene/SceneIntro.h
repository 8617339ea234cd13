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

private:
    GLWindow* window;
};

// Steps the flash and draws the white quad over the whole viewport.
void drawFlash();
