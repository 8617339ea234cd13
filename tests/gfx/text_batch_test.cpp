// The text batch against the font's display lists, line by line, pixel by pixel: colour and depth.
#include "gfx/TextBatch.h"

#include <GL/glu.h>

#include <functional>
#include <string>
#include <vector>

#include "TestBitmaps.h"
#include "gfx/Texture.h"

namespace {

struct Line {
    float x, y;
    float red, green, blue;
    std::string text;
    int key = -1;  // the line's name for its strip
};

struct Frame {
    gltest::Image image;
    gltest::DepthImage depth;
};

class TextBatchTest : public gltest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        if (HasFatalFailure()) return;
        atlas = gfx::loadTexture(testbitmaps::atlas, GL_CLAMP);
    }
    void TearDown() override {
        atlas.reset();
        GLTest::TearDown();
    }

    // A fresh frame with the atlas bound and additive blending, as the reader's text pass sets them.
    Frame render(const std::function<void()>& projection, const std::function<void()>& draw) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        projection();
        glBindTexture(GL_TEXTURE_2D, atlas->id);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        draw();
        glDisable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBindTexture(GL_TEXTURE_2D, 0);
        return {gltest::readBack(), gltest::readDepth()};
    }

    static void byLists(const gfx::BitmapFont& font, const std::vector<Line>& lines) {
        for (const Line& line : lines) {
            glLoadIdentity();
            glTranslatef(line.x, line.y, 0);
            glColor4f(line.red, line.green, line.blue, 1);
            font.drawText(line.text.c_str());
        }
    }

    static void byBatch(gfx::TextBatch& batch, const std::vector<Line>& lines, float depthSetLeftOf = -1e30f) {
        batch.begin(depthSetLeftOf);
        for (const Line& line : lines)
            batch.addLine(line.x, line.y, line.red, line.green, line.blue, line.text.c_str(), line.key);
        batch.end();
    }

    // The batch draws what the lists draw, to the bit, and something was drawn at all.
    void expectSameAsLists(const gfx::BitmapFont& font, const std::vector<Line>& lines,
                           const std::function<void()>& projection = gltest::screenProjection) {
        gfx::TextBatch batch(font);
        expectSameAsLists(font, batch, lines, -1e30f, projection);
    }
    void expectSameAsLists(const gfx::BitmapFont& font, gfx::TextBatch& batch, const std::vector<Line>& lines,
                           float depthSetLeftOf, const std::function<void()>& projection = gltest::screenProjection) {
        const Frame lists = render(projection, [&] { byLists(font, lines); });
        const Frame batched = render(projection, [&] { byBatch(batch, lines, depthSetLeftOf); });
        int differing = 0, inked = 0;
        for (int y = 0; y < gltest::windowHeight; ++y)
            for (int x = 0; x < gltest::windowWidth; ++x) {
                const bool same = lists.image.at(x, y) == batched.image.at(x, y) &&
                                  lists.depth.at(x, y) == batched.depth.at(x, y);
                if (!same && differing++ == 0)
                    ADD_FAILURE() << "first difference at " << x << ", " << y << ": " << lists.image.at(x, y)
                                  << " by lists, " << batched.image.at(x, y) << " batched";
                inked += !lists.image.at(x, y).black();
            }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(inked, 0);
    }

    std::unique_ptr<gfx::Texture> atlas;
};

std::string everyByte(int from, int to) {
    std::string text;
    for (int c = from; c <= to; ++c) text.push_back(static_cast<char>(c));
    return text;
}

TEST_F(TextBatchTest, LinesAtWholeAndFractionalPlacesMatchTheLists) {
    const gfx::BitmapFont font(atlas->width, 2.0f);
    // Fractions on pixel and texel boundaries (.5), near them, and a line past the right edge.
    const std::vector<Line> lines = {
        {8, -7.5f, 1, 1, 1, std::string(80, '\xDB')},
        {8, 0.5f, 0.7f, 0.3f, 0.9f, everyByte(1, 127)},
        {8, 9.49999f, 0.25f, 1, 0.5f, everyByte(128, 255)},
        {8.5f, 20.125f, 0.9999f, 0.0001f, 0.5f, "Az \x01\xDB\xFE \t\r\n"},
        {3.75f, 31.0001f, 1, 0.2f, 0.1f, std::string(81, '\xB0')},
        {8, 240.87f, 0.6f, 0.6f, 0.6f, everyByte(176, 223) + everyByte(176, 223)},
        {8, 471.5f, 0.1f, 0.9f, 0.3f, std::string(120, '\xDB')},
        {700.5f, 400, 1, 1, 1, "\xDB\xDB\xDB\xDB\xDB"},
    };
    expectSameAsLists(font, lines);
}

