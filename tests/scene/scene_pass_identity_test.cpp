// The scene's shortcuts against the passes as first written: the backdrop layer at zero opacity
// left out, the opaque one drawn unblended, the ribbons as a rectangle and an edge strip with the
// copies' depth test off, and the text pass walking the visible lines only.
// Whole frames, colour and depth, from the same view drawn both ways.
#include <string>
#include <vector>

#include "document/BuiltinDocument.h"
#include "document/Document.h"
#include "scene/ShadedBackdrop.h"
#include "tests/scene/TwoWayScene.h"

namespace {

constexpr int h = gltest::windowHeight;

class PassIdentity : public scenetest::TwoWayScene {
protected:
    PassIdentity() : TwoWayScene(&scene::SceneState::referencePasses, "as first written", "with the shortcuts") {}

    void SetUp() override {
        TwoWayScene::SetUp();
        if (HasFatalFailure()) return;
        reader->initGL();
    }

    // The shortcuts also leave the view as the passes first written do.
    void expectSameNextFrame(const std::string& where) {
        const scene::ViewState after = TwoWayScene::expectSameNextFrame(where);
        const scene::ViewState& view = scene::state().view;
        EXPECT_EQ(view.fadeOutAlpha, after.fadeOutAlpha) << where;
        EXPECT_EQ(view.scrollY, after.scrollY) << where;
    }
};

TEST_F(PassIdentity, BackdropLayersAtEveryOpacityOfTheCrossFade) {
    useLines({builtinDocumentLines, builtinDocumentLines + builtinDocumentLineCount});
    const struct {
        const char* name;
        double sceneTime;  // 9.x seconds: the step starts a cross-fade
        bool crossfading;
        float fadeOut, fadeIn;
    } cases[] = {
        {"at start, the first layer at zero", 2.0, false, 0, 1},
        {"between fades, the second layer at zero", 3.0, false, 1, 0},
        {"a fade starting from one and zero", 9.1, true, 1, 0},
        {"the first fade, completed in its own update", 9.0, false, 0, 1},
        {"half way", 4.5, true, 0.5f, 0.5f},
        {"a fade held by F1 half way", 5.5, false, 0.45f, 0.55f},
        {"the last update of a fade", 9.9, true, 0.1f, 0.9f},
        {"both layers at zero", 6.0, false, 0, 0},
        {"both opaque", 7.0, false, 1, 1},
    };
    for (const bool shown : {false, true}) {
        for (int stage = 0; stage < 3; ++stage) {
            for (const auto& c : cases) {
                scene::ViewState& view = scene::state().view;
                view.textShown = shown;
                view.scrollY = 1;
                view.scrollEasing = false;
                view.autoScroll = false;
                view.sceneTime = c.sceneTime;
                view.crossfading = c.crossfading;
                view.fadeStage = stage;
                view.fadeOutAlpha = c.fadeOut;
                view.fadeInAlpha = c.fadeIn;
                for (int update = 0; update < 3; ++update)
                    expectSameNextFrame(std::string(c.name) + (shown ? ", text shown" : ", plane only") + ", stage " +
                                        std::to_string(stage) + ", update " + std::to_string(update));
            }
        }
    }
}

TEST_F(PassIdentity, TheRibbonsCoverTheSamePixelsThroughAWholeWave) {
    useLines({builtinDocumentLines, builtinDocumentLines + builtinDocumentLineCount});
    ASSERT_TRUE(scene::state().ribbonCover->usable()) << "the cover would not be drawn at all";
    scene::ViewState& view = scene::state().view;
    view.textShown = true;
    view.scrollEasing = false;
    view.autoScroll = false;
    // The wave repeats every 1.8 seconds of scene time; 50 moments across one period and a few
    // far later, where the phase's floats are coarse.
    std::vector<double> times;
    for (int k = 0; k < 50; ++k) times.push_back(3.0 + 0.036 * k);
    for (double late : {617.77, 3599.99, 86400.5}) times.push_back(late);
    for (const double time : times) {
        view.sceneTime = time;
        view.scrollY = 1;
        expectSameNextFrame("time " + std::to_string(time));
    }
}

TEST_F(PassIdentity, OnlyTheVisibleLinesOfALongDocumentAreWalked) {
    // Every line different, so a line drawn in the wrong place or left out changes pixels.
    std::vector<std::string> text(20000);
    for (int j = 0; j < static_cast<int>(text.size()); ++j)
        for (int i = 0; i < 60; ++i) text[j].push_back(static_cast<char>(33 + (i * 13 + j * 7) % 200));
    useLines(text);
    scene::ViewState& view = scene::state().view;
    view.textShown = true;
    view.autoScroll = false;
    view.sceneTime = 3.25;
    {
        // Far into the document the text shows at all: without its lines the frame differs.
        view.scrollY = -8.0f * 12345 + 0.5f;
        view.scrollEasing = false;
        EXPECT_GT(pixelsTheLinesInk(), 1000);
    }
    const int count = static_cast<int>(text.size());
    // The top, line edges cut by the screen's top and bottom, half and odd fractions, the last
    // lines, all lines above the screen, all below it, and a glide in progress.
    const struct {
        float scrollY;
        bool gliding;
    } moments[] = {
        {1, false},
        {-7.5f, false},
        {-8.0f * 5000, false},
        {-8.0f * 5000 - 0.25f, false},
        {-8.0f * 9999 + 3.75f, false},
        {-8.0f * (count - 60) - 0.5f, false},
        {-8.0f * count + 8, false},
        {-8.0f * count + 0.01f, false},
        {-8.0f * count, false},
        {static_cast<float>(h) - 0.5f, false},
        {static_cast<float>(h) + 1, true},
        {-123456.789f, false},
    };
    for (const auto& m : moments) {
        view.scrollY = m.scrollY;
        view.scrollEasing = m.gliding;
        for (int update = 0; update < 3; ++update)
            expectSameNextFrame("scrollY " + std::to_string(m.scrollY) + ", update " + std::to_string(update));
    }
}

// Left of the ribbons' third copy the backdrop is drawn from the checkers put through the
// ribbons' blends. Over a whole wobble of the plane (12 seconds), on every stage: with the ball at
// its own size, swollen into those columns and over their left edge, and the plane pushed aside
// by a strong beat. The frames must be the passes' own, and the shading must have been used full
// width, cut short by the ball, and left out for the ball and for the plane's edge.
TEST_F(PassIdentity, TheBackdropShadedForTheRibbonsIsTheRibbonsOwn) {
    useLines({builtinDocumentLines, builtinDocumentLines + builtinDocumentLineCount});
    ASSERT_TRUE(scene::state().shadedBlueTexture) << "the blends were not measured; nothing would be compared";
    const int fullWidth = static_cast<int>(scene::state().ribbonCover->seam) - 2 * scene::ribbonCopyShift;
    const struct { float ballScale, beat; } cases[] = {{1, 0}, {2, 0}, {3, 0}, {1, 8}};
    int full = 0, cut = 0, noneForBall = 0, noneForPlane = 0;
    for (const auto& c : cases) {
        for (int k = 0; k < 60; ++k) {
            scene::ViewState& view = scene::state().view;
            view.textShown = true;
            view.scrollY = 1;
            view.scrollEasing = false;
            view.autoScroll = false;
            view.sceneTime = 20.0 + 0.2 * k;
            view.crossfading = false;
            view.fadeStage = k % 3;
            view.fadeOutAlpha = 0;
            view.fadeInAlpha = 1;
            // Between 0.5 and 1 the bounce step keeps a scale where it is.
            view.bounceScaleX = view.bounceScaleY = view.bounceScaleZ = c.ballScale;
            view.beat = c.beat;
            expectSameNextFrame("ball scale " + std::to_string(c.ballScale) + ", beat " + std::to_string(c.beat) +
                                ", time " + std::to_string(view.sceneTime));
            const int columns = scene::state().shadedColumns;
            if (columns == fullWidth) ++full;
            if (columns > 0 && columns < fullWidth) ++cut;
            // At its own size the ball never reaches the columns' left edge.
            if (columns == 0) ++(c.ballScale > 1 ? noneForBall : noneForPlane);
        }
    }
    EXPECT_GT(full, 0);
    EXPECT_GT(cut, 0);
    EXPECT_GT(noneForBall, 0);
    EXPECT_GT(noneForPlane, 0);
}

}  // namespace
