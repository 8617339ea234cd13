// zarvik-nfo's pictures against the reader's own screen: the real scene's text pass drawn with
// real GL over black (the backdrop left out), read back and compared pixel for pixel.
#include <GL/gl.h>

#include <memory>
#include <string>

#include "NfoTool.h"
#include "app/GLWindow.h"
#include "document/Document.h"
#include "scene/SceneIntro.h"
#include "scene/ScenePasses.h"
#include "scene/SceneState.h"
#include "tests/support/gl/GLTest.h"

namespace {

constexpr int w = gltest::windowWidth, h = gltest::windowHeight;

class NfoPixels : public gltest::GLTest {
protected:
    void TearDown() override {
        if (reader) reader->releaseGL();
        reader.reset();
        window.reset();
        GLTest::TearDown();
    }

    // The reader's text pass over `path` at scene time `time`, with line `first` at y = 8 where
    // the picture puts it.
    gltest::Image screen(const std::string& path, float time, int first) {
        scene::state() = {};
        window = std::make_unique<GLWindow>(false);
        reader = std::make_unique<SceneIntro>(window.get(), path.c_str());
        reader->initGL();
        scene::SceneState& s = scene::state();
        s.view.sceneTime = time;
        s.view.scrollY = 8.0f - 8.0f * static_cast<float>(first);
        scene::FrameInputs frame;
        frame.width = w;
        frame.height = h;
        frame.aspect = static_cast<float>(w) / h;
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scene::enterScreenProjection(frame);
        scene::drawText(s, frame);
        glFinish();
        return gltest::readBack();
    }

    // Every pixel of the picture's rows `from` to `to` against the screen's.
    void expectSame(const nfotest::Picture& picture, const gltest::Image& image, int from, int to, const char* what) {
        ASSERT_EQ(picture.width, w);
        int differing = 0, inked = 0;
        for (int y = from; y < to; ++y)
            for (int x = 0; x < w; ++x) {
                const unsigned char* p = picture.at(x, y);
                const gltest::Rgb c = image.at(x, y);
                if (c.r != p[0] || c.g != p[1] || c.b != p[2]) {
                    if (differing++ < 5)
                        ADD_FAILURE() << what << " at " << x << "," << y << ": screen " << c << ", picture "
                                      << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
                }
                inked += !c.black();
            }
        EXPECT_EQ(differing, 0) << what;
        EXPECT_GT(inked, 1000) << what << ": too little text to tell";
    }

    std::unique_ptr<GLWindow> window;
    std::unique_ptr<SceneIntro> reader;
};

}  // namespace

TEST_F(NfoPixels, TheWholeScreenFromTheTopIsThePicture) {
    const std::string art = ZARVIK_CORPUS_DIR "/nfo/rel-rev.nfo";
    const std::string png = nfotest::tempPath("top.png");
    ASSERT_EQ(nfotest::run({"png", "--time", "7.25", "--lines", "0:58", art, png}).status, 0);
    const nfotest::Picture picture = nfotest::readPng(nfotest::readFile(png));
    ASSERT_EQ(picture.height, 58 * 8 + 16);
    // The screen shows line 58 where the picture ends: compared up to there, margin included.
    expectSame(picture, screen(art, 7.25f, 0), 0, 8 + 58 * 8, "lines 0 to 57");
}

TEST_F(NfoPixels, LinesFurtherDownKeepTheirIndexColours) {
    // Box drawing, shades and blocks over CR LF lines, from line 5 on, later in the show.
    const std::string art = ZARVIK_CORPUS_DIR "/nfo/al-us-alove.asc";
    const std::string png = nfotest::tempPath("part.png");
    ASSERT_EQ(nfotest::run({"png", "--time", "31.5", "--lines", "5:29", art, png}).status, 0);
    const nfotest::Picture picture = nfotest::readPng(nfotest::readFile(png));
    ASSERT_EQ(picture.height, 29 * 8 + 16);
    // The screen shows line 4 in the picture's top margin.
    expectSame(picture, screen(art, 31.5f, 5), 8, picture.height, "lines 5 to 33");
}
