// What the application drives: one scene, stepped and drawn on the render thread.
#pragma once

#include "scene/SceneInput.h"

class Scene {
public:
    // Releases everything the scene made, its GL objects too; the context is current.
    virtual ~Scene() {}
    // Steps by dt seconds and draws the whole frame into the back buffer; false asks to end.
    virtual bool update(double dt) = 0;
    // Called once right after construction, and once right before deletion.
    virtual void initGL() = 0;
    virtual void releaseGL() = 0;
    // One key event, a Windows virtual-key code; the wheel arrives as Up or Down. Called on the
    // render thread just before the update that follows the key, never during one.
    virtual void onKey(int key) = 0;
    // One mouse event, handed over as the keys are.
    virtual void onMouse(const MouseInput& input) { (void)input; }
};
