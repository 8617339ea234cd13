// The scene's shortcuts against the passes as first written: the backdrop layer at zero opacity
// left out, the opaque one drawn unblended, the ribbons as a rectangle and an edge strip with the
// copies' depth test off, and the text pass walking the visible lines only.
// Whole frames, colour and depth, from the same view drawn both ways.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/GLWindow.h"
#include "document/BuiltinDocument.h"
#include "document/Document.h"
#include "scene/SceneIntro.h"
#include "scene/SceneState.h"
#include "tests/support/gl/GLTest.h"

namespace {

constexpr int w = gltest::windowWidth, h = gltest::windowHeight;

class PassIdentity : public gltest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        if (HasFatalFailure()) return;
        scene::state() = {};
        window = std::make_unique<GLWindow>(false);
        reader = std::make_unique<SceneIntro>(window.get(), "");
        reader->initGL();
    }
    void TearDown() override {
        if (reader) reader->releaseGL();
        reader.reset();
        window.reset();
        scene::state().referencePasses = false;
        GLTest::TearDown();
    }

    void useLines(std::vector<std::string> text) {
        releaseDocument();
        document.linesFromFile = false;
        lines = std::move(text);
        for (const std::string& line : lines) document.lines.push_back(line.c_str());
    }

    struct Frame {
        gltest::Image image;
        gltest::DepthImage depth;
    };

    Frame frame(bool reference) {
        scene::state().referencePasses = reference;
        EXPECT_TRUE(reader->update(1.0 / 60));
        return {gltest::readBack(), gltest::readDepth()};
    }

    static int differences(const Frame& a, const Frame& b, const std::string& where) {
        int differing = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (a.image.at(x, y) != b.image.at(x, y) || a.depth.at(x, y) != b.depth.at(x, y))
                    if (differing++ == 0)
                        ADD_FAILURE() << where << ": first difference at " << x << ", " << y << ": "
                                      << a.image.at(x, y) << " as first written, " << b.image.at(x, y)
                                      << " with the shortcuts";
        return differing;
    }

    // The next update drawn both ways from the same view; the view then goes on from it.
    void expectSameNextFrame(const std::string& where) {
        scene::ViewState& view = scene::state().view;
        const scene::ViewState before = view;
        const Frame reference = frame(true);
        const scene::ViewState after = view;
        view = before;
        const Frame shortcut = frame(false);
        EXPECT_EQ(differences(reference, shortcut, where), 0) << where;
        EXPECT_EQ(view.fadeOutAlpha, after.fadeOutAlpha) << where;
        EXPECT_EQ(view.scrollY, after.scrollY) << where;
    }

    std::vector<std::string> lines;
    std::unique_ptr<GLWindow> window;
    std::unique_ptr<SceneIntro> reader;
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
                    expectSameNextFrame(std::string(c.name) + (shown ? ", text shown" : ", plane only") +
                                        ", stage " + std::to_string(stage) + ", update " + std::to_string(update));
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
        const scene::ViewState before = view;
        const Frame shown = frame(false);
        view = before;
        document.lines.clear();
        const Frame bare = frame(false);
        useLines(text);
        int inked = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) inked += shown.image.at(x, y) != bare.image.at(x, y);
        EXPECT_GT(inked, 1000);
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

}  // namespace
