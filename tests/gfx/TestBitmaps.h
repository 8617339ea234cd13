// The bitmaps the gfx tests link in as their program's resources, and what they hold.
#pragma once

#include "tests/support/gl/GLTest.h"

namespace testbitmaps {

// A 128 x 128 atlas in the real one's layout whose ink tells which glyph, row and column it is.
constexpr int atlas = 2;
// 114 x 114, the label's size.
constexpr int label = 7;
// 2 x 2, one colour per texel; its rows (6 bytes) are padded to 8.
constexpr int quad = 20;
// 256 x 256: a larger atlas than the font has lists for.
constexpr int bigAtlas = 21;

// Cells that stay black, as in the real atlas.
bool blankGlyph(int c);
// The ink of glyph c at column 0..7 and row 0..7 of its cell, rows counted from the first
// stored row; black in the border columns and in blank glyphs.
gltest::Rgb glyphTexel(int c, int column, int row);
// Texel (x, storedRow) of the 2 x 2 bitmap.
gltest::Rgb quadTexel(int x, int storedRow);

}  // namespace testbitmaps
