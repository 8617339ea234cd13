// The drawn picture as a PNG file, made by the platform's encoder.
#pragma once

#include <cstdint>
#include <vector>

#include "Image.h"

namespace nfo {

// The whole file in memory; empty when the encoder fails.
std::vector<std::uint8_t> encodePng(const resgen::Image& picture);

// `path` is UTF-8. False when the picture cannot be encoded or the file cannot be written.
bool writePngFile(const char* path, const resgen::Image& picture);

}  // namespace nfo
