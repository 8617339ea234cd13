// Readers for the hand-edited sources: the glyph pictures and the coloured pictures.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "formats/Image.h"

namespace resgen {

// A mistake in a source, told as "file:line: what".
struct SourceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

constexpr int glyphCount = 256;
constexpr int glyphSize = 8;

// The code-page-437 font: bit x of rows[c][y] is the pixel in column x, row y (row 0 at the top).
struct GlyphSet {
    std::array<std::array<std::uint8_t, glyphSize>, glyphCount> rows{};
    std::array<std::string, glyphCount> names;
};

// Byte values whose cells must stay black: NUL, tab, line feed, carriage return, space, 255.
constexpr std::array<int, 6> blankGlyphs = {0, 9, 10, 13, 32, 255};

// Every glyph exactly once: a header "glyph 0xHH DDD name" and eight rows of '#' and '.', with
// columns 0 and 7 always '.', and the blank cells empty.
GlyphSet parseGlyphs(std::string_view text, const std::string& fileName);

struct Picture {
    std::string name;
    Image image;
};

// "picture NAME WIDTH HEIGHT [scale N]", "colour C RRGGBB" or "colour C none" lines, then
// HEIGHT/N rows of WIDTH/N characters, then "end". Each character becomes an N x N square.
std::vector<Picture> parsePictures(std::string_view text, const std::string& fileName);

// The 128 x 128 atlas: glyph c in cell column c mod 16, cell row c div 16, white on black.
Image composeAtlas(const GlyphSet& glyphs);

}  // namespace resgen
