// An RGBA picture held top row first, the way the reader shows it: when it goes into a bitmap,
// row 0 becomes the first stored row.
#pragma once

#include <cstdint>
#include <vector>

namespace resgen {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;  // width * height, row by row

    Image() = default;
    Image(int w, int h, Rgba fill = {}) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}

    Rgba& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    const Rgba& at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Each pixel becomes a factor x factor square.
Image scaled(const Image& image, int factor);

}  // namespace resgen
