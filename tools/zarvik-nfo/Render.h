// A document drawn as the reader draws it: 8 x 8 glyph cells of its atlas, 6 pixels apart,
// lines 8 pixels apart, from x = 8, each glyph added onto black in its line's colour.
#pragma once

#include <vector>

#include "Image.h"

namespace nfo {

constexpr int pictureWidth = 720;  // the reader's window
constexpr int margin = 8;          // above the first line, below the last, left of every line

enum class Colours { Reader, Plain };

struct RenderOptions {
    Colours colours = Colours::Reader;
    float sceneTime = 0;  // for the reader's colours
    long first = 0;       // the first line drawn
    long count = -1;      // -1: to the end
    int scale = 1;
};

// The lines from `first` on (clamped to the document); at least one line high.
resgen::Image renderLines(const resgen::Image& atlas, const std::vector<const char*>& lines,
                          const RenderOptions& options);

}  // namespace nfo
