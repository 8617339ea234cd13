// The ball: its 96 records as the GPU holds them, and its two-pass draw.
#include "gfx/Icosahedron.h"

#include <GL/glu.h>

#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "TestBitmaps.h"

namespace {

using Record = gfx::PositionNormalColorRecord;

class IcosahedronTest : public gltest::GLTest {};

constexpr gfx::Color4 grey{0.9f, 0.9f, 0.9f, 0.6f};
constexpr gfx::Color4 blue{0.12f, 0.18f, 0.4f, 0.5f};
constexpr float r = 0.707106f;

bool sameColour(const gfx::Color4& a, const gfx::Color4& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

std::vector<Record> records(const gfx::Icosahedron& ball) {
    return gltest::bufferRecords<Record>(ball.vertexBuffer->id, ball.vertexBuffer->count);
}

TEST_F(IcosahedronTest, HoldsNinetySixRecordsFromFace31DownToFace0) {
    const gfx::Icosahedron ball(grey, blue);
    EXPECT_EQ(ball.mode, static_cast<GLenum>(GL_TRIANGLES));
    EXPECT_EQ(ball.format, gfx::PositionNormalColor);
    ASSERT_EQ(ball.vertexBuffer->count, 96);
    EXPECT_EQ(ball.vertexBuffer->elementSize, 40);
    EXPECT_EQ(gltest::bufferSize(ball.vertexBuffer->id), 96 * 40);
    const std::vector<Record> held = records(ball);
    struct Corner {
        int record;
        float x, y, z;
        gfx::Color4 colour;
    };
    // clang-format off
    const Corner corners[] = {
        // face 31: 15, 17, 16
        {0, r, 0, r, grey}, {1, 1, 0, 0, grey}, {2, r, r, 0, grey},
        // face 30: 16, 17, 14
        {3, r, r, 0, blue}, {4, 1, 0, 0, blue}, {5, r, 0, -r, blue},
        // face 0: 0, 2, 1
        {93, -1, 0, 0, blue}, {94, -r, 0, -r, blue}, {95, -r, -r, 0, blue},
    };
    // clang-format on
    for (const Corner& c : corners) {
        const Record& h = held[c.record];
        EXPECT_EQ(h.x, c.x) << c.record;
        EXPECT_EQ(h.y, c.y) << c.record;
        EXPECT_EQ(h.z, c.z) << c.record;
        EXPECT_TRUE(sameColour(h.color, c.colour)) << c.record;
    }
}

TEST_F(IcosahedronTest, IsAClosedSurfaceWoundCounterClockwiseFromOutsideInAlternatingColours) {
    const gfx::Icosahedron ball(grey, blue);
    const std::vector<Record> held = records(ball);
    using Point = std::tuple<float, float, float>;
    std::set<Point> points;
    std::map<std::pair<Point, Point>, int> directedEdges;
    for (int t = 0; t < 32; ++t) {
        const Record* v = &held[3 * t];
        // Face 31 - t: odd faces take `first`.
        const gfx::Color4 expected = (31 - t) % 2 == 1 ? grey : blue;
        for (int k = 0; k < 3; ++k) {
            EXPECT_TRUE(sameColour(v[k].color, expected)) << "triangle " << t;
            const Point p{v[k].x, v[k].y, v[k].z}, q{v[(k + 1) % 3].x, v[(k + 1) % 3].y, v[(k + 1) % 3].z};
            points.insert(p);
            ++directedEdges[{p, q}];
        }
        const float ax = v[1].x - v[0].x, ay = v[1].y - v[0].y, az = v[1].z - v[0].z;
        const float bx = v[2].x - v[0].x, by = v[2].y - v[0].y, bz = v[2].z - v[0].z;
        const float nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
        EXPECT_GT(nx * (v[0].x + v[1].x + v[2].x) + ny * (v[0].y + v[1].y + v[2].y) + nz * (v[0].z + v[1].z + v[2].z),
                  0.0f)
            << "triangle " << t << " faces inwards";
    }
    EXPECT_EQ(points.size(), 18u);
    // Each edge once in each direction: closed and consistently wound.
    EXPECT_EQ(directedEdges.size(), 96u);
    for (const auto& [edge, count] : directedEdges) {
        EXPECT_EQ(count, 1);
        EXPECT_EQ(directedEdges.count({edge.second, edge.first}), 1u);
    }
}

TEST_F(IcosahedronTest, NormalsAreThePositionsOverTheirSinglePrecisionLength) {
    const gfx::Icosahedron ball(grey, blue);
    const float diagonal = r / std::sqrt(r * r + r * r);
    ASSERT_GT(diagonal, r);
    for (const Record& h : records(ball)) {
        const int axes = (h.x != 0) + (h.y != 0) + (h.z != 0);
        if (axes == 1) {
            EXPECT_EQ(h.nx, h.x);
            EXPECT_EQ(h.ny, h.y);
            EXPECT_EQ(h.nz, h.z);
            continue;
        }
        ASSERT_EQ(axes, 2);
        for (auto [position, normal] : {std::pair{h.x, h.nx}, std::pair{h.y, h.ny}, std::pair{h.z, h.nz}})
            EXPECT_EQ(normal, position == 0 ? 0.0f : std::copysign(diagonal, position));
    }
}

void perspectiveAtFiveUnits() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45, double(gltest::windowWidth) / gltest::windowHeight, 0.1, 500);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, 0, -5);
}

