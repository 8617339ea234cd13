// The drawing passes of one frame, each stating the GL state it needs.
#pragma once

namespace scene {

struct SceneState;

// What the frame outline computes once per update and the passes share.
struct FrameInputs {
    int width = 0, height = 0;
    float aspect = 1;
    float sine = 0, cosine = 1;  // of the wobble angle
    int row = 0;                 // the row the music player reports
};

void drawBackground(SceneState& s, const FrameInputs& frame);
void drawBall(SceneState& s, const FrameInputs& frame);
// Orthographic, origin top-left, y downward, one unit per pixel, identity modelview.
void enterScreenProjection(const FrameInputs& frame);
void drawRibbons(SceneState& s, const FrameInputs& frame);
void drawText(SceneState& s, const FrameInputs& frame);
void drawIndicators(SceneState& s, const FrameInputs& frame);
// Steps the flash and draws the white quad over the whole viewport.
void drawFlash(SceneState& s);

}  // namespace scene
