// The ribbon: its columns as the GPU holds them, the wave that update writes, and its band.
#include "gfx/RibbonMesh.h"

#include <cmath>

#include "TestBitmaps.h"

namespace {

using Record = gfx::PositionColorRecord;

class RibbonTest : public gltest::GLTest {};

constexpr gfx::Color4 shade{0, 0, 0, 0.5f};

// The count is in vertices, two to a column, so a ribbon of n columns gives 2n records.
std::vector<Record> records(const gfx::RibbonMesh& ribbon) {
    return gltest::bufferRecords<Record>(ribbon.vertexBuffer->id, ribbon.vertexBuffer->count);
}

// The top edge's y at record i for `phase`: degrees converted with 3.14, single-precision steps.
float waveY(float phase, int i, float height, float amplitude) {
    // The index i counts records, and top records are the even ones, so neighbouring columns lie 2
    // degrees apart. Phase 37.25 at record 4 is 78.5 degrees, which gives a = 1.3694.
    const float a = static_cast<float>((2.0 * phase + i) * static_cast<double>(3.14f) / 180.0);
    // sin(a) * cos(a) is half of sin(2a), so the wave stays within half the amplitude of the
    // height.
    return static_cast<float>(std::sin(a)) * static_cast<float>(std::cos(a)) * amplitude + height;
}

bool sameColour(const gfx::Color4& a, const gfx::Color4& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

TEST_F(RibbonTest, ColumnsRunStepApartAcrossTheLengthTopThenBottom) {
    struct Case {
        int length;
        float step;
        int columns;
        float firstX;
    };
    // There are floor(length / step) + 1 columns, starting at -length / 2. Length 25 with step 10
    // gives -12.5, -2.5 and 7.5; the remainder is left uncovered at the right.
    for (const Case& c :
         {Case{480, 10, 49, -240}, Case{0, 10, 1, 0}, Case{25, 10, 3, -12.5f}, Case{480, 7, 69, -240}}) {
        const gfx::RibbonMesh ribbon(c.length, c.step, 504, 14.4f, shade);
        EXPECT_EQ(ribbon.mode, static_cast<GLenum>(GL_TRIANGLE_STRIP));
        EXPECT_EQ(ribbon.format, gfx::PositionColor);
        // This has to be an ASSERT, because the loop below indexes 2 * columns records and would
        // run past a shorter vector.
        ASSERT_EQ(ribbon.vertexBuffer->count, 2 * c.columns) << c.length << " / " << c.step;
        EXPECT_EQ(ribbon.vertexBuffer->elementSize, 28);
        const std::vector<Record> held = records(ribbon);
        for (int k = 0; k < c.columns; ++k) {
            const Record& top = held[2 * k];
            const Record& bottom = held[2 * k + 1];
            EXPECT_EQ(top.x, c.firstX + c.step * k) << k;
            EXPECT_EQ(bottom.x, top.x) << k;
            EXPECT_EQ(top.y, 504.0f) << k;
            EXPECT_EQ(bottom.y, 0.0f) << k;
            EXPECT_EQ(top.z, 0.0f);
            EXPECT_EQ(bottom.z, 0.0f);
            EXPECT_TRUE(sameColour(top.color, shade) && sameColour(bottom.color, shade)) << k;
        }
    }
}

TEST_F(RibbonTest, StepThatCannotAdvanceGivesOneColumn) {
    // A step of 1e-30 is positive but is lost when added to -240 in single precision, so it moves
    // no further than 0 does.
    for (float step : {0.0f, -10.0f, 1e-30f}) {
        const gfx::RibbonMesh ribbon(480, step, 504, 14.4f, shade);
        EXPECT_EQ(ribbon.vertexBuffer->count, 2) << step;
    }
}

TEST_F(RibbonTest, UpdateRewritesOnlyTheTopEdgeAndLeavesTheBufferBound) {
    gfx::RibbonMesh ribbon(480, 10, 504, 14.4f, shade);
    const std::vector<Record> before = records(ribbon);
    for (float phase : {0.0f, 37.25f, 1234.5f}) {
        ribbon.bind();
        ribbon.update(phase);
        // The binding is queried before unbind, while the state that update left is still there.
        EXPECT_EQ(gltest::integer(GL_ARRAY_BUFFER_BINDING_ARB), static_cast<GLint>(ribbon.vertexBuffer->id));
        ribbon.unbind();
        const std::vector<Record> after = records(ribbon);
        for (std::size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].x, before[i].x) << i;
            EXPECT_EQ(after[i].z, before[i].z) << i;
            EXPECT_TRUE(sameColour(after[i].color, before[i].color)) << i;
            if (i % 2 == 1) {
                EXPECT_EQ(after[i].y, 0.0f) << i;
            } else {
                // The wave takes the record index, not the column number; the comparison allows a
                // few units of float rounding.
                EXPECT_FLOAT_EQ(after[i].y, waveY(phase, static_cast<int>(i), 504, 14.4f)) << phase << " " << i;
                EXPECT_LE(std::fabs(after[i].y - 504), 7.2f + 1e-3f);
            }
        }
        // This check does not go through waveY: the first column sits exactly at the height, and
        // the second, record 2, is at 2 degrees, about 504.502.
        if (phase == 0.0f) {
            EXPECT_EQ(after[0].y, 504.0f);
            const float a = static_cast<float>(2 * static_cast<double>(3.14f) / 180.0);
            EXPECT_FLOAT_EQ(after[2].y, 504 + 14.4f * std::sin(a) * std::cos(a));
        }
    }
}

