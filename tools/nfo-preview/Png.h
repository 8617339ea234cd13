// Writing 24-bit RGB pictures as PNG files, uncompressed (stored deflate blocks).
#pragma once

#include <cstdint>
#include <vector>

// `rgb` holds height rows of width * 3 bytes, top row first. False when the file cannot be written.
bool writePng(const char* path, int width, int height, const std::vector<std::uint8_t>& rgb);
