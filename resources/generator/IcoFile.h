// Icon files with one 32-bit image per size (bitmap entries, readable by every resource compiler).
#pragma once

#include <cstdint>
#include <vector>

#include "Image.h"

namespace resgen {

std::vector<std::uint8_t> encodeIco(const std::vector<Image>& images);

}  // namespace resgen
