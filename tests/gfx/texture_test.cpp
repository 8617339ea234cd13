// Textures from bitmap resources, in a real GL context.
#include "gfx/Texture.h"

#include "TestBitmaps.h"

namespace {

using gltest::Rgb;

class TextureTest : public gltest::GLTest {};

// A size x size quad at (x, y) on the screen with texture coordinates 0..repeat, t = 0 on top.
void drawQuad(const gfx::Texture& texture, int x, int y, int size, float repeat) {
    gltest::screenProjection();
    // Binding comes before glBegin, since GL does not allow it between glBegin and glEnd.
    glBindTexture(GL_TEXTURE_2D, texture.id);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2i(x, y);
    glTexCoord2f(repeat, 0);
    glVertex2i(x + size, y);
    glTexCoord2f(repeat, repeat);
    glVertex2i(x + size, y + size);
    glTexCoord2f(0, repeat);
    glVertex2i(x, y + size);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Asks about the texture bound at the time, so callers bind first. The -1 shows when a query has
// written nothing.
GLint levelParameter(int level, GLenum name) {
    GLint value = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, name, &value);
    return value;
}

GLint parameter(GLenum name) {
    GLint value = -1;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

TEST_F(TextureTest, MissingResourceFailsWithItsMessage) {
    for (int id : {0, 1, 3, 99, 0xFFFF}) {
        EXPECT_EQ(gltest::simpleErrorMessage([&] { gfx::loadTexture(id, GL_CLAMP); }),
                  "Can't load bitmap from resource")
            << "id " << id;
    }
}

TEST_F(TextureTest, FailedNameGenerationThrowsItsMessage) {
    // Without a current context no name comes back.
    static const unsigned char pixels[8] = {};
    releaseContext();
    // The message is kept and checked only after the context is back, so the fixture ends with its
    // context in place.
    const std::string message = gltest::simpleErrorMessage([] { gfx::Texture texture(pixels, 2, 2, GL_CLAMP); });
    restoreContext();
    EXPECT_EQ(message, "glGenTextures failed!");
}

TEST_F(TextureTest, LabelKeepsItsOwnSizeWhileGLHoldsAPowerOfTwo) {
    const auto texture = gfx::loadTexture(testbitmaps::label, GL_CLAMP);
    EXPECT_EQ(texture->width, 114);
    EXPECT_EQ(texture->height, 114);
    glBindTexture(GL_TEXTURE_2D, texture->id);
    const GLint heldWidth = levelParameter(0, GL_TEXTURE_WIDTH);
    EXPECT_NE(heldWidth, 114);
    // Clearing the lowest set bit leaves 0 for a power of two: 128 & 127 is 0, while 114 & 113 is
    // 112.
    EXPECT_EQ(heldWidth & (heldWidth - 1), 0) << heldWidth;
    glBindTexture(GL_TEXTURE_2D, 0);
}

TEST_F(TextureTest, CreationLeavesNoTextureBoundAndSetsFilteringWrapAndMipmaps) {
    GLuint other = 0;
    glGenTextures(1, &other);
    // With another texture bound beforehand, a binding of 0 after the first load shows that
    // creation unbinds, and not just that nothing was ever bound.
    glBindTexture(GL_TEXTURE_2D, other);
    for (GLint wrap : {GL_CLAMP, GL_REPEAT}) {
        const auto texture = gfx::loadTexture(testbitmaps::quad, wrap);
        EXPECT_EQ(gltest::integer(GL_TEXTURE_BINDING_2D), 0);
        EXPECT_NE(texture->id, 0u);
        glBindTexture(GL_TEXTURE_2D, texture->id);
        // The parameters belong to the bound texture, which is why the new one is bound again
        // after the binding check.
        EXPECT_EQ(parameter(GL_TEXTURE_MIN_FILTER), GL_NEAREST);
        EXPECT_EQ(parameter(GL_TEXTURE_MAG_FILTER), GL_NEAREST);
        EXPECT_EQ(parameter(GL_TEXTURE_WRAP_S), wrap);
        EXPECT_EQ(parameter(GL_TEXTURE_WRAP_T), wrap);
        EXPECT_EQ(levelParameter(0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGB8);
        EXPECT_EQ(levelParameter(0, GL_TEXTURE_WIDTH), 2);
        EXPECT_EQ(levelParameter(1, GL_TEXTURE_WIDTH), 1);  // the mipmap chain is there
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glDeleteTextures(1, &other);
}

TEST_F(TextureTest, PixelsArriveAsStoredWithTheFirstRowAtTheTop) {
    const auto texture = gfx::loadTexture(testbitmaps::quad, GL_CLAMP);
    // Two texels over 64 pixels give 32 pixels each, so the samples below, at 16 and 48 from the
    // corner, fall on texel centres, away from any edge.
    drawQuad(*texture, 100, 100, 64, 1.0f);
    const gltest::Image image = gltest::readBack();
    for (int row = 0; row < 2; ++row)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(image.at(100 + 16 + 32 * x, 100 + 16 + 32 * row), testbitmaps::quadTexel(x, row))
                << "texel " << x << ", " << row;
    // The quad covers pixels 100 to 163, so these two lie just outside opposite corners.
    EXPECT_TRUE(image.at(99, 99).black());
    EXPECT_TRUE(image.at(164, 164).black());
}

TEST_F(TextureTest, RepeatTilesAndClampDoesNot) {
    // Coordinates run to 2 over 64 pixels: each texel covers 16.
    const auto repeating = gfx::loadTexture(testbitmaps::quad, GL_REPEAT);
    const auto clamped = gfx::loadTexture(testbitmaps::quad, GL_CLAMP);
    // Both quads go into one frame, at x = 100 and x = 300, so a single read back serves both.
    drawQuad(*repeating, 100, 100, 64, 2.0f);
    drawQuad(*clamped, 300, 100, 64, 2.0f);
    const gltest::Image image = gltest::readBack();
    for (int by = 0; by < 4; ++by)
        for (int bx = 0; bx < 4; ++bx) {
            // The centre of each 16-pixel block. Here x is relative to a quad's left edge, while y
            // is already a screen position.
            const int x = 8 + 16 * bx, y = 100 + 8 + 16 * by;
            // Block 2 starts the second copy, so it shows texel 0 again.
            EXPECT_EQ(image.at(100 + x, y), testbitmaps::quadTexel(bx % 2, by % 2)) << "repeat " << bx << ", " << by;
            // Past coordinate 1 the last texel goes on: block 2 is at 40 / 32 = 1.25 and still
            // shows texel 1, as blocks 1 and 3 do.
            EXPECT_EQ(image.at(300 + x, y), testbitmaps::quadTexel(bx < 1 ? 0 : 1, by < 1 ? 0 : 1))
                << "clamp " << bx << ", " << by;
        }
}

}  // namespace
