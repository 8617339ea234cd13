// The reader application: owns the scene, starts and stops the music, passes frames and keys on.
#pragma once

#include "app/GLWindow.h"
#include "app/KeyQueue.h"
#include "app/Scene.h"
#include "scene/SceneStart.h"

class ZarvikReaderFirst : public GLWindow {
public:
    // `path` is the document path as given; it must outlive the object. `start` is kept for
    // the scene, and its reading rules for every dropped file.
    ZarvikReaderFirst(bool fullscreen, const char* path, const SceneStart& start = {});

    void init() override;
    void shutdown() override;
    void update(double dt) override;
    // Main thread: the key waits in `keys` until the next update hands it to the scene, so a
    // key never meets a scene under construction, in a frame step or deleted.
    void onKey(int key) override;
    // Main thread: waits in its own queue as the keys do.
    void onMouse(const MouseInput& input) override;

    Scene* scene = nullptr;  // owned; exists from init to shutdown
    const char* path;        // not owned
    const SceneStart start;

private:
    KeyQueue keys_;
    MouseQueue mouse_;
    ZoomPresenter zoom_;
};
