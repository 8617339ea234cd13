// The whole scene in a real GL context, drawn from one view two ways (a switch of the scene's
// state picks the way) and the frames compared whole, colour and depth.
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/GLWindow.h"
#include "document/Document.h"
#include "scene/SceneIntro.h"
#include "scene/SceneState.h"
#include "tests/support/gl/GLTest.h"

namespace scenetest {

struct Frame {
    gltest::Image image;
    gltest::DepthImage depth;
};

class TwoWayScene : public gltest::GLTest {
protected:
    // `way`: the switch that is on for the first way; the names go into failure messages.
    TwoWayScene(bool scene::SceneState::*way, const char* firstWay, const char* secondWay)
        : way_(way), firstWay_(firstWay), secondWay_(secondWay) {}

    // The scene's GL objects are made by initGL, which the test calls, before or after its lines.
    void SetUp() override {
        GLTest::SetUp();
        if (HasFatalFailure()) return;
        scene::state() = {};
        window = std::make_unique<GLWindow>(false);
        reader = std::make_unique<SceneIntro>(window.get(), "");
    }
    void TearDown() override {
        if (reader) reader->releaseGL();
        reader.reset();
        window.reset();
        scene::state().*way_ = false;
        GLTest::TearDown();
    }

    void useLines(std::vector<std::string> text) {
        releaseDocument();
        document.linesFromFile = false;
        lines = std::move(text);
        for (const std::string& line : lines) document.lines.push_back(line.c_str());
    }

    Frame frame(bool firstWay) {
        scene::state().*way_ = firstWay;
        EXPECT_TRUE(reader->update(1.0 / 60));
        return {gltest::readBack(), gltest::readDepth()};
    }

    // The next update drawn both ways from the same view; the view then goes on from the second.
    // Answers the view as the first way left it.
    scene::ViewState expectSameNextFrame(const std::string& where) {
        scene::ViewState& view = scene::state().view;
        const scene::ViewState before = view;
        const Frame first = frame(true);
        const scene::ViewState after = view;
        view = before;
        const Frame second = frame(false);
        int differing = 0;
        for (int y = 0; y < gltest::windowHeight; ++y)
            for (int x = 0; x < gltest::windowWidth; ++x)
                if (first.image.at(x, y) != second.image.at(x, y) || first.depth.at(x, y) != second.depth.at(x, y))
                    if (differing++ == 0)
                        ADD_FAILURE() << where << ": first difference at " << x << ", " << y << ": "
                                      << first.image.at(x, y) << " " << firstWay_ << ", " << second.image.at(x, y)
                                      << " " << secondWay_;
        EXPECT_EQ(differing, 0) << where;
        return after;
    }

    // Pixels the document's lines change in the next update (the second way) from the current
    // view, which then goes on from the update without them.
    int pixelsTheLinesInk() {
        scene::ViewState& view = scene::state().view;
        const scene::ViewState before = view;
        const Frame text = frame(false);
        view = before;
        document.lines.clear();
        const Frame bare = frame(false);
        for (const std::string& line : lines) document.lines.push_back(line.c_str());
        int inked = 0;
        for (int y = 0; y < gltest::windowHeight; ++y)
            for (int x = 0; x < gltest::windowWidth; ++x) inked += text.image.at(x, y) != bare.image.at(x, y);
        return inked;
    }

    std::vector<std::string> lines;
    std::unique_ptr<GLWindow> window;
    std::unique_ptr<SceneIntro> reader;

private:
    bool scene::SceneState::*way_;
    const char* firstWay_;
    const char* secondWay_;
};

}  // namespace scenetest
