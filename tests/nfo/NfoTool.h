// Runs zarvik-nfo as a child process and reads the PNG files it writes.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/ChildProgram.h"

namespace nfotest {

using childprogram::quote;
using childprogram::readFile;
using childprogram::Result;

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string tempPath(const std::string& name) { return childprogram::tempPath("zarvik_nfo", name); }

// `prefix` goes in front of the program (for example a command that drops privileges);
// standard input comes from `input` when given.
inline Result run(const std::vector<std::string>& args, const std::string& input = "", const std::string& prefix = "") {
    return childprogram::run(ZARVIK_NFO, "zarvik_nfo", args, input, prefix);
}

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;  // rows from the top
    const unsigned char* at(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
};

// Any PNG read as 8-bit RGB; empty when it is not a PNG libpng reads.
inline Picture readPng(const std::string& bytes) {
    Picture picture;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return picture;
    image.format = PNG_FORMAT_RGB;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        picture.rgb.clear();
        return picture;
    }
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    return picture;
}

}  // namespace nfotest
