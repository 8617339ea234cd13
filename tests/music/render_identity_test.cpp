// The player's output, sample for sample, held to the checksums in render_checksums.txt: every
// corpus module over its once-through duration and every fuzz seed over its first 20 seconds,
// with the wide loops and with the one-value ones. A change to the mixer or the conversion that
// alters one sample anywhere shows here. After a deliberate change of the output, write the table
// anew (RenderChecksums.Write) and say why in the commit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "music/MixerWide.h"
#include "music/Offline.h"

namespace {

const std::string corpus = ZARVIK_CORPUS_DIR;
const std::string seeds = ZARVIK_FUZZ_SEEDS_DIR;
const std::string table = ZARVIK_RENDER_CHECKSUMS;

struct Render {
    std::uint64_t frames = 0;
    std::uint64_t checksum = 0xcbf29ce484222325ull;  // FNV-1a over the little-endian samples
};

std::vector<char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// Full master volume; a song that ends goes on from its restart position, as the player does.
Render render(const std::vector<char>& image, double seconds, bool wide) {
    Render r;
    xm::allowWideFrames(wide);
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
    xm::allowWideFrames(true);
    return r;
}

struct Piece {
    std::string name;  // corpus/NAME or seeds/NAME
    std::string path;
    double seconds;
};

std::vector<Piece> pieces() {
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

std::map<std::string, Render> readTable() {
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

// ZARVIK_WRITE_RENDER_CHECKSUMS=FILE music_tests --gtest_filter=RenderChecksums.* writes the table.
TEST(RenderChecksums, Write) {
    const char* out = std::getenv("ZARVIK_WRITE_RENDER_CHECKSUMS");
    if (!out) GTEST_SKIP() << "set ZARVIK_WRITE_RENDER_CHECKSUMS to write the table";
    std::ofstream file(out);
    file << "# name, frames rendered, FNV-1a 64 of the 16-bit samples (render_identity_test.cpp)\n";
    for (const Piece& p : pieces()) {
        const Render r = render(readFile(p.path), p.seconds, false);
        file << p.name << ' ' << r.frames << ' ' << std::hex << r.checksum << std::dec << '\n';
    }
}

TEST(RenderChecksums, TheTableListsEveryPiece) {
    const auto list = pieces();
    ASSERT_GE(list.size(), 20u) << "corpus or seeds missing";
    EXPECT_EQ(readTable().size(), list.size()) << table;
}

class RenderIdentity : public ::testing::TestWithParam<Piece> {};

TEST_P(RenderIdentity, RendersAsRecordedOnBothMixingPaths) {
    const Piece& p = GetParam();
    static const auto expected = readTable();
    ASSERT_TRUE(expected.count(p.name)) << p.name << " is not in " << table;
    const Render& want = expected.at(p.name);
    const auto image = readFile(p.path);
    for (bool wide : {false, true}) {
        const Render got = render(image, p.seconds, wide);
        EXPECT_EQ(got.frames, want.frames) << p.name << (wide ? " wide" : " one by one");
        EXPECT_EQ(got.checksum, want.checksum) << p.name << (wide ? " wide" : " one by one");
    }
}

INSTANTIATE_TEST_SUITE_P(CorpusAndSeeds, RenderIdentity, ::testing::ValuesIn(pieces()), [](const auto& info) {
    std::string n = info.param.name.substr(0, info.param.name.size() - 3);
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
});

}  // namespace
