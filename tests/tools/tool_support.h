// Runs zarvik-xm as a child process and reads what it leaves behind.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ChildProgram.h"

namespace tooltest {

using childprogram::quote;
using childprogram::readFile;
using childprogram::Result;

inline std::string tempPath(const std::string& name) { return childprogram::tempPath("zarvik_xm", name); }

inline Result run(const std::vector<std::string>& args) { return childprogram::run(ZARVIK_XM, "zarvik_xm", args); }

inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

// A refusal: status 1, nothing on standard output, and one "zarvik-xm: " line on standard error
// that says `says`.
inline void expectRefusal(const std::vector<std::string>& args, const std::string& says) {
    const Result r = run(args);
    std::string shown;
    for (const auto& a : args) shown += a + " ";
    EXPECT_EQ(r.status, 1) << shown;
    EXPECT_TRUE(r.out.empty()) << shown << r.out;
    EXPECT_EQ(lines(r.err).size(), 1u) << shown << r.err;
    EXPECT_EQ(r.err.rfind("zarvik-xm: ", 0), 0u) << shown << r.err;
    EXPECT_NE(r.err.find(says), std::string::npos) << shown << r.err;
}

inline std::uint32_t le(const std::string& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | std::uint8_t(b.at(at + std::size_t(i)));
    return v;
}

// The samples of a 48000 Hz 16-bit stereo WAV as zarvik-xm writes it; fails the test otherwise.
inline std::vector<std::int16_t> readWav(const std::string& path) {
    const std::string b = readFile(path);
    std::vector<std::int16_t> samples;
    if (b.size() < 44) {
        ADD_FAILURE() << path << ": " << b.size() << " bytes";
        return samples;
    }
    EXPECT_EQ(b.substr(0, 4), "RIFF");
    EXPECT_EQ(le(b, 4, 4), b.size() - 8);
    EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le(b, 16, 4), 16u);
    EXPECT_EQ(le(b, 20, 2), 1u);
    EXPECT_EQ(le(b, 22, 2), 2u);
    EXPECT_EQ(le(b, 24, 4), 48000u);
    EXPECT_EQ(le(b, 28, 4), 192000u);
    EXPECT_EQ(le(b, 32, 2), 4u);
    EXPECT_EQ(le(b, 34, 2), 16u);
    EXPECT_EQ(b.substr(36, 4), "data");
    EXPECT_EQ(le(b, 40, 4), b.size() - 44);
    for (std::size_t i = 44; i + 1 < b.size(); i += 2) samples.push_back(std::int16_t(le(b, i, 2)));
    return samples;
}

// The "song seconds: S" value of the last line printed, or -1.
inline double songSeconds(const std::string& text) {
    const auto all = lines(text);
    const std::string key = "song seconds: ";
    if (all.empty() || all.back().rfind(key, 0) != 0) return -1;
    return std::atof(all.back().c_str() + key.size());
}

}  // namespace tooltest
