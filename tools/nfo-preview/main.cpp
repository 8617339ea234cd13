// nfo-preview: draws a document (a file, or the built-in one) into a PNG as the reader shows it:
// 8 x 8 glyph cells from the atlas, 6 pixels apart, lines 8 pixels apart, x = 8 + 6 * column.
//   nfo-preview [--atlas FILE.bmp] [--time SECONDS] [--lines FIRST:COUNT] [--scale N] OUT.png [DOCUMENT]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Atlas.h"
#include "Png.h"
#include "document/BuiltinDocument.h"
#include "document/Document.h"
#include "platform/File.h"

namespace {

constexpr int cellSize = 8;
// Less than the cell size, so neighbouring cells overlap by two pixels. drawGlyph therefore adds
// to the picture and does not overwrite it.
constexpr int advance = 6;
constexpr int lineHeight = 8;
constexpr int leftEdge = 8;
constexpr int pictureWidth = 720;  // the reader's window

struct Options {
    const char* atlasPath = nullptr;  // null: the program's own atlas resource
    bool coloured = false;
    float sceneTime = 0;
    long first = 0;
    // A negative count means up to the last line.
    long count = -1;
    int scale = 1;
    const char* output = nullptr;
    const char* documentPath = nullptr;
};

int usage() {
    std::fprintf(stderr,
                 "usage: nfo-preview [--atlas FILE.bmp] [--time SECONDS] [--lines FIRST:COUNT] [--scale N]\n"
                 "                   OUT.png [DOCUMENT]\n"
                 "  Without DOCUMENT the built-in document is drawn. The glyphs are the program's own\n"
                 "  atlas resource unless --atlas names a 24-bit .bmp. --time colours the lines as the\n"
                 "  reader does at that scene time; without it every glyph is white.\n");
    return 2;
}

// Options must come before the names: the loop stops at the first argument that does not start
// with two dashes. Each option takes a value, so one that is last on the command line is an error.
// One or two names must then remain, OUT.png and perhaps DOCUMENT.
bool parse(int argc, char** argv, Options& options) {
    int at = 1;
    for (; at < argc && argv[at][0] == '-' && argv[at][1] == '-'; ++at) {
        const std::string name = argv[at];
        if (at + 1 == argc) return false;
        const char* value = argv[++at];
        if (name == "--atlas") {
            options.atlasPath = value;
        } else if (name == "--time") {
            options.coloured = true;
            options.sceneTime = std::strtof(value, nullptr);
        } else if (name == "--lines") {
            if (std::sscanf(value, "%ld:%ld", &options.first, &options.count) != 2) return false;
        } else if (name == "--scale") {
            // Text that is not a number reads as 0 and becomes 1; 20 becomes 8. A bad scale is
            // thus adjusted, unlike a bad --lines, which shows the usage.
            options.scale = std::clamp(std::atoi(value), 1, 8);
        } else {
            return false;
        }
    }
    if (at == argc || argc - at > 2) return false;
    options.output = argv[at];
    if (at + 1 < argc) options.documentPath = argv[at + 1];
    return true;
}

// The text view's colour of line j at scene time T; angles in degrees use 3.14 for pi, as there.
void lineColour(long j, float sceneTime, float colour[3]) {
    const auto radians = [](float degrees) { return static_cast<float>(degrees * 3.14f / 180.0f); };
    colour[0] = 0.7f + 0.3f * std::sin(radians(2.0f * j) + 2.0f * sceneTime);
    colour[1] = 0.5f + 0.5f * std::cos(radians(3.0f * j) + 1.5f * sceneTime);
    colour[2] = 0.5f + 0.5f * std::sin(radians(4.0f * j) + sceneTime);
}

// Adds one glyph, as the additive blend does: the texel times the colour, clamped.
void drawGlyph(const Atlas& atlas, unsigned char byte, int x0, int y0, const float colour[3], int width, int height,
               std::vector<std::uint8_t>& rgb) {
    // The cells form a square grid whose side follows from the atlas width. With 128 texels there
    // are 16 cells a side, so byte 65 is in column 1 of row 4 and its texels start at x = 8, row
    // 32.
    const int cellsPerSide = atlas.width / cellSize;
    if (byte == ' ' || byte >= cellsPerSide * cellsPerSide) return;  // a space only advances
    const int cellX = byte % cellsPerSide * cellSize, cellRow = byte / cellsPerSide * cellSize;
    // The grid is sized by the width alone, so an atlas that is less high than wide lacks the
    // lower cells; their glyphs are not drawn.
    if (cellRow + cellSize > atlas.height) return;
    for (int y = 0; y < cellSize; ++y) {
        if (y0 + y < 0 || y0 + y >= height) continue;
        for (int x = 0; x < cellSize; ++x) {
            // Clipping is done per pixel because a line may run past the picture. Column 118
            // starts at x = 716 and shows its first four pixels; column 119 starts at 722 and
            // shows none.
            if (x0 + x < 0 || x0 + x >= width) continue;
            // The first stored row of a cell is the glyph's top row.
            const std::uint8_t* bgr = atlas.texel(cellX + x, cellRow + y);
            std::uint8_t* out = &rgb[((y0 + y) * width + x0 + x) * 3];
            for (int channel = 0; channel < 3; ++channel) {
                // Texels are stored blue first and the picture red first, hence the reversed
                // index.
                const float added = colour[channel] * bgr[2 - channel];
                out[channel] = static_cast<std::uint8_t>(std::min(255.0f, out[channel] + std::round(added)));
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) return usage();
    constexpr int atlasResource = 2;
    Atlas atlas;
    std::string error;
    const bool loaded = options.atlasPath != nullptr ? readAtlasBmp(options.atlasPath, atlas, error)
                                                     : readAtlasResource(atlasResource, atlas, error);
    if (!loaded) {
        std::fprintf(stderr, "nfo-preview: %s: %s\n", options.atlasPath ? options.atlasPath : "atlas", error.c_str());
        return 1;
    }

    // These are pointers to the line texts, not copies of them.
    std::vector<const char*> lines(builtinDocumentLines, builtinDocumentLines + builtinDocumentLineCount);
    if (options.documentPath != nullptr) {
        // The reader would fall back to other sources; a preview of a named file should not.
        platform::File* probe = platform::openFile(options.documentPath);
        if (probe == nullptr) {
            std::fprintf(stderr, "nfo-preview: cannot open %s\n", options.documentPath);
            return 1;
        }
        // The probe only shows that the file opens; loadDocument gets the path and does its own
        // reading.
        platform::closeFile(probe);
        loadDocument(options.documentPath);
        lines = document.lines;
    }

    const long total = static_cast<long>(lines.size());
    // A range beyond the document is cut, not refused. With 100 lines, 90:20 draws 10 lines, and
    // 200:5 draws none because first becomes 100 and nothing is left after it.
    const long first = std::clamp(options.first, 0L, total);
    const long count = options.count < 0 ? total - first : std::min(options.count, total - first);
    const int width = pictureWidth;
    // One line height of margin lies above and below the text. An empty range still gets room for
    // one line, so the picture is at least 24 pixels high.
    const int height = static_cast<int>(std::max(1L, count) * lineHeight + 2 * lineHeight);
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3, 0);

    for (long j = first; j < first + count; ++j) {
        float colour[3] = {1, 1, 1};
        // The colour follows the line's number in the document, not its place in the picture, so a
        // part drawn with --lines has the same colours as in the whole.
        if (options.coloured) lineColour(j, options.sceneTime, colour);
        const int y0 = lineHeight + static_cast<int>(j - first) * lineHeight;
        int x0 = leftEdge;
        for (const char* byte = lines[j]; *byte != '\0'; ++byte, x0 += advance)
            drawGlyph(atlas, static_cast<unsigned char>(*byte), x0, y0, colour, width, height, rgb);
    }
    // Released only now because the loop above reads the texts through the pointers taken from the
    // document.
    if (options.documentPath != nullptr) releaseDocument();

    const int scale = options.scale;
    std::vector<std::uint8_t> scaled(rgb.size() * scale * scale);
    // Each target pixel copies the source pixel found by integer division, so at scale 3 the
    // columns 0 to 2 all read source column 0. No blending takes place, and scale 1 is a plain
    // copy.
    for (int y = 0; y < height * scale; ++y)
        for (int x = 0; x < width * scale; ++x)
            std::memcpy(&scaled[(y * width * scale + x) * 3], &rgb[((y / scale) * width + x / scale) * 3], 3);
    if (!writePng(options.output, width * scale, height * scale, scaled)) {
        std::fprintf(stderr, "nfo-preview: cannot write %s\n", options.output);
        return 1;
    }
    std::printf("%s: %ld lines from %ld\n", options.output, count, first);
    return 0;
}
