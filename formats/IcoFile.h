// Icon files with one 32-bit image per size: bitmap entries up to 255 pixels, which every resource
// compiler and icon reader takes; the 256-pixel entry as a PNG file, the way Windows keeps its
// own large icons (as a bitmap it would be a quarter of a megabyte).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "formats/Image.h"

namespace resgen {

// The PNG encoder is the caller's (the platform's, in the generator): this room stays below it.
using PngEncoder = std::function<std::vector<std::uint8_t>(const Image&)>;

std::vector<std::uint8_t> encodeIco(const std::vector<Image>& images, const PngEncoder& encodePng);

}  // namespace resgen
