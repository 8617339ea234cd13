// PNG files made by a well-kept encoder: libpng on Linux, the system's image encoder (Windows
// Imaging Component) on Windows. Any encoder's file decodes to the same pixels.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

namespace platform {

// `rgba`: width * height pixels of 8-bit red, green, blue and alpha, top row first. The file
// holds 8-bit RGB when every pixel is opaque, RGBA otherwise. Empty when the encoder fails or
// a side is not positive.
std::vector<std::uint8_t> encodePng(const std::uint8_t* rgba, int width, int height);

// An opaque 8-bit RGB picture of `bandCount` bands of `bandHeight` rows written to `file` band by
// band, so that a caller holds one band at a time: `band(index)` answers band `index` as
// width * bandHeight RGBA pixels, top row first (alpha ignored), valid until the next call.
// False when encoding or writing fails.
bool writeOpaquePngBands(std::FILE* file, int width, int bandHeight, int bandCount,
                         const std::function<const std::uint8_t*(int index)>& band);

// The same for a picture of at most 256 colours, written as a palette PNG: `palette` holds
// `colours` (1 to 256) entries of red, green and blue bytes, and `band(index)` answers band `index`
// as width * bandHeight indices into it, one byte each, every one below `colours`. The file holds
// them at the fewest bits a pixel that count needs (`paletteBitDepth`).
bool writePalettePngBands(std::FILE* file, int width, int bandHeight, int bandCount, const std::uint8_t* palette,
                          int colours, const std::function<const std::uint8_t*(int index)>& band);

// 1, 2, 4 or 8: the fewest bits a PNG's palette index comes in that count `colours` apart.
constexpr int paletteBitDepth(int colours) { return colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8; }

}  // namespace platform
