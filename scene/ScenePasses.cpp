// The backdrop, ball, ribbon, text, indicator and flash passes of the reader scene.
#include "scene/ScenePasses.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "document/Document.h"
#include "scene/SceneState.h"
#include "scene/ShadedBackdrop.h"
#include "scene/TextLayout.h"

namespace scene {

namespace {

void layer(gfx::PlaneMesh& plane, const gfx::Texture& texture, float alpha) {
    glColor4f(1, 1, 1, alpha);
    glBindTexture(GL_TEXTURE_2D, texture.id);
    plane.draw();
}

// The first visible line of the document, or a line before it: lines above the screen band are
// not walked. Two lines of margin cover the rounding of scrollY + 8 j in floats; the exact test
// stays lineVisible.
int firstLineToWalk(float scrollY) {
    const double first =
        std::floor((-double{textLayout::cell} - static_cast<double>(scrollY)) / textLayout::lineHeight) - 2;
    if (!(first > 0)) return 0;  // also a scrollY that is no number
    return first < 2147483647.0 ? static_cast<int>(first) : 2147483647;
}

}  // namespace

void drawBackground(SceneState& s, const FrameInputs& frame) {
    const ViewState& v = s.view;
    const float sn = frame.sine, cs = frame.cosine;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45, frame.aspect, 0.1, 500);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glPushMatrix();
    glTranslatef(v.beat, v.beat, -10);
    glTranslatef(sn, cs, 2 * sn * (sn * cs) * 10);
    // Turned about y so the plane's front face looks at the camera.
    glRotatef(180, 0, 1, 0);
    glRotatef(90 * sn, 0, 0, 1);
    glEnable(GL_BLEND);
    s.backgroundPlane->bind();
    // Outgoing and incoming checker of each stage.
    gfx::Texture* const layers[3][2] = {{s.blueTexture.get(), s.redTexture.get()},
                                        {s.redTexture.get(), s.greenTexture.get()},
                                        {s.greenTexture.get(), s.blueTexture.get()}};
    const int stage = v.fadeStage >= 0 && v.fadeStage < 3 ? v.fadeStage : 0;
    const float alphas[2] = {v.fadeOutAlpha, v.fadeInAlpha};
    s.shadedColumns = 0;
    if (s.referencePasses) {
        layer(*s.backgroundPlane, *layers[stage][0], alphas[0]);
        layer(*s.backgroundPlane, *layers[stage][1], alphas[1]);
    } else {
        // A layer at zero opacity changes no colour, and either layer writes the same depths in
        // the same plane: it is left out while the other is drawn. A layer at full opacity
        // replaces what is under it, blended or not, and the unblended fill is the cheaper one.
        const bool skipFirst = alphas[0] <= 0 && alphas[1] > 0;
        const bool skipSecond = alphas[1] <= 0 && !skipFirst;
        // The checkers are RGB and the colour white: modulating takes each texel times exactly
        // one, and alpha from the colour, as replacing does with less work per fragment.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        // One opaque layer alone may be drawn shaded where the ribbons will cover it.
        const int only = skipFirst ? 1 : skipSecond ? 0 : -1;
        if (only >= 0 && alphas[only] >= 1) s.shadedColumns = shadedColumns(s, frame);
        if (s.shadedColumns > 0) {
            gfx::Texture* const shaded[3][2] = {{s.shadedBlueTexture.get(), s.shadedRedTexture.get()},
                                                {s.shadedRedTexture.get(), s.shadedGreenTexture.get()},
                                                {s.shadedGreenTexture.get(), s.shadedBlueTexture.get()}};
            const int columns = s.shadedColumns;
            glDisable(GL_BLEND);
            glEnable(GL_SCISSOR_TEST);
            glScissor(columns, 0, frame.width - columns, frame.height);
            layer(*s.backgroundPlane, *layers[stage][only], alphas[only]);
            // Depth 0, as the ribbons leave it; their test against the plane's depth cannot fail.
            glScissor(0, 0, columns, frame.height);
            glDepthRange(0, 0);
            layer(*s.backgroundPlane, *shaded[stage][only], alphas[only]);
            glDepthRange(0, 1);
            glDisable(GL_SCISSOR_TEST);
            glEnable(GL_BLEND);
        } else {
            for (int k = 0; k < 2; ++k) {
                if (k == 0 ? skipFirst : skipSecond) continue;
                if (alphas[k] >= 1) glDisable(GL_BLEND);
                layer(*s.backgroundPlane, *layers[stage][k], alphas[k]);
                glEnable(GL_BLEND);
            }
        }
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
    gfx::unbindTexture();
    s.backgroundPlane->unbind();
    glDisable(GL_BLEND);
    glPopMatrix();
}

void drawBall(SceneState& s, const FrameInputs& frame) {
    const ViewState& v = s.view;
    const float time = static_cast<float>(v.sceneTime);
    glTranslatef(0.5f * frame.sine * frame.cosine + 3, 2 * s.bounceTable[v.bouncePhase] + v.riseOffset, -7);
    glScalef(v.bounceScaleX, v.bounceScaleY, v.bounceScaleZ);
    glRotatef(50 * time, 1, 0, 0);
    glRotatef(66 * time, 0, 1, 0);
    glRotatef(-45 * frame.cosine, 0, 0, 1);
    glEnable(GL_LIGHTING);
    s.icosahedron->bind();
    s.icosahedron->draw();
    s.icosahedron->unbind();
    glDisable(GL_LIGHTING);
}

void enterScreenProjection(const FrameInputs& frame) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, frame.width, frame.height, 0, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void drawRibbons(SceneState& s, const FrameInputs& frame) {
    // Turned so the ribbon runs from the bottom edge to the top, its wave near 0.7 of the width.
    glTranslatef(0, static_cast<float>(frame.height / 2), 0);
    glRotatef(-90, 0, 0, 1);
    glEnable(GL_BLEND);
    const float phase = 50 * static_cast<float>(s.view.sceneTime);
    s.ribbon->bind();
    s.ribbon->update(phase);
    gfx::Mesh* drawn = s.ribbon.get();
    if (!s.referencePasses && s.ribbonCover->usable()) {
        // The same pixels in a rectangle and a strip; one colour at every vertex, so flat
        // shading gives each fragment the very colour smooth shading would.
        s.ribbon->unbind();
        s.ribbonCover->bind();
        s.ribbonCover->update(phase);
        glShadeModel(GL_FLAT);
        drawn = s.ribbonCover.get();
    }
    const bool blendChanged = setRibbonBlend(s);
    // Left of the shaded columns the backdrop already shows the three layers.
    if (s.shadedColumns > 0) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(s.shadedColumns, 0, frame.width - s.shadedColumns, frame.height);
    }
    drawn->draw();
    // The copies lie 6 and 12 pixels inside the first on the screen, where it has written the
    // depth they would write, and their depth test cannot fail (depth 0, GL_LEQUAL): drawn
    // without it, the colour and depth come out the same for less work.
    const bool depthTested = s.referencePasses;
    if (!depthTested) glDisable(GL_DEPTH_TEST);
    for (int copy = 0; copy < 2; ++copy) {
        glTranslatef(0, -float{ribbonCopyShift}, 0);
        drawn->draw();
    }
    if (!depthTested) glEnable(GL_DEPTH_TEST);
    if (blendChanged) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (s.shadedColumns > 0) glDisable(GL_SCISSOR_TEST);
    glShadeModel(GL_SMOOTH);
    drawn->unbind();
    glDisable(GL_BLEND);
}

