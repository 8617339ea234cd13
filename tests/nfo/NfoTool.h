// Runs zarvik-nfo as a child process and reads the PNG files it writes.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace nfotest {

struct Result {
    int status = -1;
    std::string out, err;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// A path in the temporary folder that no other test uses (tests may run side by side).
inline std::string tempPath(const std::string& name) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string test = info ? std::string(info->test_suite_name()) + "." + info->name() : "any";
    for (char& c : test)
        if (c == '/') c = '_';
    return ::testing::TempDir() + "zarvik_nfo_" + test + "_" + name;
}

// `prefix` goes in front of the program (for example a command that drops privileges);
// standard input comes from `input` when given.
inline Result run(const std::vector<std::string>& args, const std::string& input = "", const std::string& prefix = "") {
    const std::string out = tempPath("stdout"), err = tempPath("stderr");
    std::string command = prefix + quote(ZARVIK_NFO);
    for (const std::string& a : args) command += " " + quote(a);
    command += " >" + quote(out) + " 2>" + quote(err) + " <" + (input.empty() ? std::string("/dev/null") : quote(input));
    Result r;
    const int raw = std::system(command.c_str());
    r.status = raw >= 0 ? (raw >> 8) & 0xFF : -1;
    r.out = readFile(out);
    r.err = readFile(err);
    std::remove(out.c_str());
    std::remove(err.c_str());
    return r;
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
