// Fuzzes zarvik-nfo's renderer: a document read by the reader's rules, drawn with the reader's
// atlas. The first 8 bytes choose the options (byte 0: bit 0 UTF-8 (else detected), bit 1 plain colours, bit 2 tab stops of 8; byte 1:
// the scale, 1 to 8; bytes 2-3 and 4-5: the first line and the count, 0xFFFF for the rest, little
// endian; bytes 6-7: the scene time in sixteenths of a second); the rest is the document.
// The picture, put together from the renderer's bands, must have the size the options give, stay
// black in its margins, and a part drawn alone must equal the same lines drawn with those above
// them; the layout's size must be right also for options far beyond what is drawn here.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "Render.h"
#include "document/Document.h"
#include "formats/BmpFile.h"
#include "formats/LittleEndian.h"
#include "platform/common/EmbeddedTable.h"
#include "resources/ResourceIds.h"
#include "scene/TextLayout.h"

namespace {

constexpr std::size_t optionBytes = 8;
constexpr int lineHeight = nfo::lineHeight, advance = textLayout::advance, cellSize = textLayout::cell;
constexpr std::size_t lineBytes = 81;
// The program holds one band at a time and draws up to nfo::maxPicturePixels; here the whole
// picture is held, for the checks, and kept within 4 M pixels (16 MB) so that inputs stay quick.
constexpr long pixelBudget = 4L << 20;

void fail(const char* what) {
    std::fprintf(stderr, "nfo renderer: %s\n", what);
    std::abort();
}

const resgen::Image& atlas() {
    static const resgen::Image loaded = [] {
        const platform::EmbeddedResource* resource =
            platform::embedded::find(platform::ResourceBitmap, resource::atlas);
        const std::optional<resgen::Image> decoded =
            resource != nullptr ? resgen::decodeBmp24(resource->data, resource->size) : std::nullopt;
        if (!decoded) fail("no glyph atlas");
        return *decoded;
    }();
    return loaded;
}

// The whole picture, band by band as the program writes it.
resgen::Image drawn(const std::vector<const char*>& lines, const nfo::RenderOptions& options) {
    nfo::BandPainter painter(atlas(), lines, options);
    const nfo::Layout& layout = painter.layout();
    resgen::Image picture(layout.width, layout.bandHeight * static_cast<int>(layout.bandCount));
    resgen::Image band(layout.width, layout.bandHeight);
    for (long k = 0; k < layout.bandCount; ++k) {
        std::fill(band.pixels.begin(), band.pixels.end(), resgen::Rgba{1, 2, 3, 4});  // no band left as it was
        painter.draw(k, band);
        std::copy(band.pixels.begin(), band.pixels.end(),
                  picture.pixels.begin() +
                      static_cast<std::ptrdiff_t>(k) * static_cast<std::ptrdiff_t>(band.pixels.size()));
    }
    return picture;
}

bool isBlack(const resgen::Rgba& p) { return p.r == 0 && p.g == 0 && p.b == 0 && p.a == 255; }

// Every pixel of rows [top, bottom) and columns [left, right) is opaque black.
bool blackIn(const resgen::Image& image, int left, int top, int right, int bottom) {
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (!isBlack(image.at(x, y))) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < optionBytes) return 0;
    nfo::RenderOptions options;
    const bool utf8 = data[0] & 1;
    options.colours = data[0] & 2 ? nfo::Colours::Plain : nfo::Colours::Reader;
    options.scale = data[1] % 8 + 1;
    options.first = le::read16(data + 2);
    options.count = le::read16(data + 4) == 0xFFFF ? -1 : long(le::read16(data + 4));
    options.sceneTime = static_cast<float>(le::read16(data + 6)) / 16.0f;

    loadDocumentBytes(data + optionBytes, size - optionBytes,
                      ReadingRules{utf8 ? DocumentEncoding::Utf8 : DocumentEncoding::Detect, data[0] & 4 ? 8 : 0});
    std::vector<const char*> lines(documentLineCount());
    for (std::size_t i = 0; i < lines.size(); ++i) lines[i] = documentLine(i);
    const long total = static_cast<long>(lines.size());
    // The program's own bound is taken from the layout before anything is drawn.
    const nfo::Layout asked = nfo::layout(lines.size(), options);
    const long askedLines = options.count < 0 ? total - std::min(options.first, total)
                                              : std::min(options.count, total - std::min(options.first, total));
    if (asked.pixels() != std::int64_t(nfo::pictureWidth) * options.scale *
                              ((std::max(1L, askedLines) * lineHeight + 2 * nfo::margin) * options.scale))
        fail("the layout's size is not the one the options give");
    const long first = std::min(options.first, total);
    long count = options.count < 0 ? total - first : std::min(options.count, total - first);
    const long maxLines =
        (pixelBudget / (long(nfo::pictureWidth) * options.scale * options.scale) - 2 * nfo::margin) / lineHeight;
    if (count > maxLines) options.count = count = maxLines;

    const resgen::Image picture = drawn(lines, options);
    const int s = options.scale;
    if (picture.width != nfo::pictureWidth * s ||
        picture.height != (static_cast<int>(std::max(1L, count)) * lineHeight + 2 * nfo::margin) * s ||
        picture.pixels.size() != std::size_t(picture.width) * std::size_t(picture.height))
        fail("the picture's size is not the one the options give");
    // Glyphs start at the margin and a line of 81 bytes ends well inside the picture.
    const int textRight = nfo::margin + int(lineBytes - 1) * advance + cellSize;
    if (!blackIn(picture, 0, 0, picture.width, nfo::margin * s) ||
        !blackIn(picture, 0, picture.height - nfo::margin * s, picture.width, picture.height) ||
        !blackIn(picture, 0, 0, nfo::margin * s, picture.height) ||
        !blackIn(picture, textRight * s, 0, picture.width, picture.height))
        fail("ink in a margin");

    // The same lines drawn with all those above them: the colours depend on the line's place in
    // the document, not in the picture.
    if (s == 1 && first > 0 && count > 0) {
        nfo::RenderOptions whole = options;
        whole.first = 0;
        whole.count = first + count;
        if ((whole.count * lineHeight + 2 * nfo::margin) * long(nfo::pictureWidth) <= pixelBudget) {
            const resgen::Image all = drawn(lines, whole);
            const int shift = static_cast<int>(first) * lineHeight;
            for (int y = nfo::margin; y < picture.height - nfo::margin; ++y)
                for (int x = 0; x < picture.width; ++x)
                    if (!(picture.at(x, y) == all.at(x, y + shift))) fail("a part drawn alone differs from the whole");
        }
    }
    releaseDocument();
    return 0;
}
