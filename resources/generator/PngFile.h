// PNG files through the platform's encoder: 8-bit RGB for opaque pictures, RGBA for the rest
// (the icons).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/Image.h"

namespace resgen {

// The whole file in memory; empty when the encoder fails (it only can for want of memory).
std::vector<std::uint8_t> encodePng(const Image& image);
// False when the file cannot be written.
bool writePngFile(const std::string& path, const Image& image);

}  // namespace resgen
