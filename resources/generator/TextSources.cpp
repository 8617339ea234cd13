// Parsing is strict so that a slip in a hand-edited picture stops the build with its line number.
#include "TextSources.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <sstream>

namespace resgen {
namespace {

// Turns hand-drawn text into glyph bits and pictures, and glyph bits into one atlas image. Both
// parsers draw their lines from Lines, which skips blanks and comments while keeping count, split
// the headers with words and read numbers with toInt. The first mistake throws SourceError and
// nothing partial is returned. Words and lines are views into the caller's text, which has to live
// through the parse; names and pixels are copied out. composeAtlas takes the finished GlyphSet.
struct Lines {
    std::string_view text;
    std::string fileName;
    int number = 0;

    // Next line that is neither empty nor a ';' comment; false at the end.
    bool next(std::string_view& line) {
        while (!text.empty()) {
            const std::size_t end = text.find('\n');
            line = text.substr(0, end);
            text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
            ++number;
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
            // Only a ';' in the first column starts a comment, so no picture row can begin with
            // one.
            if (!line.empty() && line.front() != ';') return true;
        }
        return false;
    }

    [[noreturn]] void fail(const std::string& what) const {
        throw SourceError(fileName + ":" + std::to_string(number) + ": " + what);
    }
};

std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
        const std::size_t start = pos;
        while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') ++pos;
        if (pos > start) out.push_back(line.substr(start, pos - start));
    }
    return out;
}

// True only when the whole word is a number that fits an int: "12x" fails. from_chars takes no 0x
// prefix, so base 16 demands and removes it: "0x41" gives 65.
bool toInt(std::string_view word, int& value, int base = 10) {
    if (base == 16) {
        if (word.size() < 3 || word[0] != '0' || (word[1] != 'x' && word[1] != 'X')) return false;
        word.remove_prefix(2);
    }
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, base);
    return error == std::errc{} && end == word.data() + word.size();
}

}  // namespace

GlyphSet parseGlyphs(std::string_view text, const std::string& fileName) {
    GlyphSet set;
    std::array<bool, glyphCount> seen{};
    Lines lines{text, fileName};
    std::string_view line;
    while (lines.next(line)) {
        const auto w = words(line);
        int hex = -1, dec = -1;
        if (w.size() < 3 || w[0] != "glyph" || !toInt(w[1], hex, 16) || !toInt(w[2], dec))
            lines.fail("expected \"glyph 0xHH DDD name\"");
        // Has to come before hex is used as an index. "glyph 0x41 65 A" passes, "glyph 0x41 66 A"
        // doesn't.
        if (hex != dec || hex < 0 || hex >= glyphCount)
            lines.fail("glyph code out of range or hex and decimal disagree");
        if (seen[hex]) lines.fail("glyph " + std::to_string(hex) + " drawn twice");
        seen[hex] = true;
        // The words are views into line, so the third one's address gives the offset where the
        // name starts. The name runs to the end of the line, inner spaces included, and may be
        // empty.
        std::string_view name = line.substr(static_cast<std::size_t>(w[2].data() - line.data()) + w[2].size());
        name.remove_prefix(std::min(name.find_first_not_of(" \t"), name.size()));
        set.names[hex] = std::string(name);
        for (int y = 0; y < glyphSize; ++y) {
            // A blank row still needs its dots, because next skips empty lines.
            if (!lines.next(line)) lines.fail("glyph " + std::to_string(hex) + " ends early");
            if (line.size() != glyphSize || line.find_first_not_of("#.") != std::string_view::npos)
                lines.fail("a glyph row is eight characters of '#' and '.'");
            if (line[0] != '.' || line[7] != '.') lines.fail("columns 0 and 7 stay '.' (ink goes in columns 1 to 6)");
            // Column x is bit x, so the leftmost pixel is the lowest bit: ".##....." becomes 2 + 4
            // = 6.
            for (int x = 0; x < glyphSize; ++x)
                if (line[x] == '#') set.rows[hex][y] |= static_cast<std::uint8_t>(1u << x);
        }
        if (std::find(blankGlyphs.begin(), blankGlyphs.end(), hex) != blankGlyphs.end())
            for (std::uint8_t row : set.rows[hex])
                if (row) lines.fail("glyph " + std::to_string(hex) + " must be blank");
    }
    for (int c = 0; c < glyphCount; ++c)
        if (!seen[c]) throw SourceError(fileName + ": glyph " + std::to_string(c) + " is missing");
    return set;
}

