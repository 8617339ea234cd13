// This test program's own resource table (the platform layer finds it by name).
#include "TestBitmaps.h"

#include "platform/Resources.h"

namespace testbitmaps {

bool blankGlyph(int c) { return c == 0 || c == 9 || c == 10 || c == 13 || c == 32 || c == 255; }

// Each inked texel spells out its place: code 65 at column 3, row 2 is (65, 160, 112). The largest
// values, 240 for row 7 and 160 for column 6, still fit a byte.
gltest::Rgb glyphTexel(int c, int column, int row) {
    if (blankGlyph(c) || column == 0 || column == 7) return {0, 0, 0};
    return {static_cast<unsigned char>(c), static_cast<unsigned char>(0x80 + row * 16),
            static_cast<unsigned char>(0x40 + column * 16)};
}

// Four different colours make swapped rows, columns or channels show. Both arguments must be 0 or
// 1.
gltest::Rgb quadTexel(int x, int storedRow) {
    static constexpr gltest::Rgb texels[2][2] = {{{255, 0, 0}, {0, 255, 0}}, {{0, 0, 255}, {255, 255, 0}}};
    return texels[storedRow][x];
}

namespace {

gltest::Rgb atlasPixel(int x, int storedRow) {
    const int cellsPerRow = 16;
    // The division by 8 comes first and drops the row within the cell: x = 9, row 17 gives 2 * 16
    // + 1 = 33.
    const int c = (storedRow / 8 * cellsPerRow + x / 8) % 256;
    return glyphTexel(c, x % 8, storedRow % 8);
}

const std::vector<unsigned char> atlasFile = gltest::bitmapFile(128, 128, atlasPixel);
const std::vector<unsigned char> labelFile = gltest::bitmapFile(114, 114, [](int x, int row) {
    return gltest::Rgb{static_cast<unsigned char>(x * 2), static_cast<unsigned char>(row * 2), 0};
});
const std::vector<unsigned char> quadFile = gltest::bitmapFile(2, 2, quadTexel);
const std::vector<unsigned char> bigAtlasFile =
    gltest::bitmapFile(256, 256, [](int x, int row) { return atlasPixel(x % 128, row % 128); });

}  // namespace

}  // namespace testbitmaps

extern "C" {
// The table keeps pointers into the vectors above, so it must stay below them in this file, where
// they are initialised first.
const platform::EmbeddedResource zarvikEmbeddedResources[] = {
    {platform::ResourceBitmap, testbitmaps::atlas, testbitmaps::atlasFile.data(), testbitmaps::atlasFile.size()},
    {platform::ResourceBitmap, testbitmaps::label, testbitmaps::labelFile.data(), testbitmaps::labelFile.size()},
    {platform::ResourceBitmap, testbitmaps::quad, testbitmaps::quadFile.data(), testbitmaps::quadFile.size()},
    {platform::ResourceBitmap, testbitmaps::bigAtlas, testbitmaps::bigAtlasFile.data(),
     testbitmaps::bigAtlasFile.size()},
};
// Written by hand, so it has to change with the table's entries.
const std::size_t zarvikEmbeddedResourceCount = 4;
}