TEST_F(IcosahedronTest, DrawShowsTheFarSideOverTheNearOneWithoutDepth) {
    // Near side first, added to the background times its own colour; then the far side over
    // it with ordinary alpha blending and no depth test. The scene's state as it draws the ball.
    const gfx::Color4 nearColour{0.4f, 0, 0, 1};  // odd faces, one of them faces the camera
    const gfx::Color4 farColour{0, 0, 1, 0.25f};  // even faces, one of them behind it
    gfx::Icosahedron ball(nearColour, farColour);
    glClearColor(0.5f, 0.5f, 0.5f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    perspectiveAtFiveUnits();
    ball.bind();
    ball.draw();
    ball.unbind();

    const gltest::Image image = gltest::readBack();
    // Just up and right of the centre: the near face (9, 15, 11) and the far face (10, 14, 8).
    const int x = gltest::windowWidth / 2 + 10, y = gltest::windowHeight / 2 - 10;
    const gltest::Rgb seen = image.at(x, y);
    // Near: 0.4 + 0.5 x 0.4 red over the grey; far: a quarter of blue over three quarters of that.
    EXPECT_NEAR(seen.r, 0.75 * (0.4 + 0.5 * 0.4) * 255, 2);
    EXPECT_NEAR(seen.g, 0, 2);
    EXPECT_NEAR(seen.b, 0.25 * 255, 2);
    EXPECT_EQ(image.at(5, 5), (gltest::Rgb{128, 128, 128}));
    EXPECT_EQ(gltest::readDepth().at(x, y), 1.0f);  // the ball hides nothing drawn after it
}

TEST_F(IcosahedronTest, DrawLeavesDepthOnBlendOffAlphaBlendingAndBackCulling) {
    gfx::Icosahedron ball(grey, blue);
    perspectiveAtFiveUnits();
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_ONE, GL_ZERO);
    glCullFace(GL_FRONT);
    ball.bind();
    ball.draw();
    ball.unbind();
    EXPECT_TRUE(gltest::enabled(GL_DEPTH_TEST));
    EXPECT_FALSE(gltest::enabled(GL_BLEND));
    EXPECT_TRUE(gltest::enabled(GL_CULL_FACE));
    EXPECT_EQ(gltest::integer(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(gltest::integer(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(gltest::integer(GL_CULL_FACE_MODE), GL_BACK);
}

}  // namespace