// Replacements for the two GL entry points; APIENTRY gives them the calling convention that the
// function pointers expect.
struct NoMapping {
    static void* APIENTRY map(GLenum, GLenum) { return nullptr; }
    static GLboolean APIENTRY unmap(GLenum) {
        ++unmaps;
        return GL_FALSE;
    }
    static inline int unmaps = 0;
};

TEST_F(RibbonTest, FailedMappingWritesNothing) {
    gfx::RibbonMesh ribbon(100, 10, 50, 30, shade);
    const std::vector<Record> before = records(ribbon);
    // The pointers are shared by the whole program, so they go back before anything else reads or
    // maps a buffer. No ASSERT stands in between that could return early.
    const auto realMap = gfx::glMapBufferARB;
    const auto realUnmap = gfx::glUnmapBufferARB;
    gfx::glMapBufferARB = NoMapping::map;
    gfx::glUnmapBufferARB = NoMapping::unmap;
    ribbon.bind();
    ribbon.update(45);
    ribbon.unbind();
    gfx::glMapBufferARB = realMap;
    gfx::glUnmapBufferARB = realUnmap;
    // A buffer that was never mapped must not be unmapped.
    EXPECT_EQ(NoMapping::unmaps, 0);
    const std::vector<Record> after = records(ribbon);
    for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].y, before[i].y) << i;
}

TEST_F(RibbonTest, DrawsTheWavedBandUnderTheYDownProjection) {
    // A white band from y = 240 down to the wave near 340, across x = 120..600.
    gfx::RibbonMesh ribbon(480, 10, 100, 60, gfx::Color4{1, 1, 1, 1});
    gltest::screenProjection();
    glTranslatef(360, 240, 0);
    ribbon.bind();
    ribbon.update(0);
    ribbon.draw();
    ribbon.unbind();
    const gltest::Image image = gltest::readBack();
    // Column k at screen x = 120 + 10 k; its top record is 2 k.
    for (int k : {3, 12, 24, 40}) {
        const int x = 120 + 10 * k;
        // For k = 3 the record is 6 and the wave 106.23, so the edge is at 346: pixel 344 must be
        // lit and 348 black. The two pixels either side leave room for rounding.
        const int edge = 240 + static_cast<int>(std::lround(waveY(0, 2 * k, 100, 60)));
        EXPECT_FALSE(image.at(x, 241).black()) << k;
        EXPECT_FALSE(image.at(x, edge - 2).black()) << k;
        EXPECT_TRUE(image.at(x, edge + 2).black()) << k;
        EXPECT_TRUE(image.at(x, 238).black()) << k;
    }
    // Row 280 is inside the band's height, so only the left and right ends can make these pixels
    // black.
    EXPECT_TRUE(image.at(117, 280).black());
    EXPECT_TRUE(image.at(603, 280).black());
}

}  // namespace
