// The reader scene's lifecycle and frame outline; the passes are in ScenePasses.cpp.
#include "scene/SceneIntro.h"

#include <GL/gl.h>

#include <chrono>
#include <cmath>

#include "document/Document.h"
#include "gfx/Lighting.h"
#include "gfx/TunedPi.h"
#include "music/Xm.h"
#include "resources/ResourceIds.h"
#include "scene/Pointer.h"
#include "scene/ScenePasses.h"
#include "scene/SceneState.h"
#include "scene/ShadedBackdrop.h"
#include "scene/TextLayout.h"

namespace scene {

namespace {

// Deletes, in the order the scene was designed to tear down, whatever exists.
void releaseResources(SceneState& s) {
    // Resetting an empty pointer does nothing, so this also serves a scene whose construction
    // stopped halfway.
    auto drop = [](auto& p) { p.reset(); };
    drop(s.arrowPlane);
    drop(s.arrowTexture);
    drop(s.autoScrollTexture);
    drop(s.flash);
    // The batch was built from the font and the font texture's id, so it goes before both.
    drop(s.textBatch);
    drop(s.font);
    drop(s.fontTexture);
    drop(s.icosahedron);
    drop(s.autoScrollPlane);
    drop(s.backgroundPlane);
    drop(s.shadedRedTexture);
    drop(s.shadedGreenTexture);
    drop(s.shadedBlueTexture);
    drop(s.redTexture);
    drop(s.greenTexture);
    drop(s.blueTexture);
    drop(s.ribbonCover);
    drop(s.ribbon);
}

// Whole hours since the clock's epoch, which is midnight UTC, modulo 24: 49 hours after it gives
// 1.
int utcHour() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<int>(std::chrono::duration_cast<std::chrono::hours>(now).count() % 24);
}

}  // namespace

}  // namespace scene

using scene::state;

// Fills the shared scene state rather than members of its own, so two of these objects cannot live
// side by side: the second would replace the first's resources, and either destructor would drop
// them.
SceneIntro::SceneIntro(SceneHost* window, const char* path, const SceneStart& start) : window(window), start(start) {
    scene::SceneState& s = state();
    scene::fillBounceTable(s.bounceTable);
    // A constructor that throws gets no destructor call, so the handler below has to do the
    // destructor's work itself before passing the exception on.
    try {
        s.fontTexture = gfx::loadTexture(resource::atlas, GL_CLAMP);
        s.autoScrollTexture = gfx::loadTexture(resource::autoScroll, GL_CLAMP);
        s.redTexture = gfx::loadTexture(resource::checkerRed, GL_REPEAT);
        s.greenTexture = gfx::loadTexture(resource::checkerGreen, GL_REPEAT);
        s.blueTexture = gfx::loadTexture(resource::checkerBlue, GL_REPEAT);
        s.arrowTexture = gfx::loadTexture(resource::arrow, GL_CLAMP);
        // Needs the font texture's width, so the texture is loaded first; the arrow and
        // auto-scroll planes below depend on their textures in the same way.
        s.font = std::make_unique<gfx::BitmapFont>(s.fontTexture->width, float{textLayout::cell - textLayout::advance});
        s.textBatch = std::make_unique<gfx::TextBatch>(*s.font, s.fontTexture->id);
        // A sixteenth per step is exact in binary: step 16 reaches 1 and falls at once to 0.9375,
        // and 15 more steps bring it to 0, so a flash lasts 31 steps.
        s.flash = std::make_unique<Flash>(0.0625f);
        s.icosahedron = std::make_unique<gfx::Icosahedron>(gfx::Color4{0.9f, 0.9f, 0.9f, 0.6f},
                                                           gfx::Color4{0.12f, 0.18f, 0.4f, 0.5f});
        const int w = window->width, h = window->height;
        s.ribbon = std::make_unique<gfx::RibbonMesh>(h, 10.0f, static_cast<float>(0.7 * w),
                                                     static_cast<float>(0.02 * w), gfx::Color4{0, 0, 0, 0.5f});
        // Takes height and amplitude from the ribbon just built, so the two shapes agree; the
        // ribbon must exist first.
        s.ribbonCover = std::make_unique<gfx::RibbonCover>(h, 10.0f, s.ribbon->height, s.ribbon->amplitude,
                                                           gfx::Color4{0, 0, 0, 0.5f});
        s.backgroundPlane = std::make_unique<gfx::PlaneMesh>(scene::backdropSide, scene::backdropSide, 10.0f);
        s.arrowPlane = std::make_unique<gfx::PlaneMesh>(static_cast<float>(s.arrowTexture->width),
                                                        static_cast<float>(s.arrowTexture->height), 1.0f);
        s.autoScrollPlane = std::make_unique<gfx::PlaneMesh>(static_cast<float>(s.autoScrollTexture->width),
                                                             static_cast<float>(s.autoScrollTexture->height), 1.0f);
        loadDocument(path, start.document);
    } catch (...) {
        // Nothing of a half-built scene outlives it: after running out of memory while reading
        // the document, the "Fatal Error" box needs what the lines and resources held.
        releaseDocument();
        scene::releaseResources(s);
        throw;
    }
}

