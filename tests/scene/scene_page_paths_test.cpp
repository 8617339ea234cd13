// The drawing paths the page takes where its GL lacks a feature, held to the native paths in the
// same real GL context: the whole scene drawn from the same moment once with every feature and once
// with the page's GL features, each from a fresh scene, and the frames compared pixel by pixel. The
// platform's answer is this test's own (it stands in for the library's), so one driver runs both.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/GLWindow.h"
#include "gfx/Texture.h"
#include "platform/GLContext.h"
#include "platform/Window.h"
#include "scene/SceneIntro.h"
#include "scene/SceneState.h"
#include "tests/support/gl/GLTest.h"
#include "tests/support/scene/SceneMoments.h"

namespace {
platform::GLFeatures features;
}  // namespace

const platform::GLFeatures& platform::glFeatures() { return features; }

namespace {

constexpr platform::GLFeatures native{};
constexpr platform::GLFeatures page{false, false, false, false, false, false, false};

using scenetest::Moment;

class ScenePagePaths : public gltest::GLTest, public ::testing::WithParamInterface<Moment> {
protected:
    void TearDown() override {
        features = native;
        GLTest::TearDown();
    }

    gltest::Image draw(const platform::GLFeatures& with) {
        features = with;
        GLWindow window(false);
        const Moment& moment = GetParam();
        std::unique_ptr<SceneIntro> reader = scenetest::startMoment(moment, &window);
        // The scene was made for these features: the planes' primitive says which.
        EXPECT_EQ(scene::state().backgroundPlane->mode,
                  static_cast<GLenum>(with.quadsFromBuffers ? GL_QUADS : GL_TRIANGLE_STRIP));
        EXPECT_EQ(scene::state().font->lists, with.displayLists);
        for (int i = 0; i < moment.frames; ++i) EXPECT_TRUE(reader->update(1.0 / 60));
        glFinish();
        gltest::Image image = gltest::readBack();
        reader->releaseGL();
        reader.reset();
        // The page's stand-in for texture 0 stays bound between the two drawings otherwise.
        features = native;
        gfx::unbindTexture();
        return image;
    }
};

TEST_P(ScenePagePaths, TheFrameIsTheNativePathsFrame) {
    const gltest::Image first = draw(native);
    const gltest::Image second = draw(page);
    ASSERT_EQ(first.width, second.width);
    ASSERT_EQ(first.height, second.height);
    // The ball lit on the CPU by the driver's formula, the auto-scroll label (no power of two a
    // side) scaled as the mipmap builder scales it, the planes as strips, the text batch from memory,
    // the ribbons rewritten whole: every pixel as the native paths draw it.
    int differing = 0;
    gltest::Rgb firstSeen{}, pageSeen{};
    for (int y = 0; y < first.height; ++y)
        for (int x = 0; x < first.width; ++x)
            if (first.at(x, y) != second.at(x, y) && differing++ == 0) {
                firstSeen = first.at(x, y);
                pageSeen = second.at(x, y);
            }
    EXPECT_EQ(differing, 0) << "first: " << firstSeen << " natively, " << pageSeen << " on the page's paths";
}

INSTANTIATE_TEST_SUITE_P(Moments, ScenePagePaths, ::testing::ValuesIn(scenetest::moments),
                         [](const ::testing::TestParamInfo<Moment>& info) { return std::string(info.param.name); });

}  // namespace
