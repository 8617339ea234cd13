// The reader's text pass in one batched draw against the display lists it replaced: whole frames
// of the scene, colour and depth, over documents, scroll positions and scene times.
#include <ostream>
#include <string>
#include <vector>

#include "document/BuiltinDocument.h"
#include "tests/scene/TwoWayScene.h"

namespace {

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

std::vector<std::string> builtinPage() {
    return {builtinDocumentLines, builtinDocumentLines + builtinDocumentLineCount};
}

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
    return {std::string(81, '\xDB'),
            std::string(80, '\xDB') + "\n",
            std::string(81, '\xB1'),
            std::string(40, '\xDC') + std::string(41, '\xDF'),
            "\n",
            std::string(81, '\xDB')};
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
// clang-format off
const Moment moments[] = {
    {0.5, 1, false, false},        {3.7, 0.87f, false, false},  {12.25, -7.5f, false, false},
    {47.123, 479.5f, false, false}, {100.9, -3.25f, false, false}, {1000.25, 123.456f, false, false},
    {5.5, -500.5f, false, false},   {9.2, 0.9f, false, true},    {2.0, 481, true, false},
};
// clang-format on

class TextIdentity : public scenetest::TwoWayScene, public ::testing::WithParamInterface<Page> {
protected:
    TextIdentity() : TwoWayScene(&scene::SceneState::textByDisplayLists, "by lists", "batched") {}

    void SetUp() override {
        TwoWayScene::SetUp();
        if (HasFatalFailure()) return;
        useLines(GetParam().lines);
        reader->initGL();
    }
};

TEST_P(TextIdentity, EveryFrameIsTheDisplayListsFrame) {
    scene::ViewState& view = scene::state().view;
    view.textShown = true;
    {
        // The document shows at all: without its lines the same frame differs.
        view.scrollY = 1;
        view.scrollEasing = false;
        EXPECT_GT(pixelsTheLinesInk(), 1000);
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