TEST_F(TextBatchTest, MoreGlyphsThanOneDrawHoldsTakeFurtherDrawsInOrder) {
    const gfx::BitmapFont font(atlas->width, 2.0f);
    // Overlapping lines, so the additive sums depend on every glyph being drawn exactly once.
    std::vector<Line> lines;
    std::size_t glyphs = 0;
    for (int j = 0; glyphs <= gfx::TextBatch::capacity + 500; ++j) {
        lines.push_back(
            {8, 3.3f * static_cast<float>(j % 140), 0.05f, 0.04f, 0.03f, everyByte(128 + j % 10, 128 + j % 10 + 117)});
        glyphs += lines.back().text.size();
    }
    expectSameAsLists(font, lines);
}

TEST_F(TextBatchTest, UnderAnyOtherProjectionTheListsDrawTheLines) {
    const gfx::BitmapFont font(atlas->width, 2.0f);
    const std::vector<Line> lines = {{-40, -10, 1, 0.5f, 0.25f, std::string(30, '\xDB')},
                                     {-40, 0, 0.5f, 1, 0.25f, everyByte(33, 90)}};
    expectSameAsLists(font, lines, [] {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(60, 1.5, 1, 100);
        glRotatef(180, 1, 0, 0);  // y down, so the quads face the viewer
        glTranslatef(0, 0, 50);
        glRotatef(10, 0, 0, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    });
}

TEST_F(TextBatchTest, WhereTexelEdgesMeetPixelCentresTheTrianglesAreTheLists) {
    // Cells of 1/8 over the 128-texel atlas: two texels a pixel, so every pixel centre samples on
    // a texel edge, where the order of a quad's triangles and corners decides the texel.
    const gfx::BitmapFont font(64, 2.0f);
    std::vector<Line> lines;
    for (int j = 0; j < 24; ++j)
        lines.push_back({8, 16.0f * static_cast<float>(j) + (j % 2 ? 0.5f : 0.0f), 1, 1, 1, everyByte(1, 63)});
    expectSameAsLists(font, lines);
}

TEST_F(TextBatchTest, BytesWithoutAListNeitherDrawNorAdvance) {
    // 8 x 8 cells: lists for bytes 0 to 63 only, the space among them.
    const gfx::BitmapFont font(64, 2.0f);
    EXPECT_FALSE(font.cells[64].listed);
    std::string all(1, 'A');
    all.append(everyByte(1, 255));
    expectSameAsLists(font, {{8, 16, 1, 1, 1, all}, {8, 40.5f, 1, 0.5f, 1, "\x80\xFF !\x90\"#"}});
}

TEST_F(TextBatchTest, LeavesTheMatricesArraysAndColourAsTheListsWould) {
    const gfx::BitmapFont font(atlas->width, 2.0f);
    gfx::TextBatch batch(font);
    gltest::screenProjection();
    glTranslatef(5, 6, 0);
    GLfloat projectionBefore[16], modelviewBefore[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projectionBefore);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelviewBefore);
    batch.begin();
    batch.addLine(8, 8, 0.25f, 0.5f, 0.75f, "AB");
    batch.addLine(8, 16, 0.125f, 0.375f, 0.625f, "CD");
    batch.end();
    GLfloat projection[16], modelview[16], colour[4];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetFloatv(GL_CURRENT_COLOR, colour);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(projection[i], projectionBefore[i]) << i;
        EXPECT_EQ(modelview[i], modelviewBefore[i]) << i;
    }
    EXPECT_EQ(gltest::integer(GL_MATRIX_MODE), GL_MODELVIEW);
    EXPECT_FALSE(gltest::enabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(gltest::enabled(GL_TEXTURE_COORD_ARRAY));
    EXPECT_FALSE(gltest::enabled(GL_COLOR_ARRAY));
    EXPECT_EQ(colour[0], 0.125f);
    EXPECT_EQ(colour[1], 0.375f);
    EXPECT_EQ(colour[2], 0.625f);
    EXPECT_EQ(colour[3], 1.0f);
}

