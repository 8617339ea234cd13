// 24-bit uncompressed bitmap files: bottom-up rows of blue, green, red bytes, each row padded to
// a multiple of 4 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "Image.h"

namespace resgen {

constexpr int bmpFileHeaderSize = 14;
constexpr int bmpInfoHeaderSize = 40;
constexpr int bmpPixelOffset = bmpFileHeaderSize + bmpInfoHeaderSize;

constexpr int bmpRowStride(int width) { return (width * 3 + 3) & ~3; }

// Image row 0 is stored first, so the reader (first stored row at the top) shows the image
// upright and a bitmap viewer shows it upside down. Alpha is dropped.
std::vector<std::uint8_t> encodeBmp24(const Image& image);

// The inverse: stored row 0 becomes image row 0. Nothing for anything but a well-formed 24-bit
// uncompressed bottom-up bitmap whose pixels lie inside `size`.
std::optional<Image> decodeBmp24(const std::uint8_t* data, std::size_t size);

}  // namespace resgen
