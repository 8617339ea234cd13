// PNG files through libpng: 8-bit RGB for opaque pictures, RGBA for the rest (the icons).
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Image.h"

namespace resgen {

// The whole file in memory; empty when libpng fails (it only can for want of memory).
std::vector<std::uint8_t> encodePng(const Image& image);
// False when the file cannot be written.
bool writePngFile(const std::string& path, const Image& image);

// An opaque picture of `bandCount` bands of `band.height` rows written to `file` one band at a
// time, so that only one band is ever held: `drawBand(index, band)` fills band `index` of the
// `width` x `bandHeight` picture `band`, which it must not resize. False when writing fails.
bool writePngBands(std::FILE* file, int width, int bandHeight, int bandCount,
                   const std::function<void(int index, Image& band)>& drawBand);

}  // namespace resgen
