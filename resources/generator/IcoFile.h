// Icon files with one 32-bit image per size: bitmap entries up to 255 pixels, which every resource
// compiler and icon reader takes; the 256-pixel entry as a PNG file, the way Windows keeps its
// own large icons (as a bitmap it would be a quarter of a megabyte).
#pragma once

#include <cstdint>
#include <vector>

#include "Image.h"

namespace resgen {

std::vector<std::uint8_t> encodeIco(const std::vector<Image>& images);

}  // namespace resgen
