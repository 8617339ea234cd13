// The backdrop as it comes out under the three ribbon layers, drawn straight. Left of where the
// third copy's rectangle ends, every pixel of the opaque plane is blended with the ribbons' black
// three times, which depends on the pixel's own colour alone; the GL's own result of those three
// blends is measured once for every channel value, and the checkers' texels are put through it
// into copies of the textures. Where nothing else is drawn between the plane and the ribbons
// (the ball lies further right), the plane is drawn there from the copies, with the depth the
// ribbons write, and the ribbons only to the right of it: the same pixels for a third of the work.
#pragma once

namespace scene {

struct SceneState;
struct FrameInputs;

// The pixel columns a ribbon copy lies left of the one before it on the screen.
constexpr int ribbonCopyShift = 6;
// The backdrop plane's side, in its units.
constexpr float backdropSide = 27;

// Measures the blends (with the ribbons' colour and blending, on the back buffer, which the next
// frame clears) and makes the shaded copies; leaves them out where the GL's blending is not the
// same at every pixel, the window is too small to measure it or the GL cannot read textures back.
void makeShadedBackdrop(SceneState& s, int width, int height);

// Under the plane's matrices: how many pixel columns from the left the plane may be drawn shaded
// in this frame, or 0. Needs one opaque layer, the text and ribbons shown, the plane covering the
// columns wholly and the ball (where the next bounce step puts it) clear of them.
int shadedColumns(const SceneState& s, const FrameInputs& frame);

// Sets the ribbons' blending, as the ribbon pass and the measurement both use it; answers
// whether it differs from (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA), which the caller restores.
bool setRibbonBlend(const SceneState& s);

}  // namespace scene
