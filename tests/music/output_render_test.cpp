// renderBlock over small modules built in memory: runs between tick boundaries, elapsed time,
// the position and levels words, pausing, the master volume and the end of the song.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "formats/XmWriter.h"
#include "music/Internal.h"
#include "music/Offline.h"
#include "music/Xm.h"

namespace {

class RenderTest : public ::testing::Test {
protected:
    void TearDown() override { xm::unloadSong(); }

    // Loaded and ready to render from its start, without stopAtEnd.
    void load(const xmwriter::Module& m) {
        image = xmwriter::write(m);
        ASSERT_TRUE(xm::loadSong(image.data(), std::uint32_t(image.size()), XM_SOURCE_MEMORY));
        xm::startRendering({});
    }

    static const std::int16_t* block(std::uint32_t b) { return xm::output.outputRing + b * xm::blockFrames * 2; }

    std::vector<std::uint8_t> image;
};

// A square wave on channel 0 from row 0, looped for ever.
xmwriter::Module toneModule(std::uint16_t bpm, std::uint16_t tempo, int rows) {
    xmwriter::Module m = xmwriter::simpleModule();
    m.bpm = bpm;
    m.tempo = tempo;
    m.patterns.clear();
    xmwriter::Pattern& p = m.addPattern(rows);
    p.at(0, 0) = {xmwriter::note("C-4"), 1, 0, 0, 0};
    return m;
}

std::vector<int>* boundaries = nullptr;
void recordBoundary(int frame) { boundaries->push_back(frame); }

TEST_F(RenderTest, BlockIsMixedInOneRunMorePerTickBoundaryAndEachRunRoundsDown) {
    load(toneModule(125, 6, 64));  // 120000 / 125 = 960 frames per tick
    std::vector<int> seen;
    boundaries = &seen;
    xm::output.tickHook = recordBoundary;

    // Block 0: boundary at 0, runs of 960 and 64 frames: 20 + 1 ms.
    ASSERT_TRUE(xm::renderBlock());
    EXPECT_EQ(seen, (std::vector<int>{0, 960}));
    EXPECT_EQ(xm::output.elapsedMs.load(), 21u);
    // Block 1: runs of 896 and 128 frames: 18 + 2 ms.
    seen.clear();
    ASSERT_TRUE(xm::renderBlock());
    EXPECT_EQ(seen, (std::vector<int>{896}));
    EXPECT_EQ(xm::output.elapsedMs.load(), 41u);
    // Later blocks, wherever their boundaries fall; block 15 starts on one (15 x 1024 = 16 x 960)
    // and so has two boundaries but only two runs.
    std::uint32_t expectedMs = 41;
    std::uint64_t frame = 2048;
    for (int b = 2; b < 40; ++b) {
        seen.clear();
        ASSERT_TRUE(xm::renderBlock());
        std::uint64_t runStart = frame;
        for (std::uint64_t f = frame; f < frame + 1024; ++f) {
            if (f % 960 == 0 && f != frame) {
                expectedMs += std::uint32_t((f - runStart) / 48);
                runStart = f;
            }
        }
        expectedMs += std::uint32_t((frame + 1024 - runStart) / 48);
        std::vector<int> expectedBoundaries;
        for (std::uint64_t f = frame; f < frame + 1024; ++f)
            if (f % 960 == 0) expectedBoundaries.push_back(int(f - frame));
        EXPECT_EQ(seen, expectedBoundaries) << "block " << b;
        frame += 1024;
    }
    EXPECT_EQ(xm::output.elapsedMs.load(), expectedMs);
    EXPECT_LT(expectedMs, 40u * 1024 / 48);  // the rounding loses time, as it should
}

TEST_F(RenderTest, PositionWordIsTheRowBeingPlayedWhenTheBlockEnds) {
    // Speed 1 at 250 BPM: every tick of 480 frames is a new row; two orders of 4 rows.
    xmwriter::Module m = toneModule(250, 1, 4);
    m.orders = {0, 1};
    m.addPattern(4);
    load(m);
    // Block b ends at frame 1024(b + 1) - 1, in row floor(that / 480) of the song.
    for (std::uint32_t b = 0; b < 12; ++b) {
        ASSERT_TRUE(xm::renderBlock());
        const std::uint32_t songRow = (1024 * (b + 1) - 1) / 480;
        const std::uint32_t position = songRow / 4 % 2;
        const std::uint32_t row = songRow % 4;
        EXPECT_EQ(xm::output.blockInfo[b % 16].position.load(), position << 16 | row) << "block " << b;
    }
}

TEST_F(RenderTest, LevelsAreTheAverageMagnitudeOfEachSide) {
    xmwriter::Module m = toneModule(125, 6, 64);
    m.instruments[0].samples[0].panning = 0;  // hard left
    load(m);
    for (int b = 0; b < 4; ++b) ASSERT_TRUE(xm::renderBlock());
    for (std::uint32_t b = 0; b < 4; ++b) {
        std::uint64_t sums[2] = {0, 0};
        for (int i = 0; i < 2 * xm::blockFrames; ++i) sums[i & 1] += std::uint64_t(std::abs(block(b)[i]));
        const std::uint32_t levels = xm::output.blockInfo[b].levels.load();
        EXPECT_EQ(levels >> 16, sums[0] / 1024) << "block " << b;
        EXPECT_EQ(levels & 0xFFFF, sums[1] / 1024) << "block " << b;
        EXPECT_EQ(sums[1], 0u);
    }
    // The note fades in over its first 128 frames, then plays at a steady level.
    EXPECT_GT(xm::output.blockInfo[1].levels.load() >> 16, 1000u);
}

TEST_F(RenderTest, MasterVolumeScalesTheConvertedBlock) {
    const xmwriter::Module m = toneModule(125, 6, 64);
    load(m);
    ASSERT_TRUE(xm::renderBlock());
    std::vector<std::int16_t> full(block(0), block(0) + 2 * xm::blockFrames);
    load(m);
    xm::player.masterVolume = 16423;
    ASSERT_TRUE(xm::renderBlock());
    int nonzero = 0;
    for (int i = 0; i < 2 * xm::blockFrames; ++i) {
        const int f = full[std::size_t(i)];
        const int expected = (f < 0 ? -1 : 1) * int((std::uint32_t(std::abs(f)) * 16423u) >> 15);
        ASSERT_EQ(block(0)[i], expected) << i;
        nonzero += f != 0;
    }
    EXPECT_GT(nonzero, 1000);
}

TEST_F(RenderTest, PausedBlocksAreSilentAndTheSongStandsStill) {
    load(toneModule(125, 6, 64));
    for (int b = 0; b < 3; ++b) ASSERT_TRUE(xm::renderBlock());
    const std::uint32_t ms = xm::output.elapsedMs.load();
    const std::uint32_t row = xm::song.row;
    const std::uint32_t framesLeft = xm::song.framesLeftInTick;
    xm::output.blockInfo[3].position.store(0x00050007);
    xm::output.blockInfo[3].levels.store(0x12345678);
    xm::player.paused = 1;
    for (int b = 3; b < 20; ++b) ASSERT_TRUE(xm::renderBlock());
    for (int i = 0; i < 2 * xm::blockFrames; ++i) ASSERT_EQ(block(3)[i], 0);
    EXPECT_EQ(xm::output.blockInfo[3].levels.load(), 0u);
    EXPECT_EQ(xm::output.blockInfo[3].position.load(), 0x00050007u);
    EXPECT_EQ(xm::output.elapsedMs.load(), ms);
    EXPECT_EQ(xm::song.row, row);
    EXPECT_EQ(xm::song.framesLeftInTick, framesLeft);
    EXPECT_EQ(xm::output.writeBlock, 20u % 16);
    xm::player.paused = 0;
    ASSERT_TRUE(xm::renderBlock());
    EXPECT_GT(xm::output.elapsedMs.load(), ms);
}

TEST_F(RenderTest, EndOfSongWithStopAtEndKeepsTheFramesBeforeItAndSilenceAfter) {
    // One order of 2 rows at speed 1, 250 BPM: 960 frames of song, ending inside block 0.
    load(toneModule(250, 1, 2));
    xm::player.stopAtEnd = 1;
    EXPECT_EQ(xm::renderBlock(), 960);
    EXPECT_EQ(xm::output.writeBlock, 1u);
    EXPECT_EQ(xm::output.blockInfo[0].position.load(), 1u) << "the last row";
    int loud = 0;
    for (int i = 0; i < 2 * 960; ++i) loud += block(0)[i] != 0;
    EXPECT_GT(loud, 960) << "the song's frames";
    for (int i = 2 * 960; i < 2 * xm::blockFrames; ++i) ASSERT_EQ(block(0)[i], 0) << i;
    const std::uint32_t ms = xm::output.elapsedMs.load();
    EXPECT_EQ(ms, 20u);

    // After the end only silence, at the last row, also when an order is asked for.
    xm::requestOrder(0);
    for (int b = 1; b < 3; ++b) {
        xm::output.blockInfo[b].position.store(0xABCD);
        EXPECT_EQ(xm::renderBlock(), 0);
        for (int i = 0; i < 2 * xm::blockFrames; ++i) ASSERT_EQ(block(b)[i], 0) << i;
        EXPECT_EQ(xm::output.blockInfo[b].position.load(), 1u);
        EXPECT_EQ(xm::output.blockInfo[b].levels.load(), 0u);
    }
    EXPECT_EQ(xm::output.elapsedMs.load(), ms);
    EXPECT_EQ(xm::output.writeBlock, 3u);
}

}  // namespace

// Once through ends within the block where the first row comes round again, and only that
// render: the next startRendering goes on, and a reloaded song plays once through again.
TEST_F(RenderTest, OnceThroughEndsWhereARowComesBackForThatRenderOnly) {
    // 8 rows of 4800 frames (speed 5, 125 BPM) looping for ever: 38400 frames, 37.5 blocks.
    const xmwriter::Module m = toneModule(125, 5, 8);
    const auto renderOnce = [] {
        xm::startRendering({.onceThrough = true});
        std::vector<int> frames;
        for (int b = 0; b < 100; ++b) {
            frames.push_back(xm::renderNextBlock().frames);
            if (frames.back() == 0) break;
        }
        return frames;
    };
    load(m);
    std::vector<int> once = renderOnce();
    ASSERT_EQ(once.size(), 39u);
    EXPECT_EQ(once[36], xm::blockFrames);
    EXPECT_EQ(once[37], 512);
    EXPECT_EQ(xm::lastBlock().position, 0u) << "row 0 begins again in the last block";

    xm::startRendering({});
    for (int b = 0; b < 50; ++b) ASSERT_EQ(xm::renderNextBlock().frames, xm::blockFrames) << b;

    load(m);
    EXPECT_EQ(renderOnce(), once);
}
