// The one scene state, shared by the scene's lifecycle and its passes.
#include "scene/SceneState.h"

namespace scene {

SceneState& state() {
    // Never destroyed: the render thread may still draw from it while another thread ends the
    // process, and the GL objects it holds are not for the exiting thread to delete.
    static SceneState& instance = *new SceneState;
    return instance;
}

}  // namespace scene
