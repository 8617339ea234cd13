// zarvik-resource-images OUTDIR: writes the embedded bitmaps as PNG files with the first stored
// row at the top, as the reader draws them: the atlas enlarged with a grid, a text sample set with
// the reader's 6-pixel advance, and the other pictures enlarged.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "PngFile.h"
#include "formats/BmpFile.h"
#include "platform/Resources.h"

namespace {

using resgen::Image;
using resgen::Rgba;

// Both type and id must match, since the table can hold other kinds of resource. The first match
// is decoded; without one the result is empty, which main reports as a missing bitmap.
std::optional<Image> embeddedBitmap(int id) {
    for (std::size_t i = 0; i < zarvikEmbeddedResourceCount; ++i) {
        const platform::EmbeddedResource& r = zarvikEmbeddedResources[i];
        if (r.type == platform::ResourceBitmap && r.id == id) return resgen::decodeBmp24(r.data, r.size);
    }
    return std::nullopt;
}

bool writePng(const std::string& path, const Image& image) {
    const auto bytes = resgen::encodePng(image);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A stream that failed to open stays failed through the write, so this one test covers both a
    // path that cannot be opened and a failed write.
    return static_cast<bool>(out);
}

// Each cell enlarged `scale` times, one grid line between cells; the border columns 0 and 7,
// where no ink may go, are tinted so a stray pixel shows.
Image atlasSheet(const Image& atlas, int scale) {
    // The extra pixel is the grid line on the left and top of each cell; the sheet has one more at
    // its right and bottom to close the grid. At scale 4 a cell takes 33 pixels and the sheet is
    // 529 on a side. The grid is not drawn: it is the fill colour left uncovered.
    const int cell = 8 * scale + 1;
    Image sheet(16 * cell + 1, 16 * cell + 1, {70, 70, 90, 255});
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            Rgba p = atlas.at(x, y);
            const int column = x % 8;
            // Only black texels are tinted, so ink in a border column keeps its own colour and
            // stands out against the tint.
            if (p.r == 0 && p.g == 0 && p.b == 0 && (column == 0 || column == 7)) p = {28, 16, 16, 255};
            // At scale 4 the texel at x = 9 is column 1 of cell 1, so it fills the sheet columns
            // from 1 + 33 + 4 = 38 to 41.
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx)
                    sheet.at(1 + x / 8 * cell + column * scale + dx, 1 + y / 8 * cell + y % 8 * scale + dy) = p;
        }
    return sheet;
}

// Draws bytes the way the reader's font does: 8 x 8 cells advancing 6 pixels, lines 8 apart,
// each glyph added to what is below it.
void drawText(Image& page, const Image& atlas, int x, int y, const unsigned char* text, std::size_t length,
              Rgba colour) {
    // The advance is two less than the cell width, so a glyph's last two columns fall on the next
    // glyph's first two.
    for (std::size_t i = 0; i < length; ++i, x += 6) {
        const int c = text[i];
        for (int gy = 0; gy < 8; ++gy)
            for (int gx = 0; gx < 8; ++gx) {
                const int px = x + gx, py = y + gy;
                if (px < 0 || py < 0 || px >= page.width || py >= page.height) continue;
                // The atlas has 16 cells a row: byte 0xC9, which is 201, is in column 9 of row 12,
                // so its texels start at (72, 96). Nothing here checks the atlas size; main does
                // so before any drawing.
                const Rgba& t = atlas.at(c % 16 * 8 + gx, c / 16 * 8 + gy);
                Rgba& d = page.at(px, py);
                // The colour scales the texel, with 255 leaving it unchanged, and the sum stops at
                // 255 so that overlapping ink cannot wrap round to dark. The page's alpha is left
                // as it was.
                d.r = static_cast<std::uint8_t>(std::min(255, d.r + t.r * colour.r / 255));
                d.g = static_cast<std::uint8_t>(std::min(255, d.g + t.g * colour.g / 255));
                d.b = static_cast<std::uint8_t>(std::min(255, d.b + t.b * colour.b / 255));
            }
    }
}

