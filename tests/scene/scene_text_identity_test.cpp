// The reader's text pass in one batched draw against the display lists it replaced: whole frames
// of the scene, colour and depth, over documents, scroll positions and scene times.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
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

struct Page {
    const char* name;
    std::vector<std::string> lines;
};
void PrintTo(const Page& page, std::ostream* out) { *out << page.name; }

std::string bytes(int from, int to) {
    std::string text;
    for (int c = from; c <= to; ++c) text.push_back(static_cast<char>(c));
    return text;
}

std::vector<std::string> builtinPage() { return {builtinDocumentLines, builtinDocumentLines + builtinDocumentLineCount}; }

// 64 lines of 80 block and box glyphs (176 to 223) and a line feed, more than the screen holds.
std::vector<std::string> densePage() {
    std::vector<std::string> lines(64);
    for (int j = 0; j < 64; ++j) {
        for (int i = 0; i < 80; ++i) lines[j].push_back(static_cast<char>(176 + (i * 7 + j) % 48));
        lines[j].push_back('\n');
    }
    return lines;
}

// Sixteen bytes a line in order (the zero byte only as the end of the empty line), then all of
// them in one line that runs far past the right edge.
std::vector<std::string> everyBytePage() {
    std::vector<std::string> lines = {"", bytes(1, 15)};
    for (int row = 1; row < 16; ++row) lines.push_back(bytes(16 * row, 16 * row + 15));
    lines.push_back(bytes(1, 255));
    return lines;
}

std::vector<std::string> line81Page() {
    return {std::string(81, '\xDB'), std::string(80, '\xDB') + "\n", std::string(81, '\xB1'),
            std::string(40, '\xDC') + std::string(41, '\xDF'), "\n", std::string(81, '\xDB')};
}

// Where the view stands before the compared update.
struct Moment {
    double sceneTime;
    float scrollY;
    bool gliding, autoScroll;
};

// Resting at the top and after the opening glide, lines cut by the top and bottom edges, half
// pixels (where texel edges meet pixel centres), scrolled into the middle, an automatic second,
// and colours of later times.
const Moment moments[] = {
    {0.5, 1, false, false},        {3.7, 0.87f, false, false},  {12.25, -7.5f, false, false},
    {47.123, 479.5f, false, false}, {100.9, -3.25f, false, false}, {1000.25, 123.456f, false, false},
    {5.5, -500.5f, false, false},   {9.2, 0.9f, false, true},    {2.0, 481, true, false},
};

class TextIdentity : public gltest::GLTest, public ::testing::WithParamInterface<Page> {
protected:
    void SetUp() override {
        GLTest::SetUp();
        if (HasFatalFailure()) return;
        scene::state() = {};
        window = std::make_unique<GLWindow>(false);
        reader = std::make_unique<SceneIntro>(window.get(), "");
        releaseDocument();
        document.linesFromFile = false;
        lines = GetParam().lines;
        for (const std::string& line : lines) document.lines.push_back(line.c_str());
        reader->initGL();
    }
    void TearDown() override {
        if (reader) reader->releaseGL();
        reader.reset();
        window.reset();
        GLTest::TearDown();
    }

    struct Frame {
        gltest::Image image;
        gltest::DepthImage depth;
    };

    Frame frame(bool displayLists) {
        scene::state().textByDisplayLists = displayLists;
        EXPECT_TRUE(reader->update(1.0 / 60));
        return {gltest::readBack(), gltest::readDepth()};
    }

    // The next update drawn both ways from the same view; the view then goes on from it.
    void expectSameNextFrame(const std::string& where) {
        scene::ViewState& view = scene::state().view;
        const scene::ViewState before = view;
        const Frame lists = frame(true);
        view = before;
        const Frame batched = frame(false);
        int differing = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (lists.image.at(x, y) != batched.image.at(x, y) || lists.depth.at(x, y) != batched.depth.at(x, y))
                    if (differing++ == 0)
                        ADD_FAILURE() << where << ": first difference at " << x << ", " << y << ": "
                                      << lists.image.at(x, y) << " by lists, " << batched.image.at(x, y) << " batched";
        EXPECT_EQ(differing, 0) << where;
    }

    std::vector<std::string> lines;
    std::unique_ptr<GLWindow> window;
    std::unique_ptr<SceneIntro> reader;
};

TEST_P(TextIdentity, EveryFrameIsTheDisplayListsFrame) {
    scene::ViewState& view = scene::state().view;
    view.textShown = true;
    {
        // The document shows at all: without its lines the same frame differs.
        view.scrollY = 1;
        view.scrollEasing = false;
        const scene::ViewState before = view;
        const Frame text = frame(false);
        view = before;
        document.lines.clear();
        const Frame bare = frame(false);
        for (const std::string& line : lines) document.lines.push_back(line.c_str());
        int inked = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) inked += text.image.at(x, y) != bare.image.at(x, y);
        EXPECT_GT(inked, 1000);
    }
    for (const Moment& m : moments) {
        view.sceneTime = m.sceneTime;
        view.scrollY = m.scrollY;
        view.scrollEasing = m.gliding;
        view.autoScroll = m.autoScroll;
        // A few updates in a row: the glide, the automatic scroll and the colours move on.
        for (int update = 0; update < 3; ++update)
            expectSameNextFrame("time " + std::to_string(m.sceneTime) + ", scrollY " + std::to_string(m.scrollY) +
                                ", update " + std::to_string(update));
    }
}

INSTANTIATE_TEST_SUITE_P(Documents, TextIdentity,
                         ::testing::Values(Page{"builtin", builtinPage()}, Page{"dense", densePage()},
                                           Page{"everyByte", everyBytePage()}, Page{"line81", line81Page()}),
                         [](const ::testing::TestParamInfo<Page>& info) { return std::string(info.param.name); });

}  // namespace
