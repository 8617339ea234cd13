// The player's output, sample for sample, held to the checksums in render_checksums.txt: every
// corpus module over its once-through duration and every fuzz seed over its first 20 seconds,
// on every mixing path this processor has (avx2, sse2 or neon, the one-value loops). A change to the mixer or the conversion that
// alters one sample anywhere shows here. After a deliberate change of the output, write the table
// anew (the write_render_checksums target: write_render_checksums OUT) and say why in the commit.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>

#include "tests/music/render_checksums.h"

namespace {

using renderchecksums::Piece;
using renderchecksums::Render;
using renderchecksums::render;

const std::string corpus = ZARVIK_CORPUS_DIR;
const std::string seeds = ZARVIK_FUZZ_SEEDS_DIR;
const std::string table = ZARVIK_RENDER_CHECKSUMS;

std::vector<Piece> pieces() { return renderchecksums::pieces(corpus, seeds); }
std::map<std::string, Render> readTable() { return renderchecksums::readTable(table); }
TEST(RenderChecksums, TheTableListsEveryPiece) {
    const auto list = pieces();
    ASSERT_GE(list.size(), 20u) << "corpus or seeds missing";
    EXPECT_EQ(readTable().size(), list.size()) << table;
}

class RenderIdentity : public ::testing::TestWithParam<Piece> {};

// The paths this processor has; ZARVIK_SIMD may narrow the list for a run, and says so.
std::vector<xm::MixPath> pathsHere() {
    std::vector<xm::MixPath> paths;
    for (xm::MixPath p : {xm::MixPath::none, xm::MixPath::sse2, xm::MixPath::avx2}) {
        xm::capMixPath(p);
        if (xm::mixPathInUse() == p) paths.push_back(p);
    }
    xm::capMixPath(xm::MixPath::avx2);
    return paths;
}

TEST(RenderChecksums, EveryPathTheProcessorHasIsTried) {
    const auto paths = pathsHere();
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.front(), xm::MixPath::none);
    EXPECT_EQ(paths.back(), xm::mixPathInUse()) << "the widest path in use is not among those tried";
    if (paths.back() != xm::widestMixPath())
        std::printf("ZARVIK_SIMD leaves out the %s path\n", xm::mixPathName(xm::widestMixPath()));
}

// A build for a known processor names the widest path it must have, so that its run cannot pass
// on the one-frame loop alone.
#ifdef ZARVIK_WIDEST_MIX_PATH
TEST(RenderChecksums, TheWidestPathIsTheOneThisBuildTargets) {
    EXPECT_STREQ(xm::mixPathName(xm::widestMixPath()), ZARVIK_WIDEST_MIX_PATH);
}
#endif

TEST_P(RenderIdentity, RendersAsRecordedOnEveryMixingPath) {
    const Piece& p = GetParam();
    static const auto expected = readTable();
    ASSERT_TRUE(expected.count(p.name)) << p.name << " is not in " << table;
    const Render& want = expected.at(p.name);
    const auto image = testsupport::readBytes(p.path);
    static const auto paths = pathsHere();
    for (xm::MixPath path : paths) {
        const Render got = render(image, p.seconds, path);
        EXPECT_EQ(got.frames, want.frames) << p.name << " on " << xm::mixPathName(path);
        EXPECT_EQ(got.checksum, want.checksum) << p.name << " on " << xm::mixPathName(path);
    }
}

INSTANTIATE_TEST_SUITE_P(CorpusAndSeeds, RenderIdentity, ::testing::ValuesIn(pieces()), [](const auto& info) {
    std::string n = info.param.name.substr(0, info.param.name.size() - 3);
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
});

}  // namespace
