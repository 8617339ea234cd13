// Minimal PNG writer (8-bit RGBA, uncompressed deflate blocks): icons and inspection images.
#pragma once

#include <cstdint>
#include <vector>

#include "Image.h"

namespace resgen {

std::vector<std::uint8_t> encodePng(const Image& image);

}  // namespace resgen
