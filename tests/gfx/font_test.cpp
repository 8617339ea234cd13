// The bitmap font drawn as the reader draws it: y-down pixel projection, additive blending, the
// atlas bound, the origin moved to the line's start.
#include "gfx/BitmapFont.h"

#include <string>

#include "TestBitmaps.h"
#include "gfx/Texture.h"

namespace {

using gltest::Rgb;

constexpr int originX = 8, originY = 16;
constexpr int advance = 6;

class FontTest : public gltest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        if (HasFatalFailure()) return;
        atlas = gfx::loadTexture(testbitmaps::atlas, GL_CLAMP);
        font = std::make_unique<gfx::BitmapFont>(atlas->width, 2.0f);
    }
    void TearDown() override {
        font.reset();
        atlas.reset();
        GLTest::TearDown();
    }

    // Draws `text` (which may hold zero bytes; the font sees it as a C string) and returns how
    // far the origin moved.
    float draw(const std::string& text) {
        gltest::screenProjection();
        glTranslatef(originX, originY, 0);
        glBindTexture(GL_TEXTURE_2D, atlas->id);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        font->drawText(text.c_str());
        glDisable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBindTexture(GL_TEXTURE_2D, 0);
        GLfloat matrix[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, matrix);
        return matrix[12] - originX;
    }

    std::unique_ptr<gfx::Texture> atlas;
    std::unique_ptr<gfx::BitmapFont> font;
};

// Nothing ever drew at these pixels: neither colour nor depth.
void expectUntouched(const gltest::Image& image, const gltest::DepthImage& depth, int fromX, int toX) {
    for (int y = originY; y < originY + 8; ++y)
        for (int x = fromX; x < toX; ++x) {
            EXPECT_TRUE(image.at(x, y).black()) << x << ", " << y;
            EXPECT_EQ(depth.at(x, y), 1.0f) << x << ", " << y;
        }
}

TEST_F(FontTest, EachByteDrawsItsOwnCellUprightAtItsAdvance) {
    const std::string text = "Az\x01\xDB\xFE";
    EXPECT_EQ(draw(text), advance * static_cast<float>(text.size()));
    const gltest::Image image = gltest::readBack();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int c = static_cast<unsigned char>(text[i]);
        // Ink columns 1..6; the first stored row of the cell is the top of the glyph.
        for (int row = 0; row < 8; ++row)
            for (int column = 1; column <= 6; ++column)
                ASSERT_EQ(image.at(originX + advance * static_cast<int>(i) + column, originY + row),
                          testbitmaps::glyphTexel(c, column, row))
                    << "byte " << c << " column " << column << " row " << row;
    }
    EXPECT_TRUE(image.at(originX, originY).black());
    EXPECT_TRUE(image.at(originX + advance * 5 + 1, originY).black());
    EXPECT_TRUE(image.at(originX + 1, originY - 1).black());
    EXPECT_TRUE(image.at(originX + 1, originY + 8).black());
}

TEST_F(FontTest, SpaceAdvancesAndDrawsNothingNotEvenABlackQuad) {
    EXPECT_EQ(draw(" "), advance);
    EXPECT_EQ(draw("A B"), 3 * advance);
    const gltest::Image image = gltest::readBack();
    const gltest::DepthImage depth = gltest::readDepth();
    // The space's cell runs from 6 to 14; A's quad ends at 8, B's starts at 12.
    expectUntouched(image, depth, originX + 8, originX + 12);
    EXPECT_EQ(image.at(originX + 2 * advance + 1, originY), testbitmaps::glyphTexel('B', 1, 0));
}

TEST_F(FontTest, ZeroByteEndsTheString) {
    EXPECT_EQ(draw(std::string("A\0BC", 4)), advance);
    const gltest::Image image = gltest::readBack();
    const gltest::DepthImage depth = gltest::readDepth();
    EXPECT_EQ(image.at(originX + 1, originY), testbitmaps::glyphTexel('A', 1, 0));
    expectUntouched(image, depth, originX + 8, originX + 40);
}

TEST_F(FontTest, BlankControlBytesDrawBlackCellsOfFullAdvance) {
    for (int c : {255, 9, 10, 13}) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const std::string text = {'A', static_cast<char>(c), 'B'};
        EXPECT_EQ(draw(text), 3 * advance) << "byte " << c;
        const gltest::Image image = gltest::readBack();
        const gltest::DepthImage depth = gltest::readDepth();
        // A quad covers the blank cell (depth written) and adds no colour.
        for (int y = originY; y < originY + 8; ++y)
            for (int x = originX + 8; x < originX + 12; ++x) {
                EXPECT_TRUE(image.at(x, y).black()) << "byte " << c << " at " << x << ", " << y;
                EXPECT_LT(depth.at(x, y), 1.0f) << "byte " << c << " at " << x << ", " << y;
            }
        EXPECT_EQ(image.at(originX + 2 * advance + 1, originY), testbitmaps::glyphTexel('B', 1, 0)) << "byte " << c;
    }
}

TEST_F(FontTest, EightyBlocksMakeOneBar480PixelsLongFromOnePixelRightOfTheOrigin) {
    EXPECT_EQ(draw(std::string(80, '\xDB')), 480.0f);
    const gltest::Image image = gltest::readBack();
    for (int y = originY; y < originY + 8; ++y) {
        EXPECT_TRUE(image.at(originX, y).black()) << y;
        for (int x = originX + 1; x <= originX + 480; ++x) ASSERT_FALSE(image.at(x, y).black()) << x << ", " << y;
        EXPECT_TRUE(image.at(originX + 481, y).black()) << y;
    }
}

TEST_F(FontTest, DestroyingTheFontDeletesItsLists) {
    const GLuint base = font->base;
    ASSERT_NE(base, 0u);
    for (int c = 0; c < 256; ++c) ASSERT_TRUE(glIsList(base + c)) << c;
    EXPECT_FALSE(glIsList(base + 256));
    font.reset();
    for (int c = 0; c < 256; ++c) ASSERT_FALSE(glIsList(base + c)) << c;
}

TEST_F(FontTest, LargerAtlasFillsOnlyTheFontsOwnLists) {
    // 32 x 32 cells, but only 256 lists are the font's; names beyond them belong to others.
    const auto bigAtlas = gfx::loadTexture(testbitmaps::bigAtlas, GL_CLAMP);
    const gfx::BitmapFont big(bigAtlas->width, 2.0f);
    for (int c = 0; c < 256; ++c) ASSERT_TRUE(glIsList(big.base + c)) << c;
    EXPECT_FALSE(glIsList(big.base + 256));
    EXPECT_FALSE(glIsList(big.base + 1023));
}

}  // namespace
