// Everything the reader scene keeps at module level, in one place, so a test or a reader sees
// all of it: the resources, the bounce table, the flash and the view state.
#pragma once

#include <memory>

#include "gfx/BitmapFont.h"
#include "gfx/Icosahedron.h"
#include "gfx/PlaneMesh.h"
#include "gfx/RibbonCover.h"
#include "gfx/RibbonMesh.h"
#include "gfx/TextBatch.h"
#include "gfx/Texture.h"
#include "scene/Flash.h"
#include "scene/ViewState.h"

namespace scene {

struct SceneState {
    std::unique_ptr<gfx::Texture> fontTexture;
    std::unique_ptr<gfx::Texture> autoScrollTexture;
    std::unique_ptr<gfx::Texture> redTexture;
    std::unique_ptr<gfx::Texture> greenTexture;
    std::unique_ptr<gfx::Texture> blueTexture;
    // The checkers as they come out under the three ribbon layers (ShadedBackdrop.h), where
    // measured; and how many columns from the left this frame's backdrop drew from them.
    std::unique_ptr<gfx::Texture> shadedRedTexture, shadedGreenTexture, shadedBlueTexture;
    int shadedColumns = 0;
    std::unique_ptr<gfx::Texture> arrowTexture;
    std::unique_ptr<gfx::BitmapFont> font;
    std::unique_ptr<gfx::TextBatch> textBatch;  // over `font`
    std::unique_ptr<Flash> flash;
    std::unique_ptr<gfx::Icosahedron> icosahedron;
    std::unique_ptr<gfx::RibbonMesh> ribbon;
    std::unique_ptr<gfx::RibbonCover> ribbonCover;  // the ribbon's pixels in fewer triangles
    std::unique_ptr<gfx::PlaneMesh> backgroundPlane;
    std::unique_ptr<gfx::PlaneMesh> arrowPlane;
    std::unique_ptr<gfx::PlaneMesh> autoScrollPlane;
    float bounceTable[bounceTableSize] = {};
    ViewState view;
    // The text pass calls the font's display lists line by line, as before the batch: the
    // reference the batch's pixels are held to.
    bool textByDisplayLists = false;
    // The passes as first written: every backdrop layer blended, the ribbon drawn whole three
    // times with the depth test, every glyph depth-tested and every line of the document walked.
    // The reference the shortcuts' frames are held to.
    bool referencePasses = false;
};

// The one instance; there is only ever one reader scene.
SceneState& state();

}  // namespace scene
