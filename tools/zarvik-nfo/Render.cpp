// The reader's text pass done on the CPU: the additive blend over black is a sum per channel,
// the texel times the line colour, rounded and clamped as the GL's 8-bit colour buffer takes it.
#include "Render.h"

#include <algorithm>
#include <cmath>

#include "scene/ViewState.h"

namespace nfo {
namespace {

constexpr int cellSize = textLayout::cell;
constexpr int advance = textLayout::advance;
// A glyph fills its line's height, and a margin is one line's height: every band is one line.
static_assert(cellSize == lineHeight && margin == lineHeight);
constexpr float plainGrey = 170.0f / 255.0f;  // the text-mode screen's light grey

void addGlyph(resgen::Image& page, const resgen::Image& atlas, unsigned char byte, int x0, int y0,
              const scene::LineColor& colour) {
    // The font keeps no cell for the space: it only advances.
    if (byte == ' ') return;
    const int perRow = atlas.width / cellSize;
    const int cellX = byte % perRow * cellSize, cellY = byte / perRow * cellSize;
    if (cellY + cellSize > atlas.height) return;
    for (int y = 0; y < cellSize; ++y)
        for (int x = 0; x < cellSize; ++x) {
            // The atlas's first stored row is a glyph's top row, as the texture shows it.
            const resgen::Rgba& texel = atlas.at(cellX + x, cellY + y);
            resgen::Rgba& out = page.at(x0 + x, y0 + y);
            const auto add = [](std::uint8_t& channel, std::uint8_t texelValue, float factor) {
                const float added = std::nearbyint(factor * static_cast<float>(texelValue));
                channel = static_cast<std::uint8_t>(std::min(255.0f, channel + added));
            };
            add(out.r, texel.r, colour.red);
            add(out.g, texel.g, colour.green);
            add(out.b, texel.b, colour.blue);
        }
}

}  // namespace

Layout layout(std::size_t lineCount, const RenderOptions& options) {
    Layout l;
    const long total = static_cast<long>(std::min<std::size_t>(lineCount, 1u << 30));
    l.first = std::clamp(options.first, 0L, total);
    l.count = options.count < 0 ? total - l.first : std::min(options.count, total - l.first);
    l.scale = options.scale;
    l.width = pictureWidth * options.scale;
    l.bandHeight = lineHeight * options.scale;
    l.bandCount = std::max(1L, l.count) + 2;
    return l;
}

BandPainter::BandPainter(const resgen::Image& atlas, const std::vector<const char*>& lines,
                         const RenderOptions& options)
    : atlas_(atlas), lines_(lines), options_(options), layout_(nfo::layout(lines.size(), options)),
      line_(pictureWidth, lineHeight, {0, 0, 0, 255}) {}

void BandPainter::draw(long index, resgen::Image& band) {
    std::fill(line_.pixels.begin(), line_.pixels.end(), resgen::Rgba{0, 0, 0, 255});
    const long j = layout_.first + index - 1;
    if (index >= 1 && index <= layout_.count) {
        const scene::LineColor colour = options_.colours == Colours::Reader
                                            ? scene::lineColor(static_cast<int>(j), options_.sceneTime)
                                            : scene::LineColor{plainGrey, plainGrey, plainGrey};
        int x = margin;
        // Document lines are at most 81 bytes, well inside the 720 pixels; the bound is for safety.
        for (const char* byte = lines_[static_cast<std::size_t>(j)]; *byte != '\0' && x + cellSize <= pictureWidth;
             ++byte, x += advance)
            addGlyph(line_, atlas_, static_cast<unsigned char>(*byte), x, 0, colour);
    }
    const int s = layout_.scale;
    for (int y = 0; y < band.height; ++y)
        for (int x = 0; x < band.width; ++x) band.at(x, y) = line_.at(x / s, y / s);
}

}  // namespace nfo