SceneIntro::~SceneIntro() {
    releaseDocument();
    scene::releaseResources(state());
}

void SceneIntro::initGL() {
    scene::SceneState& s = state();
    const int w = window->width, h = window->height;
    scene::resetView(s.view, h);
    glViewport(0, 0, w, h);
    // The hour is read once here, so the highlight colour does not follow the clock while the
    // scene runs.
    const scene::Rgb specular = scene::specularForHour(scene::utcHour());
    // The direction is given under the identity, so it is fixed relative to the camera.
    gfx::setLighting({{1, 1, 1, 1}, {3, 20, 0, 0}, {specular.red, specular.green, specular.blue, 1}, 0.5f});
    scene::makeShadedBackdrop(s, w, h);
    glClearColor(1, 1, 1, 1);
}

// Nothing is freed here; the destructor drops the textures and meshes through releaseResources.
void SceneIntro::releaseGL() {}

bool SceneIntro::update(double dt) {
    scene::SceneState& s = state();
    scene::FrameInputs frame;
    frame.width = window->width;
    frame.height = window->height;
    frame.aspect = static_cast<float>(frame.width) / static_cast<float>(frame.height);
    // The wobble follows the time before this update's step.
    const float t = static_cast<float>(s.view.sceneTime);
    // 30 degrees per unit of sceneTime, turned into radians: at 3 units the angle is about 90
    // degrees, and the wobble repeats about every 12.
    const float theta = t * 30 * gfx::tunedPi / 180;
    frame.sine = std::sin(theta);
    frame.cosine = std::cos(theta);
    // The position sits above the low 16 bits and the row within them: 0x00050010 is position 5,
    // row 16.
    const int songPosition = static_cast<int>(xmGetPosition() >> 16);
    frame.row = static_cast<int>(xmGetPosition() & 0xFFFF);

    s.view.sceneTime = s.view.sceneTime + dt;
    scene::musicTrigger(s.view, *s.flash, songPosition, frame.row, start.cue);
    scene::crossfadeStep(s.view);
    scene::beatStep(s.view, frame.row);

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene::drawBackground(s, frame);
    // Read after the music, crossfade and beat steps, so a change they make to it already counts
    // in this update.
    if (s.view.textShown) {
        // Only the ball draws between the backdrop and the ribbons: the shaded backdrop keeps
        // clear of it alone (ShadedBackdrop.h).
        scene::bounceStep(s.view);
        scene::drawBall(s, frame);
        scene::enterScreenProjection(frame);
        scene::drawRibbons(s, frame);
        // Scrolls before the text is drawn, so the text, the band over it and the address test in
        // pointerStep all use the same scrollY. Moved below drawText, the band would sit apart
        // from its glyphs while scrolling.
        scene::scrollStep(s.view, frame.height, static_cast<int>(documentLineCount()));
        scene::drawText(s, frame);
        // Inverts the pixels already there, so it has to come after the text.
        scene::drawSelection(s, frame);
        scene::drawIndicators(s, frame);
    }
    // Drawn last, so that it covers the text and indicators too.
    if (s.flash->active) scene::drawFlash(s);
    scene::pointerStep(s.view, window->requests);
    return true;
}

bool showDroppedDocument(const char* path, ReadingRules rules, int height) {
    // On failure the view is left as it was, with no glide. A standing selection is not cleared on
    // success either; pointerStep drops it if it reaches past the new document's last line.
    if (!replaceDocument(path, rules)) return false;
    scene::glideIn(state().view, height);
    return true;
}

bool documentRevealed() { return state().view.textShown; }

void SceneIntro::onKey(int code) {
    scene::SceneState& s = state();
    // Selection keys are offered first, and a key consumed there, even one that had no effect,
    // does not reach handleKey.
    if (scene::handleSelectionKey(code, s.view, window->requests)) return;
    scene::handleKey(s.view, *s.flash, code);
}

// Tested against the view as the last update left it, which is the scroll position the user sees.
void SceneIntro::onMouse(const MouseInput& input) { scene::handleMouse(input, state().view, window->requests); }
