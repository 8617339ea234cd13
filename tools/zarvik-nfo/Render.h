// A document drawn as the reader draws it: 8 x 8 glyph cells of its atlas, 6 pixels apart,
// lines 8 pixels apart, from x = 8, each glyph added onto black in its line's colour. The picture
// is made in bands of one line's height, so only one band need be held at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/Image.h"
#include "scene/TextLayout.h"

namespace nfo {

constexpr int pictureWidth = 720;           // the reader's window
constexpr int margin = textLayout::margin;  // above the first line and below the last too
constexpr int lineHeight = textLayout::lineHeight;
// The largest picture drawn, after scaling: 720 x 1,000,000 at scale 1. Beyond it a picture is
// refused before anything is drawn.
constexpr std::int64_t maxPicturePixels = 720'000'000;

enum class Colours { Reader, Plain };

struct RenderOptions {
    Colours colours = Colours::Reader;
    float sceneTime = 0;  // for the reader's colours
    long first = 0;       // the first line drawn
    long count = -1;      // -1: to the end
    int scale = 1;
};

// The lines from `first` on (clamped to the document), at least one line high, and the margins:
// band 0 is the top margin, band k the line first + k - 1, the last band the bottom margin.
struct Layout {
    long first = 0;
    long count = 0;
    int scale = 1;
    int width = 0;       // pixels
    int bandHeight = 0;  // pixels
    long bandCount = 0;
    std::int64_t pixels() const { return std::int64_t(width) * bandHeight * bandCount; }
};
Layout layout(std::size_t lineCount, const RenderOptions& options);

// Draws bands into a picture of layout.width x layout.bandHeight; allocates only when made.
class BandPainter {
public:
    BandPainter(const resgen::Image& atlas, const std::vector<const char*>& lines, const RenderOptions& options);
    const Layout& layout() const { return layout_; }
    void draw(long index, resgen::Image& band);

private:
    const resgen::Image& atlas_;
    const std::vector<const char*>& lines_;
    RenderOptions options_;
    Layout layout_;
    resgen::Image line_;  // one unscaled band
};

}  // namespace nfo
