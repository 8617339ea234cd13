// The mouse over the text view: selecting by cells, the selection commands, and the addresses
// under the pointer. Render thread; the drawing pass for the band is here too.
#pragma once

#include "scene/DesktopRequests.h"
#include "scene/SceneInput.h"
#include "scene/Selection.h"

namespace scene {

struct SceneState;
struct ViewState;
struct FrameInputs;

struct PointerState {
    Selection selection;
    bool seen = false;   // the pointer has been over the window
    float x = 0, y = 0;  // where it was last, client pixels
    bool overLink = false;
};

PointerState& pointer();

// One mouse input. A press and release without leaving the pressed cell is a click: it clears
// the selection and opens the address under it.
void handleMouse(const MouseInput& input, const ViewState& view, DesktopRequests& requests);
// Ctrl+A, Ctrl+C and Escape (which only ever comes here while a selection stands); true when
// the key was one of them.
bool handleSelectionKey(int code, const ViewState& view, DesktopRequests& requests);
// Once per update: the text may have scrolled under a still pointer.
void pointerStep(const ViewState& view, DesktopRequests& requests);

// The selected cells inverted, drawn right after the text; no GL call without a selection.
void drawSelection(SceneState& s, const FrameInputs& frame);

}  // namespace scene
