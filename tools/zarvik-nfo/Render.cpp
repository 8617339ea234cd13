// The reader's text pass done on the CPU: the additive blend over black is a sum per channel,
// the texel times the line colour, rounded and clamped as the GL's 8-bit colour buffer takes it.
#include "Render.h"

#include <algorithm>
#include <cmath>

#include "scene/ViewState.h"

namespace nfo {
namespace {

constexpr int cellSize = 8;
constexpr int advance = 6;
constexpr int lineHeight = 8;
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

resgen::Image renderLines(const resgen::Image& atlas, const std::vector<const char*>& lines,
                          const RenderOptions& options) {
    const long total = static_cast<long>(lines.size());
    const long first = std::clamp(options.first, 0L, total);
    const long count = options.count < 0 ? total - first : std::min(options.count, total - first);
    resgen::Image page(pictureWidth, static_cast<int>(std::max(1L, count)) * lineHeight + 2 * margin, {0, 0, 0, 255});
    for (long j = first; j < first + count; ++j) {
        const scene::LineColor colour = options.colours == Colours::Reader
                                            ? scene::lineColor(static_cast<int>(j), options.sceneTime)
                                            : scene::LineColor{plainGrey, plainGrey, plainGrey};
        const int y = margin + static_cast<int>(j - first) * lineHeight;
        int x = margin;
        // Document lines are at most 81 bytes, well inside the 720 pixels; the bound is for safety.
        for (const char* byte = lines[j]; *byte != '\0' && x + cellSize <= pictureWidth; ++byte, x += advance)
            addGlyph(page, atlas, static_cast<unsigned char>(*byte), x, y, colour);
    }
    return options.scale > 1 ? resgen::scaled(page, options.scale) : page;
}

}  // namespace nfo