// Code-page-437 sample lines: prose, punctuation, a framed box, shades and blocks.
// clang-format off
static constexpr const char* sampleLines[] = {
    "The quick brown fox jumps over the lazy dog. 0123456789",
    "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG! (a+b)*c=d/e",
    "Punctuation: !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~ pgqyj",
    "\xC9\xCD\xCD\xCD\xCD\xCB\xCD\xCD\xCD\xCD\xBB  \xDA\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xBF  "
    "\xD5\xCD\xCD\xCD\xD1\xCD\xCD\xCD\xB8  \xD6\xC4\xC4\xC4\xD2\xC4\xC4\xC4\xB7",
    "\xBAZarv\xBA ik \xBA  \xB3read\xB3 er \xB3  \xB3" "ab \xB3" "cd \xB3  \xBA" "ab \xBA" "cd \xBA",
    "\xCC\xCD\xCD\xCD\xCD\xCE\xCD\xCD\xCD\xCD\xB9  \xC3\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xB4  "
    "\xC6\xCD\xCD\xCD\xD8\xCD\xCD\xCD\xB5  \xC7\xC4\xC4\xC4\xD7\xC4\xC4\xC4\xB6",
    "\xC8\xCD\xCD\xCD\xCD\xCA\xCD\xCD\xCD\xCD\xBC  \xC0\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xD9  "
    "\xD4\xCD\xCD\xCD\xCF\xCD\xCD\xCD\xBE  \xD3\xC4\xC4\xC4\xD0\xC4\xC4\xC4\xBD",
    "\xB0\xB0\xB0\xB0\xB0\xB0\xB1\xB1\xB1\xB1\xB1\xB1\xB2\xB2\xB2\xB2\xB2\xB2\xDB\xDB\xDB\xDB\xDB\xDB"
    "\xDC\xDC\xDC\xDF\xDF\xDF\xDD\xDE\xDD\xDE \xFE \xFE \xFE  \xF4 \xFB\xFD \xE0\xE1\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEA\xEB",
    "\xB0\xB0\xB0\xB0\xB0\xB0\xB1\xB1\xB1\xB1\xB1\xB1\xB2\xB2\xB2\xB2\xB2\xB2\xDB\xDB\xDB\xDB\xDB\xDB"
    "\xDF\xDF\xDF\xDC\xDC\xDC\xDD\xDE\xDD\xDE \xFE \xFE \xFE  \xF5 \xEC\xED\xEE\xEF\xF0\xF1\xF2\xF3\xF6\xF7\xF8\xF9\xFA\xFC",
    "Caf\x82 na\x8Bve \x94ver M\x81nchen \x8E\x99\x9A \xA4" "a\xA4o \x87\x80 \x86\x8F \x91\x92 \xA8Qu\x82? \xADS\xA1! "
    "\x9B\x9C\x9D\x9E\x9F \xA6\xA7 \xAB\xAC \xAE\xAF",
    "\x83\x84\x85\x86\x88\x89\x8A\x8B\x8C\x8D \x93\x94\x95\x96\x97\x98 \xA0\xA1\xA2\xA3 \xA9\xAA \x01\x02\x03\x04\x05"
    "\x06\x07\x08\x0B\x0C\x0E\x0F\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F\x7F",
};
// clang-format on

Image sampleSheet(const Image& atlas) {
    // Eight rows for the whole character set, one empty row, then the samples. The 11 samples make
    // 20 rows, so the page is 176 pixels high.
    const int rows = 8 + 1 + static_cast<int>(std::size(sampleLines));
    // The width is 80 columns of 6 pixels between margins of 8. The right margin also takes the
    // two pixels by which a glyph in the last column is wider than its advance.
    Image page(8 + 80 * 6 + 8, 8 + rows * 8 + 8, {0, 0, 0, 255});
    static constexpr Rgba colours[] = {{255, 255, 255, 255}, {255, 220, 120, 255}, {140, 220, 255, 255}};
    for (int row = 0; row < 8; ++row) {  // the whole set, 32 glyphs a line
        unsigned char line[32];
        // Row 7 ends at 7 * 32 + 31 = 255, so each byte value appears exactly once. The first row
        // contains the zero byte, which is why drawText takes a length and does not stop at a
        // terminator.
        for (int i = 0; i < 32; ++i) line[i] = static_cast<unsigned char>(row * 32 + i);
        drawText(page, atlas, 8, 8 + row * 8, line, 32, colours[row % 2]);
    }
    // The offset of 9 skips the character set and the empty row. The samples are measured with
    // strlen, so they cannot contain a zero byte.
    for (std::size_t i = 0; i < std::size(sampleLines); ++i)
        drawText(page, atlas, 8, 8 + (9 + static_cast<int>(i)) * 8,
                 reinterpret_cast<const unsigned char*>(sampleLines[i]), std::strlen(sampleLines[i]), colours[i % 3]);
    return page;
}

// One picture that is only enlarged: the bitmap's id, the file name within OUTDIR and the
// enlargement. The atlas, id 2, is not listed because main gives it its own sheets.
struct Output {
    int id;
    const char* file;
    int scale;
};

static constexpr Output outputs[] = {
    {3, "checker-red.png", 4}, {4, "checker-green.png", 4}, {5, "checker-blue.png", 4},
    {6, "arrow.png", 8},       {7, "auto-scroll.png", 3},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zarvik-resource-images OUTDIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    const auto atlas = embeddedBitmap(2);
    // atlasSheet and drawText have the 16 by 16 grid of 8-pixel cells built in, so an atlas of
    // another size would be read out of place or out of bounds.
    if (!atlas || atlas->width != 128 || atlas->height != 128) {
        std::fprintf(stderr, "zarvik-resource-images: no 128 x 128 atlas embedded\n");
        return 1;
    }
    // The chain stops at the first file that cannot be written. The sample is written twice,
    // enlarged and at its real size.
    bool ok = writePng(dir + "/atlas.png", atlasSheet(*atlas, 4)) &&
              writePng(dir + "/text-sample.png", resgen::scaled(sampleSheet(*atlas), 2)) &&
              writePng(dir + "/text-sample-1x.png", sampleSheet(*atlas));
    // The loop goes on after a failed write but writes nothing more, so a missing bitmap is still
    // reported by its id ahead of the general write error.
    for (const Output& output : outputs) {
        const auto image = embeddedBitmap(output.id);
        if (!image) {
            std::fprintf(stderr, "zarvik-resource-images: bitmap %d is not embedded\n", output.id);
            return 1;
        }
        ok = ok && writePng(dir + "/" + output.file, resgen::scaled(*image, output.scale));
    }
    if (!ok) {
        std::fprintf(stderr, "zarvik-resource-images: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
