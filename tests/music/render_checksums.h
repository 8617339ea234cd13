// What the render identity test holds the player to and the tool that writes its table share:
// the pieces (every corpus module over its once-through duration, every fuzz seed over its first
// 20 seconds), how one is rendered and summed, and the table's form.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "music/MixerWide.h"
#include "music/Offline.h"
#include "tests/support/ReadFile.h"

namespace renderchecksums {

struct Render {
    std::uint64_t frames = 0;
    std::uint64_t checksum = 0xcbf29ce484222325ull;  // FNV-1a over the little-endian samples
};

// Full master volume, on `path` or the widest below it that the processor has; a song that ends goes on from its restart position, as the player does.
inline Render render(const std::vector<std::uint8_t>& image, double seconds, xm::MixPath path) {
    Render r;
    xm::capMixPath(path);
    if (xm::loadSong(image.data(), std::uint32_t(image.size()), XM_SOURCE_MEMORY)) {
        xm::startRendering({});
        const std::uint64_t blocks = std::uint64_t(seconds * xm::framesPerSecond / xm::blockFrames) + 1;
        for (std::uint64_t b = 0; b < blocks; ++b) {
            xm::renderNextBlock();
            const std::int16_t* samples = xm::lastBlock().samples;
            for (int i = 0; i < 2 * xm::blockFrames; ++i) {
                const auto v = std::uint16_t(samples[i]);
                r.checksum = (r.checksum ^ (v & 0xFF)) * 0x100000001b3ull;
                r.checksum = (r.checksum ^ (v >> 8)) * 0x100000001b3ull;
            }
            r.frames += xm::blockFrames;
        }
    }
    xm::unloadSong();
    xm::capMixPath(xm::MixPath::avx2);
    return r;
}

struct Piece {
    std::string name;  // corpus/NAME or seeds/NAME
    std::string path;
    double seconds;
};

inline std::vector<Piece> pieces(const std::string& corpus, const std::string& seeds) {
    std::map<std::string, double> durations;
    std::ifstream in(corpus + "/reference.tsv");
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> f;
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, '\t');) f.push_back(field);
        if (f.size() > 20 && f[0] != "file") durations[f[0]] = std::stod(f[20]);
    }
    std::vector<Piece> list;
    for (const auto& [file, seconds] : durations) list.push_back({"corpus/" + file, corpus + "/xm/" + file, seconds});
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(seeds))
        if (e.path().extension() == ".xm") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) list.push_back({"seeds/" + n, seeds + "/" + n, 20});
    return list;
}

inline std::map<std::string, Render> readTable(const std::string& table) {
    std::map<std::string, Render> expected;
    std::ifstream in(table);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name;
        Render r;
        fields >> name >> r.frames >> std::hex >> r.checksum;
        expected[name] = r;
    }
    return expected;
}

// The table for `list`, rendered one value at a time.
inline void writeTable(std::ostream& out, const std::vector<Piece>& list) {
    out << "# name, frames rendered, FNV-1a 64 of the 16-bit samples (render_identity_test.cpp)\n";
    for (const Piece& p : list) {
        const Render r = render(testsupport::readBytes(p.path), p.seconds, xm::MixPath::none);
        out << p.name << ' ' << r.frames << ' ' << std::hex << r.checksum << std::dec << '\n';
    }
}

}  // namespace renderchecksums