void drawText(SceneState& s, const FrameInputs& frame) {
    const ViewState& v = s.view;
    glBindTexture(GL_TEXTURE_2D, s.fontTexture->id);
    glEnable(GL_BLEND);
    // Additive: the atlas's black leaves the backdrop as it is.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    const float time = static_cast<float>(v.sceneTime);
    const int lines = static_cast<int>(documentLineCount());
    // The frame's lines in one draw: a driver call per glyph is what software GL cannot afford
    // at 60 updates a second. The display lists stay as the reference.
    const bool batched = !s.textByDisplayLists;
    // Left of the ribbons' seam the first ribbon has covered every row and written the depth
    // a glyph writes (0, which passes GL_LEQUAL again): glyphs there need no depth test.
    const bool ribbonDepthSet = !s.referencePasses && s.ribbonCover->usable();
    if (batched) s.textBatch->begin(ribbonDepthSet ? s.ribbonCover->seam : -1e30f);
    // Lines below the screen band follow the last visible one, since y grows with j.
    const int first = s.referencePasses ? 0 : firstLineToWalk(v.scrollY);
    for (int j = first; j < lines; ++j) {
        const float y = v.scrollY + float{textLayout::lineHeight} * static_cast<float>(j);
        if (!lineVisible(y, frame.height)) {
            if (!s.referencePasses && y >= static_cast<float>(frame.height)) break;
            continue;
        }
        const LineColor color = lineColor(j, time);
        if (batched) {
            s.textBatch->addLine(textLayout::margin, y, color.red, color.green, color.blue, documentLine(j), j);
            continue;
        }
        glLoadIdentity();
        glTranslatef(textLayout::margin, y, 0);
        glColor4f(color.red, color.green, color.blue, 1);
        s.font->drawText(documentLine(j));
    }
    if (batched) s.textBatch->end();
}

void drawIndicators(SceneState& s, const FrameInputs& frame) {
    ViewState& v = s.view;
    const float x = static_cast<float>(0.67 * frame.width);
    glColor4f(1, 1, 1, 1);
    glLoadIdentity();
    glTranslatef(x, 16 - v.downNudge - 10 * v.beat, 0);
    s.arrowPlane->bind();
    glBindTexture(GL_TEXTURE_2D, s.arrowTexture->id);
    s.arrowPlane->draw();
    glLoadIdentity();
    glTranslatef(x, 28 + v.upNudge + 10 * v.beat, 0);
    glRotatef(180, 0, 0, 1);
    s.arrowPlane->draw();
    s.arrowPlane->unbind();
    if (v.autoScroll) {
        glLoadIdentity();
        glTranslatef(static_cast<float>(0.35 * frame.width),
                     static_cast<float>(frame.height - 0.2 * s.autoScrollTexture->width - 20 * v.beat), 0);
        glBindTexture(GL_TEXTURE_2D, s.autoScrollTexture->id);
        s.autoScrollPlane->bind();
        s.autoScrollPlane->draw();
        s.autoScrollPlane->unbind();
    }
    glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gfx::unbindTexture();
    nudgeStep(v);
}

void drawFlash(SceneState& s) {
    Flash& flash = *s.flash;
    flash.step();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1, 1, 0, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_BLEND);
    glColor4f(1, 1, 1, flash.alpha);
    glBegin(GL_QUADS);
    glVertex2i(0, 0);
    glVertex2i(1, 0);
    glVertex2i(1, 1);
    glVertex2i(0, 1);
    glEnd();
    glColor4f(1, 1, 1, 1);
    glDisable(GL_BLEND);
}

}  // namespace scene
