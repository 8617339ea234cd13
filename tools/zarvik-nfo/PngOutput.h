// The drawn picture as a PNG file, made by the platform's encoder one band at a time.
#pragma once

#include <cstdio>
#include <functional>

#include "formats/Image.h"

namespace nfo {

// An opaque picture of `bandCount` bands of `bandHeight` rows written to `file`, holding only one
// band: `drawBand(index, band)` fills band `index` of the `width` x `bandHeight` image `band`,
// which it must not resize. A band may be asked for twice and must come out the same each time.
// A picture of at most 256 colours is a palette PNG at the fewest bits a pixel, any other 8-bit
// RGB; both decode to the same pixels. False when encoding or writing fails.
bool writePngBands(std::FILE* file, int width, int bandHeight, int bandCount,
                   const std::function<void(int index, resgen::Image& band)>& drawBand);

}  // namespace nfo
