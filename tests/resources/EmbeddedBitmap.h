// Test-side reading of the embedded resource table and its bitmaps, written independently of the
// generator so that the two cannot share a mistake.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Resources.h"

namespace restest {

// Every table entry with this type and id (a correct table has exactly one).
std::vector<const platform::EmbeddedResource*> findAll(int type, int id);

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
    bool black() const { return r == 0 && g == 0 && b == 0; }
    int brightness() const { return r + g + b; }
};

// A bitmap's header fields and pixels, row 0 being the first row stored in the file (the row the
// reader draws at the top).
struct Bitmap {
    std::string problem;  // empty when the file is a well-formed bottom-up 24-bit bitmap
    int width = 0, height = 0, bitsPerPixel = 0;
    std::vector<Rgb> pixels;
    Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

Bitmap readBitmap(const unsigned char* data, std::size_t size);
Bitmap embeddedBitmap(int id);  // problem set when the id is missing

}  // namespace restest