std::vector<Picture> parsePictures(std::string_view text, const std::string& fileName) {
    std::vector<Picture> pictures;
    Lines lines{text, fileName};
    std::string_view line;
    while (lines.next(line)) {
        const auto w = words(line);
        Picture picture;
        int width = 0, height = 0, scale = 1;
        if (w.size() < 4 || w[0] != "picture" || !toInt(w[2], width) || !toInt(w[3], height))
            lines.fail("expected \"picture NAME WIDTH HEIGHT [scale N]\"");
        if (w.size() == 6 && (w[4] != "scale" || !toInt(w[5], scale))) lines.fail("expected \"scale N\"");
        if (w.size() != 4 && w.size() != 6) lines.fail("unexpected words after the picture size");
        // scale is tested before it divides, so zero never reaches the remainder. A picture of 64
        // by 32 with scale 4 is drawn as 8 rows of 16 characters.
        if (width <= 0 || height <= 0 || width > 1024 || height > 1024 || scale <= 0 || width % scale || height % scale)
            lines.fail("the size must be positive, at most 1024 and a multiple of the scale");
        picture.name = std::string(w[1]);

        std::map<char, Rgba> colours;
        std::vector<std::string> rows;
        for (;;) {
            if (!lines.next(line)) lines.fail("picture " + picture.name + " has no \"end\"");
            const auto cw = words(line);
            if (cw.size() == 1 && cw[0] == "end") break;
            // Colours come before the first row; after it, such a line is read as a row and has to
            // pass the row checks.
            if (cw.size() == 3 && cw[0] == "colour" && cw[1].size() == 1 && rows.empty()) {
                int rgb = 0;
                if (cw[2] == "none") {
                    colours[cw[1][0]] = {0, 0, 0, 0};
                } else if (cw[2].size() == 6 && toInt("0x" + std::string(cw[2]), rgb, 16)) {
                    // The casts keep the low byte: FF8000 gives red 255, green 128 and blue 0.
                    colours[cw[1][0]] = {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                                         static_cast<std::uint8_t>(rgb), 255};
                } else {
                    lines.fail("a colour is six hex digits RRGGBB or \"none\"");
                }
                continue;
            }
            if (static_cast<int>(line.size()) != width / scale)
                lines.fail("row of " + std::to_string(line.size()) + " characters, expected " +
                           std::to_string(width / scale));
            // Rows with an unknown character stop here, so the lookup that fills the image never
            // adds a colour.
            for (char c : line)
                if (!colours.count(c)) lines.fail(std::string("character '") + c + "' has no colour");
            rows.emplace_back(line);
        }
        if (static_cast<int>(rows.size()) != height / scale)
            lines.fail("picture " + picture.name + " has " + std::to_string(rows.size()) + " rows, expected " +
                       std::to_string(height / scale));
        picture.image = Image(width, height);
        // Each character fills a square of scale by scale pixels: with scale 4, the pixel at x 5,
        // y 9 comes from row 2, character 1.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) picture.image.at(x, y) = colours[rows[y / scale][x / scale]];
        pictures.push_back(std::move(picture));
    }
    return pictures;
}

// Sixteen glyphs to a row, white on black, both opaque. With 8-pixel glyphs, glyph 65 falls in
// column 1 of row 4, so its top left pixel is at x 8, y 32.
Image composeAtlas(const GlyphSet& glyphs) {
    Image atlas(16 * glyphSize, 16 * glyphSize, {0, 0, 0, 255});
    for (int c = 0; c < glyphCount; ++c)
        for (int y = 0; y < glyphSize; ++y)
            for (int x = 0; x < glyphSize; ++x)
                if (glyphs.rows[c][y] >> x & 1)
                    atlas.at(c % 16 * glyphSize + x, c / 16 * glyphSize + y) = {255, 255, 255, 255};
    return atlas;
}

}  // namespace resgen
