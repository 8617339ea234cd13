// The program's own bitmaps through the texture loader, and the font over the real atlas.
#include <string>

#include "gfx/BitmapFont.h"
#include "gfx/Texture.h"
#include "tests/support/gl/GLTest.h"

namespace {

// Loads the program's own bitmaps by resource id and checks their sizes, then draws text over the
// real atlas and inspects the ink. RealFontTest holds the atlas, while each test builds its own
// font, because the overlap passed to it decides where the cells land. The expected pixel
// positions all follow from the origin (8, 16) set in draw.
class RealBitmapsTest : public gltest::GLTest {};

TEST_F(RealBitmapsTest, EverySixLoadsWithItsOwnSize) {
    struct Case {
        int id, width, height;
    };
    for (const Case& c :
         {Case{2, 128, 128}, Case{3, 32, 32}, Case{4, 32, 32}, Case{5, 32, 32}, Case{6, 16, 16}, Case{7, 114, 114}}) {
        // Ids 3 to 5 are loaded to repeat, the others to clamp.
        const auto texture = gfx::loadTexture(c.id, c.id >= 3 && c.id <= 5 ? GL_REPEAT : GL_CLAMP);
        EXPECT_EQ(texture->width, c.width) << c.id;
        EXPECT_EQ(texture->height, c.height) << c.id;
        EXPECT_EQ(gltest::integer(GL_TEXTURE_BINDING_2D), 0) << c.id;
    }
    // An id outside the list above must end in an exception, not an empty texture.
    EXPECT_EQ(gltest::simpleErrorMessage([] { gfx::loadTexture(8, GL_CLAMP); }), "Can't load bitmap from resource");
}

class RealFontTest : public gltest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked before going on.
        if (HasFatalFailure()) return;
        atlas = gfx::loadTexture(2, GL_CLAMP);
    }
    void TearDown() override {
        // Released while the base fixture is still up.
        atlas.reset();
        GLTest::TearDown();
    }

    void draw(const gfx::BitmapFont& font, const std::string& text) {
        gltest::screenProjection();
        glTranslatef(8, 16, 0);
        glBindTexture(GL_TEXTURE_2D, atlas->id);
        glEnable(GL_BLEND);
        // Additive blending: black texels add nothing, so overlapping cells keep each other's ink.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        font.drawText(text.c_str());
        glDisable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    std::unique_ptr<gfx::Texture> atlas;
};

int inkPixels(const gltest::Image& image) {
    int count = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) count += !image.at(x, y).black();
    return count;
}

TEST_F(RealFontTest, BlankBytesDrawNothingVisible) {
    const gfx::BitmapFont font(atlas->width, 2.0f);
    draw(font, "\t\n\r \xFF");
    EXPECT_EQ(inkPixels(gltest::readBack()), 0);
}

TEST_F(RealFontTest, EightyFullBlocksAreOneWhiteBar) {
    const gfx::BitmapFont font(atlas->width, 2.0f);
    draw(font, std::string(80, '\xDB'));
    const gltest::Image image = gltest::readBack();
    for (int y = 16; y < 24; ++y)
        for (int x = 9; x <= 488; ++x) ASSERT_EQ(image.at(x, y), (gltest::Rgb{255, 255, 255})) << x << ", " << y;
    // An overlap of 2 makes the 8-pixel cells advance by 6. Ink starts at 8 + 1 = 9 and ends at 8
    // + 79 x 6 + 6 = 488, which is 480 columns; an equal total means no ink lies outside the bar.
    EXPECT_EQ(inkPixels(image), 480 * 8);
}

TEST_F(RealFontTest, EveryGlyphKeepsItsInkInTheMiddleSixColumns) {
    // Without overlap each cell stands alone: its border columns must stay black.
    const gfx::BitmapFont font(atlas->width, 0.0f);
    // Starts at 1 because a zero byte would end the string. Batches of 64 take 512 pixels each;
    // the last holds 63 bytes, 193 to 255.
    for (int first = 1; first < 256; first += 64) {
        // Without this, ink from the previous batch would stay in the image.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        std::string text;
        for (int c = first; c < first + 64 && c < 256; ++c) text += static_cast<char>(c);
        draw(font, text);
        const gltest::Image image = gltest::readBack();
        for (std::size_t i = 0; i < text.size(); ++i)
            for (int y = 16; y < 24; ++y) {
                // With no overlap, cell i starts at 8 + 8i: cell 2 covers 24 to 31, so columns 24
                // and 31 must be black.
                const int cell = 8 + 8 * static_cast<int>(i);
                EXPECT_TRUE(image.at(cell, y).black()) << "byte " << first + i;
                EXPECT_TRUE(image.at(cell + 7, y).black()) << "byte " << first + i;
            }
    }
}

}  // namespace