// Where the caller vouches for the depth (here every pixel's is the glyphs' 0 already), the
// starts of the lines come from strips: fonts whose neighbours share one to three columns (at an
// advance of 5, inked texels meet and those glyphs are drawn on their own), spaces, bytes past the
// strip's end, lines on and beside half pixels (there drawn glyph by glyph), and frames in a row
// with one batch, where lines change under their keys and two lines want one slot.
TEST_F(TextBatchTest, LinesFromStripsMatchTheListsWhereTheDepthIsSet) {
    const int slots = gfx::LineStrips::slots;
    const std::string blocks(90, '\xDB');
    std::vector<std::vector<Line>> frames = {
        {
            {8, 0, 1, 1, 1, everyByte(1, 127), 0},
            {8, 9.25f, 0.7f, 0.3f, 0.9f, everyByte(128, 255), 1},
            {8, 18.4f, 0.25f, 1, 0.5f, "Az \x01\xDB\xFE  \xDB\xDB  " + blocks, 2},
            {8, 27.6f, 0.6f, 0.6f, 0.6f, everyByte(176, 223) + everyByte(176, 223), 3},
            {8, 36.5f, 1, 0.2f, 0.1f, everyByte(100, 200), 4},
            {8.5f, 45, 0.1f, 0.9f, 0.3f, everyByte(100, 200), 5},
            {-40, 54, 0.5f, 0.5f, 1, everyByte(60, 200), 6},
            {8, -3, 1, 0.5f, 0.25f, everyByte(30, 140), 7},
            {8, 476, 0.9999f, 0.0001f, 0.5f, everyByte(40, 150), 8},
            {8, 64, 0.3f, 0.3f, 0.3f, everyByte(1, 255) + everyByte(1, 255), 9},
        },
        {
            // The same keys with other lines, one key's line alike, and one slot wanted twice.
            {8, 0, 1, 1, 1, everyByte(2, 128), 0},
            {8, 9.25f, 0.7f, 0.3f, 0.9f, everyByte(128, 255), 1},
            {8, 18, 0.25f, 1, 0.5f, "Az \x01\xDB\xFE", 2},
            {8, 100.125f, 0.5f, 0.8f, 0.2f, everyByte(50, 170), slots + 2},
            {8, 110, 0.5f, 0.8f, 0.2f, everyByte(1, 127), slots},
            {8, 120.9f, 0.2f, 0.4f, 0.6f, everyByte(33, 90), 2 * slots + 1},
        },
        {},
    };
    // Every fortieth of a pixel down the lines, both sides of the half pixel.
    std::vector<Line>& fractions = frames[2];
    for (int k = 0; k < 40; ++k)
        fractions.push_back({8, 11.0f * static_cast<float>(k) + static_cast<float>(k) / 40, 1, 0.75f, 0.5f,
                             everyByte(33 + k, 160 + k), k});
    for (const float overlap : {2.0f, 3.0f, 0.0f, 3.5f}) {
        const gfx::BitmapFont font(atlas->width, overlap);
        gfx::TextBatch batch(font, atlas->id);
        glClearDepth(0);
        for (std::size_t f = 0; f < frames.size(); ++f) {
            SCOPED_TRACE("overlap " + std::to_string(overlap) + ", frame " + std::to_string(f));
            expectSameAsLists(font, batch, frames[f], 400);
            // The strips are drawn at all, where the font's advance allows them: in the first
            // frame for all but the lines on a half pixel or off a pixel edge; in the second for
            // the three keys whose slots no other line of the frame has taken first; in the third
            // for all but the lines within a sixteenth of the half pixel.
            const int fromStrips[] = {8, 3, 35};
            EXPECT_EQ(batch.linesFromStrips(), overlap == 3.5f ? 0 : fromStrips[f]);
        }
        glClearDepth(1);
    }
}

}  // namespace
