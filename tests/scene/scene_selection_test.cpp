// The selection band drawn by the real scene in a real GL context: the selected cells come out
// inverted and every other pixel of the frame is what it is without a selection.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/GLWindow.h"
#include "scene/Pointer.h"
#include "scene/SceneIntro.h"
#include "scene/SceneState.h"
#include "tests/support/TempName.h"
#include "tests/support/gl/GLTest.h"

namespace {

constexpr int w = gltest::windowWidth, h = gltest::windowHeight;

class SelectionPixels : public gltest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        if (HasFatalFailure()) return;
        scene::state() = {};
        scene::pointer() = {};
        documentPath = testsupport::tempName("selection.nfo");
        std::ofstream file(documentPath, std::ios::binary);
        file << "Hello, world\n"
             << "ab\n"
             << "third line\n";
        file.close();
        window = std::make_unique<GLWindow>(false);
        reader = std::make_unique<SceneIntro>(window.get(), documentPath.c_str());
        reader->initGL();
        auto& v = scene::state().view;
        v.textShown = true;
        v.scrollY = 1;
        v.scrollEasing = false;
        v.autoScroll = false;
    }
    void TearDown() override {
        scene::pointer() = {};
        if (reader) reader->releaseGL();
        reader.reset();
        window.reset();
        std::filesystem::remove(documentPath);
        GLTest::TearDown();
    }

    // The same frame twice over, from the same view state: without and with `selection`.
    void frames(const scene::Selection& selection, gltest::Image& plain, gltest::Image& selected) {
        const scene::ViewState saved = scene::state().view;
        EXPECT_TRUE(reader->update(1.0 / 60));
        glFinish();
        plain = gltest::readBack();
        scene::state().view = saved;
        scene::pointer().selection = selection;
        EXPECT_TRUE(reader->update(1.0 / 60));
        glFinish();
        selected = gltest::readBack();
    }

    std::string documentPath;
    std::unique_ptr<GLWindow> window;
    std::unique_ptr<SceneIntro> reader;
};

// Inside one of the rectangles [x0, x1) x [y0, y1).
struct Box {
    int x0, x1, y0, y1;
};

TEST_F(SelectionPixels, SelectedCellsInvertAndNothingElseChanges) {
    // From column 7 of line 0 to column 0 of line 2: "world", all of "ab", "t".
    scene::Selection selection;
    selection.standing = true;
    selection.anchor = {2, 0};
    selection.head = {0, 7};
    gltest::Image plain, selected;
    frames(selection, plain, selected);
    // scrollY = 1: line j covers y = 1 + 8j to 9 + 8j; column c covers x = 8 + 6c to 14 + 6c.
    const Box boxes[] = {{8 + 6 * 7, 8 + 6 * 12, 1, 9}, {8, 8 + 6 * 2, 9, 17}, {8, 14, 17, 25}};
    int inverted = 0, mismatched = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool inside = false;
            for (const Box& b : boxes) inside = inside || (x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1);
            const gltest::Rgb a = plain.at(x, y), b = selected.at(x, y);
            if (inside) {
                const bool flipped = std::abs(255 - a.r - b.r) <= 1 && std::abs(255 - a.g - b.g) <= 1 &&
                                     std::abs(255 - a.b - b.b) <= 1;
                inverted += flipped;
                if (!flipped && mismatched++ < 5)
                    ADD_FAILURE() << "not inverted at " << x << "," << y << ": " << a << " then " << b;
            } else if (!(a == b) && mismatched++ < 5) {
                ADD_FAILURE() << "changed outside the band at " << x << "," << y << ": " << a << " then " << b;
            }
        }
    EXPECT_EQ(inverted, 5 * 6 * 8 + 2 * 6 * 8 + 6 * 8);
    EXPECT_EQ(mismatched, 0);
}

TEST_F(SelectionPixels, ASelectionOffTheScreenOrClearedDrawsNothing) {
    // Lines 0 and 1 above the top edge (tops at -17 and -9): only line 2 is drawn.
    scene::state().view.scrollY = -17;
    scene::Selection selection;
    selection.standing = true;
    selection.anchor = {0, 0};
    selection.head = {1, 1};
    gltest::Image plain, selected;
    frames(selection, plain, selected);
    EXPECT_TRUE(plain.rgb == selected.rgb);
    selection.head = {2, 3};
    selection.standing = false;
    frames(selection, plain, selected);
    EXPECT_TRUE(plain.rgb == selected.rgb);
}

}  // namespace
