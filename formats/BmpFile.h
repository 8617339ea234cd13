// 24-bit uncompressed bitmap files: bottom-up rows of blue, green, red bytes, each row padded to
// a multiple of 4 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "formats/Image.h"

namespace resgen {

constexpr int bmpFileHeaderSize = 14;
constexpr int bmpInfoHeaderSize = 40;
constexpr int bmpPixelOffset = bmpFileHeaderSize + bmpInfoHeaderSize;

constexpr int maximumBmpSide = 16384;

constexpr int bmpRowStride(int width) { return (width * 3 + 3) & ~3; }

// Image row 0 is stored first, so the reader (first stored row at the top) shows the image
// upright and a bitmap viewer shows it upside down. Alpha is dropped.
std::vector<std::uint8_t> encodeBmp24(const Image& image);

// Where the pixels of a .bmp file lie, for the one kind this program reads: uncompressed,
// bottom-up, 24 bits, at most 16384 pixels a side, every row inside `size`. Nothing for any other.
struct Bmp24Layout {
    std::size_t pixelOffset;
    int width;
    int height;
    std::size_t stride;
};
std::optional<Bmp24Layout> bmp24Layout(const std::uint8_t* data, std::size_t size);

// The inverse of encodeBmp24: stored row 0 becomes image row 0. Nothing where bmp24Layout finds
// nothing.
std::optional<Image> decodeBmp24(const std::uint8_t* data, std::size_t size);

}  // namespace resgen
