// Everything the reader scene keeps at module level, in one place, so a test or a reader sees
// all of it: the resources, the bounce table, the flash and the view state.
#pragma once

#include "scene/ViewState.h"

class Texture;
class BitmapFont;
class Flash;
class Icosahedron;
class RibbonMesh;
class PlaneMesh;

namespace scene {

struct SceneState {
    Texture* fontTexture = nullptr;
    Texture* autoScrollTexture = nullptr;
    Texture* redTexture = nullptr;
    Texture* greenTexture = nullptr;
    Texture* blueTexture = nullptr;
    Texture* arrowTexture = nullptr;
    BitmapFont* font = nullptr;
    Flash* flash = nullptr;
    Icosahedron* icosahedron = nullptr;
    RibbonMesh* ribbon = nullptr;
    PlaneMesh* backgroundPlane = nullptr;
    PlaneMesh* arrowPlane = nullptr;
    PlaneMesh* autoScrollPlane = nullptr;
    float bounceTable[bounceTableSize] = {};
    ViewState view;
};

// The one instance; there is only ever one reader scene.
SceneState& state();

}  // namespace scene
