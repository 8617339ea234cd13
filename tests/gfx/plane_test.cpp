// The plane mesh: its four records as the GPU holds them, and where it shows.
#include "gfx/PlaneMesh.h"

#include "TestBitmaps.h"
#include "gfx/Texture.h"

namespace {

using gltest::Rgb;

// Checks the plane twice over: its four records read back from the buffer, and the pixels it
// covers when drawn. The drawing tests set a projection, call drawPlane and reduce the image to a
// Coverage, whose count and box give the quad's size and place. They rely on a black background,
// since any other pixel counts as covered.
class PlaneTest : public gltest::GLTest {};

TEST_F(PlaneTest, UploadsItsCornersAndTextureCoordinates) {
    struct Case {
        float width, height, repeat;
        float w, h;  // expected half extents
    };
    // The repeat scales only the texture coordinates. The 27 case gives half extents of 13.5, so a
    // size halved as an integer would fail.
    for (const Case& c : {Case{16, 16, 1, 8, 8}, Case{27, 27, 10, 13.5f, 13.5f}, Case{114, 16, 1, 57, 8}}) {
        const gfx::PlaneMesh plane(c.width, c.height, c.repeat);
        EXPECT_EQ(plane.mode, static_cast<GLenum>(GL_QUADS));
        EXPECT_EQ(plane.format, gfx::PositionTexCoord);
        EXPECT_EQ(plane.indexBuffer, nullptr);
        ASSERT_EQ(plane.vertexBuffer->count, 4);
        EXPECT_EQ(plane.vertexBuffer->elementSize, 20);
        const auto records = gltest::bufferRecords<gfx::PositionTexCoordRecord>(plane.vertexBuffer->id, 4);
        const float r = c.repeat;
        // Corners run round the quad from (-w, -h), with s following x and t following y. For 27,
        // 27, 10 the third record is (13.5, 13.5, 0, 10, 10).
        const gfx::PositionTexCoordRecord expected[4] = {
            {-c.w, -c.h, 0, 0, 0}, {c.w, -c.h, 0, r, 0}, {c.w, c.h, 0, r, r}, {-c.w, c.h, 0, 0, r}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(records[i].x, expected[i].x) << c.width << " record " << i;
            EXPECT_EQ(records[i].y, expected[i].y) << c.width << " record " << i;
            EXPECT_EQ(records[i].z, 0.0f) << c.width << " record " << i;
            EXPECT_EQ(records[i].s, expected[i].s) << c.width << " record " << i;
            EXPECT_EQ(records[i].t, expected[i].t) << c.width << " record " << i;
        }
    }
}

// Pixels that are not black, and their bounding box.
struct Coverage {
    // Inverted start values let the first covered pixel set all four sides. The sides are
    // inclusive; for a black image count stays 0 and the box means nothing.
    int count = 0, left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
Coverage coverage(const gltest::Image& image) {
    Coverage c;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (!image.at(x, y).black()) {
                ++c.count;
                c.left = std::min(c.left, x);
                c.right = std::max(c.right, x);
                c.top = std::min(c.top, y);
                c.bottom = std::max(c.bottom, y);
            }
    return c;
}

void drawPlane(gfx::PlaneMesh& plane) {
    plane.bind();
    plane.draw();
    plane.unbind();
}

TEST_F(PlaneTest, ShowsAsOneQuadUnderTheYDownProjectionWithTheFirstRowOnTop) {
    const auto texture = gfx::loadTexture(testbitmaps::quad, GL_CLAMP);
    gfx::PlaneMesh plane(16, 16, 1);
    gltest::screenProjection();
    glTranslatef(100, 60, 0);
    glBindTexture(GL_TEXTURE_2D, texture->id);
    drawPlane(plane);
    glBindTexture(GL_TEXTURE_2D, 0);
    const gltest::Image image = gltest::readBack();
    const Coverage c = coverage(image);
    // 16 x 16 pixels centred on (100, 60) span 92 to 107 and 52 to 67. The count equals the area
    // of that box, so the quad has no holes.
    EXPECT_EQ(c.count, 256);
    EXPECT_EQ(c.left, 92);
    EXPECT_EQ(c.right, 107);
    EXPECT_EQ(c.top, 52);
    EXPECT_EQ(c.bottom, 67);
    // t = 0 along y = -8, the upper edge on this screen: the bitmap shows as stored.
    EXPECT_EQ(image.at(94, 54), testbitmaps::quadTexel(0, 0));
    // Each sample lies two pixels in from a corner, inside the 8 x 8 block its texel covers.
    EXPECT_EQ(image.at(105, 54), testbitmaps::quadTexel(1, 0));
    EXPECT_EQ(image.at(94, 65), testbitmaps::quadTexel(0, 1));
    EXPECT_EQ(image.at(105, 65), testbitmaps::quadTexel(1, 1));
}

TEST_F(PlaneTest, FacesTheViewerOnlyFromMinusZ) {
    // A y-up projection: the quad, counter-clockwise from +z, is a back face seen from +z.
    gfx::PlaneMesh plane(16, 16, 1);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Unlike screenProjection, y grows upwards here, which reverses the winding seen on screen.
    glOrtho(0, gltest::windowWidth, 0, gltest::windowHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(100, 100, 0);
    drawPlane(plane);
    EXPECT_EQ(coverage(gltest::readBack()).count, 0);
    // Half a turn about the quad's own vertical axis shows its other side in the same place. No
    // clear is needed, as the first draw left nothing.
    glRotatef(180, 0, 1, 0);
    drawPlane(plane);
    EXPECT_EQ(coverage(gltest::readBack()).count, 256);
}

}  // namespace
