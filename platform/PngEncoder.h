// PNG files made by a well-kept encoder: libpng on Linux, the system's image encoder (Windows
// Imaging Component) on Windows. Any encoder's file decodes to the same pixels.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// `rgba`: width * height pixels of 8-bit red, green, blue and alpha, top row first. The file
// holds 8-bit RGB when every pixel is opaque, RGBA otherwise. Empty when the encoder fails or
// a side is not positive.
std::vector<std::uint8_t> encodePng(const std::uint8_t* rgba, int width, int height);

}  // namespace platform
