// The reader scene drawn in a real GL context at 720 x 480 and read back pixel by pixel.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/GLWindow.h"
#include "document/Document.h"
#include "scene/SceneIntro.h"
#include "scene/SceneState.h"
#include "tests/support/TempName.h"
#include "tests/support/gl/GLTest.h"

namespace {

constexpr double frameTime = 1.0 / 60;
constexpr int w = gltest::windowWidth, h = gltest::windowHeight;

int brightness(const gltest::Rgb& c) { return c.r + c.g + c.b; }

// The reader scene over a document file of the test's own, in a fresh scene state.
class ScenePixels : public gltest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        if (HasFatalFailure()) return;
        scene::state() = {};
        documentPath = testsupport::tempName(std::string("scene-") +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".nfo");
        std::ofstream file(documentPath, std::ios::binary);
        // Line 0: ten full blocks from column 0; line 1: a single full block at column 20.
        file << std::string(10, '\xDB') << "\n" << std::string(20, ' ') << "\xDB\n";
        file.close();
        window = std::make_unique<GLWindow>(false);
        reader = std::make_unique<SceneIntro>(window.get(), documentPath.c_str());
        reader->initGL();
    }
    void TearDown() override {
        if (reader) reader->releaseGL();
        reader.reset();
        window.reset();
        std::filesystem::remove(documentPath);
        GLTest::TearDown();
    }

    scene::ViewState& view() { return scene::state().view; }

    // Revealed and at rest at the top, as after the opening glide.
    void reveal() {
        view().textShown = true;
        view().scrollY = 1;
        view().scrollEasing = false;
    }

    gltest::Image frame() {
        EXPECT_TRUE(reader->update(frameTime));
        glFinish();
        return gltest::readBack();
    }

    std::string documentPath;
    std::unique_ptr<GLWindow> window;
    std::unique_ptr<SceneIntro> reader;
};

}  // namespace

TEST_F(ScenePixels, BeforeTheRevealOnlyTheCheckeredPlaneShows) {
    // The player is idle: its position reads 0, so the cue never comes.
    gltest::Image image;
    for (int i = 0; i < 5; ++i) image = frame();
    EXPECT_FALSE(view().textShown);
    // The red checker's two shades cover the screen; nothing dark, no text, no white.
    int reddish = 0;
    for (int y = 0; y < h; y += 8)
        for (int x = 0; x < w; x += 8) {
            const gltest::Rgb c = image.at(x, y);
            if (c.r > c.g + 40 && c.r > c.b + 40) ++reddish;
        }
    EXPECT_EQ(reddish, (w / 8) * (h / 8));
}

TEST_F(ScenePixels, RevealedTextStandsInItsLineColoursOnTheDarkBand) {
    reveal();
    const gltest::Image image = frame();
    // Glyph 219 inks cell columns 1..6 of 8 rows, from x = 8 + 6 * column; line 0 at y = 1.
    const float time = static_cast<float>(view().sceneTime);
    const scene::LineColor colour = scene::lineColor(0, time);
    for (int column : {0, 5, 9}) {
        const gltest::Rgb c = image.at(8 + 6 * column + 3, 4);
        EXPECT_NEAR(c.r, 255 * colour.red, 40) << "column " << column;
        EXPECT_NEAR(c.g, 255 * colour.green, 40) << "column " << column;
        EXPECT_NEAR(c.b, 255 * colour.blue, 40) << "column " << column;
    }
    // Line 1's lone block at column 20, and nothing at column 19 beside it.
    const gltest::Rgb lone = image.at(8 + 6 * 20 + 3, 12);
    const gltest::Rgb beside = image.at(8 + 6 * 19 + 3, 12);
    EXPECT_GT(brightness(lone), brightness(beside) + 150);
    // Left of about 0.7 of the width the ribbons darken the plane to an eighth: the brightest
    // checker shade there stays far below the brightest one right of the band.
    auto brightest = [&](int x0, int x1) {
        int most = 0;
        for (int y = 100; y < 400; y += 5)
            for (int x = x0; x < x1; x += 5) most = std::max(most, brightness(image.at(x, y)));
        return most;
    };
    EXPECT_LT(brightest(100, 400) * 4, brightest(600, w));
}

TEST_F(ScenePixels, TheBallRisesIntoViewAtTheRight) {
    reveal();
    gltest::Image image;
    for (int i = 0; i < 60; ++i) image = frame();
    // Under the perspective, x = 3 at z = -7 lies near 0.84 of the width; the ball, light grey
    // and blue over the red checker, shows as pixels with more blue than red there.
    int bluish = 0;
    for (int y = 0; y < h; y += 4)
        for (int x = w / 2 + 150; x < w; x += 4) {
            const gltest::Rgb c = image.at(x, y);
            if (c.b > c.r + 20) ++bluish;
        }
    EXPECT_GT(bluish, 40);
}

TEST_F(ScenePixels, ArrowsStandAtTwoThirdsOfTheWidthAndTheLabelWhileAutoScrolling) {
    reveal();
    auto whiteIn = [](const gltest::Image& image, int x0, int y0, int x1, int y1) {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const gltest::Rgb c = image.at(x, y);
                if (c.r > 200 && c.g > 200 && c.b > 200) ++count;
            }
        return count;
    };
    view().autoScroll = true;
    view().sceneTime = 20.5;  // not an automatic second, so nothing scrolls
    gltest::Image image = frame();
    const int arrowX = static_cast<int>(0.67 * w);
    EXPECT_GT(whiteIn(image, arrowX - 8, 8, arrowX + 8, 24), 10) << "upper arrow";
    EXPECT_GT(whiteIn(image, arrowX - 8, 20, arrowX + 8, 36), 10) << "lower arrow";
    EXPECT_EQ(whiteIn(image, arrowX - 40, 40, arrowX - 20, 60), 0);
    const int labelX = static_cast<int>(0.35 * w);
    const int labelWhite = whiteIn(image, labelX - 57, h - 80, labelX + 57, h);
    EXPECT_GT(labelWhite, 200);

    view().autoScroll = false;
    image = frame();
    EXPECT_LT(whiteIn(image, labelX - 57, h - 80, labelX + 57, h), labelWhite / 10);
}

TEST_F(ScenePixels, TheFlashWhitensTheFrameByItsOpacity) {
    const gltest::Image plain = frame();
    Flash& flash = *scene::state().flash;
    flash.trigger();
    for (int i = 0; i < 7; ++i) flash.step();  // the next frame draws 8/16
    const gltest::Image flashed = frame();
    EXPECT_FLOAT_EQ(flash.alpha, 0.5f);
    for (int x : {50, 360, 700}) {
        const gltest::Rgb before = plain.at(x, 240), after = flashed.at(x, 240);
        // White at one half over the plane: each channel halfway to 255 (the plane moves a
        // little between the two frames, so the shade beneath may differ).
        EXPECT_GE(after.r, 127) << x;
        EXPECT_GE(after.g, 127) << x;
        EXPECT_GE(after.b, 127) << x;
        EXPECT_GT(brightness(after), brightness(before)) << x;
    }
}
