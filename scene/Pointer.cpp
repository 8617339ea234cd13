/*
 * Keeps one shared PointerState up to date from mouse input, selection keys and scrolling, and
 * draws the selected band from it. Mouse and key handlers change the selection and hand over texts
 * to copy or open. Once per update pointerStep corrects the state, since a new document or a
 * scroll changes what lies under a pointer that has not moved. The window's thread sees changes
 * through publish, so code that alters standing or overLink must call it afterwards.
 */
#include "scene/Pointer.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "document/Document.h"
#include "platform/Desktop.h"
#include "platform/Window.h"
#include "scene/Links.h"
#include "scene/ScenePasses.h"
#include "scene/SceneState.h"

namespace scene {

PointerState& pointer() {
    // Never destroyed, as the rest of the scene's state.
    static PointerState& instance = *new PointerState;
    return instance;
}

namespace {

int lineCount() { return static_cast<int>(documentLineCount()); }

// The address drawn under a point, if the point is on one's glyphs (not merely nearest to it).
Link linkUnder(float x, float y, const ViewState& view, int& line) {
    const int lines = lineCount();
    if (!view.textShown || lines == 0) return {};
    // Rounding down keeps points outside the text out: just left of textLeft the column is -1,
    // where a plain cast would give 0 and hit the first cell.
    const float row = std::floor((y - view.scrollY) / lineAdvance);
    const float column = std::floor((x - textLeft) / cellAdvance);
    // Tested while still floats, because casting a value too large for int is undefined. A column
    // past the line's end needs no test, as linkAt finds no address covering it. The output line
    // is set only beyond this check, so callers may use it only when the link's kind is not None.
    if (row < 0 || row >= static_cast<float>(lines) || column < 0 || column > 1000) return {};
    line = static_cast<int>(row);
    return linkAt(documentLine(static_cast<std::size_t>(line)), static_cast<int>(column));
}

void publish(const PointerState& p, DesktopRequests& requests) {
    requests.selectionStanding.store(p.selection.standing);
    requests.overLink.store(p.overLink);
}

}  // namespace

void handleMouse(const MouseInput& input, const ViewState& view, DesktopRequests& requests) {
    PointerState& p = pointer();
    p.seen = true;
    p.x = input.x;
    p.y = input.y;
    Selection& sel = p.selection;
    const int lines = lineCount();
    if (view.textShown && lines > 0) {
        const Cell cell = cellAt(input.x, input.y, view.scrollY, lines);
        switch (input.type) {
            case MouseInput::Press:
                sel.pressed = true;
                sel.dragged = false;
                sel.anchor = sel.head = cell;
                break;
            case MouseInput::Move:
                // Leaving the anchor cell starts the drag; from then on every cell counts, the
                // anchor included. Press in A, move to B and back to A: head returns to A, but
                // dragged stays true, so the release is no click.
                if (sel.pressed && !(cell == sel.anchor && !sel.dragged)) {
                    sel.dragged = true;
                    sel.standing = true;
                    sel.head = cell;
                }
                break;
            case MouseInput::Release:
                // The release's own place ends the run: moves just before it may have been
                // merged into it.
                if (sel.pressed && !(cell == sel.anchor && !sel.dragged)) {
                    sel.dragged = true;
                    sel.standing = true;
                    sel.head = cell;
                }
                if (sel.pressed && !sel.dragged) {
                    sel.standing = false;
                    int line = 0;
                    // Uses the exact point rather than the cell, so a click beside an address does
                    // not open it.
                    const Link link = linkUnder(input.x, input.y, view, line);
                    if (link.kind != LinkKind::None)
                        DesktopRequests::hand(requests.address,
                                              linkAddress(documentLine(static_cast<std::size_t>(line)), link));
                }
                sel.pressed = false;
                break;
        }
    } else if (input.type == MouseInput::Release) {
        // A press must end even while the text is hidden, or a later move over shown text would
        // extend the selection with no button held.
        sel.pressed = false;
    }
    int line = 0;
    p.overLink = linkUnder(p.x, p.y, view, line).kind != LinkKind::None;
    publish(p, requests);
}

bool handleSelectionKey(int code, const ViewState& view, DesktopRequests& requests) {
    PointerState& p = pointer();
    Selection& sel = p.selection;
    const int lines = lineCount();
    switch (code) {
        case command::SelectAll:
            // Consumed although nothing is selected, so onKey does not pass the key on to
            // handleKey.
            if (!view.textShown || lines == 0) return true;
            sel.standing = true;
            // Ends a drag in progress: with pressed false, further moves cannot shift the head,
            // and the coming release is not taken for a click that clears the selection.
            sel.pressed = sel.dragged = false;
            sel.anchor = {0, 0};
            sel.head = {lines - 1, shownLength(documentLine(static_cast<std::size_t>(lines - 1)))};
            break;
        case command::Copy:
            if (sel.standing)
                DesktopRequests::hand(requests.clipboard,
                                      selectedText(
                                          sel, [](int j) { return documentLine(static_cast<std::size_t>(j)); }, lines,
                                          platform::lineEnd));
            break;
        case platform::vk::Escape: sel.standing = sel.pressed = sel.dragged = false; break;
        default: return false;
    }
    publish(p, requests);
    return true;
}

void pointerStep(const ViewState& view, DesktopRequests& requests) {
    PointerState& p = pointer();
    // A new document may be shorter than the selection made in the old one.
    const int lines = lineCount();
    if (p.selection.standing && p.selection.last().line >= lines) {
        p.selection.standing = false;
        publish(p, requests);
    }
    // Until the first mouse input x and y are just zeros, not a place to look for an address.
    if (!p.seen) return;
    int line = 0;
    const bool over = linkUnder(p.x, p.y, view, line).kind != LinkKind::None;
    if (over != p.overLink) {
        p.overLink = over;
        publish(p, requests);
    }
}

void drawSelection(SceneState& s, const FrameInputs& frame) {
    const Selection& sel = pointer().selection;
    if (!sel.standing) return;
    const ViewState& v = s.view;
    const int lines = lineCount();
    // Clamped here as well, because update draws the band before pointerStep has dropped a
    // selection too long for a new document. With no lines, last is -1 and the loop does not run.
    const int first = std::max(sel.first().line, 0), last = std::min(sel.last().line, lines - 1);
    bool begun = false;
    for (int j = first; j <= last; ++j) {
        const float y = v.scrollY + static_cast<float>(lineAdvance * j);
        if (!lineVisible(y, frame.height)) continue;
        const Span span = selectedSpan(sel, j, documentLine(static_cast<std::size_t>(j)));
        if (span.end == span.begin) continue;
        // The setup waits for the first span to draw, since GL state may not be changed between
        // glBegin and glEnd.
        if (!begun) {
            // White through (1 - destination, 0) turns each covered pixel into its inverse.
            glBindTexture(GL_TEXTURE_2D, 0);
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ZERO);
            glColor4f(1, 1, 1, 1);
            glLoadIdentity();
            glBegin(GL_QUADS);
            begun = true;
        }
        // Columns 2 to 5 run from the left edge of cell 2 to that of cell 5, covering cells 2, 3
        // and 4.
        const float x0 = static_cast<float>(textLeft + cellAdvance * span.begin);
        const float x1 = static_cast<float>(textLeft + cellAdvance * span.end);
        glVertex2f(x0, y);
        glVertex2f(x1, y);
        glVertex2f(x1, y + lineAdvance);
        glVertex2f(x0, y + lineAdvance);
    }
    // Without a glBegin there is no glEnd to issue, and the blending is still as the text pass
    // left it.
    if (!begun) return;
    glEnd();
    // What the indicators that follow expect: the text pass's additive blending.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
}

}  // namespace scene
