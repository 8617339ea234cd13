// The embedded song as the generator writes it, loaded and played by our own player: it must
// reach the reveal point, loop through its restart position, keep a steady beat, and sound for
// minutes without gaps or clipping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "music/Internal.h"
#include "music/Offline.h"
#include "music/Xm.h"
#include "tests/support/ReadFile.h"

namespace {

std::vector<std::uint8_t> readSong() { return testsupport::readBytes(ZARVIK_SONG_XM); }

double seconds(double frames) { return frames / xm::framesPerSecond; }

class EmbeddedSong : public ::testing::Test {
protected:
    void SetUp() override {
        image_ = readSong();
        ASSERT_FALSE(image_.empty()) << "no song at " << ZARVIK_SONG_XM;
        ASSERT_TRUE(xm::loadSong(image_.data(), std::uint32_t(image_.size()), XM_SOURCE_MEMORY));
        xm::startRendering({});
    }
    void TearDown() override { xm::unloadSong(); }

    // One tick of the sequencer; true when it started a row (song.songPosition and song.row
    // then name it). `tickStart` is the song time, in frames, at which the tick begins.
    bool tick() {
        const bool rowStart = xm::song.tick == 0;
        tickStart_ = frames_;
        if (!xm::advanceTick()) ADD_FAILURE() << "the song ended instead of looping";
        frames_ += xm::song.framesLeftInTick;
        return rowStart;
    }

    std::vector<std::uint8_t> image_;
    double frames_ = 0;
    double tickStart_ = 0;
};

constexpr int ticksPerMinute = 60 * 60;  // at 150 BPM; a bound, not an expectation

TEST_F(EmbeddedSong, LoadsAsALinearModuleOfFourToEightChannelsThatLoopsInsideItself) {
    EXPECT_GE(xm::song.channelCount, 4u);
    EXPECT_LE(xm::song.channelCount, 8u);
    EXPECT_TRUE(xm::song.flags & xm::SongLinear);
    EXPECT_GE(xm::song.songLength, 2);
    EXPECT_LT(xm::song.restartPosition, xm::song.songLength);
    EXPECT_LT(image_.size(), 100u * 1024) << "the song should stay small";
}

TEST_F(EmbeddedSong, ReachesPositionOneRowFifteenAndPlaysSixteenRowsThere) {
    std::vector<std::uint32_t> rowsAtOne;  // of the first visit, in the order they start
    double reveal = -1;
    for (int ticks = 0; ticks < ticksPerMinute; ++ticks) {
        if (!tick()) continue;
        if (xm::song.songPosition != 1) {
            if (!rowsAtOne.empty()) break;
            continue;
        }
        rowsAtOne.push_back(xm::song.row);
        if (xm::song.row == 15 && reveal < 0) reveal = tickStart_;
    }
    ASSERT_GE(rowsAtOne.size(), 16u) << "position 1 plays fewer than 16 rows";
    for (std::uint32_t i = 0; i < 16; ++i) EXPECT_EQ(rowsAtOne[i], i) << "rows 0 to 15 of position 1, in order";
    ASSERT_GE(reveal, 0);
    std::printf("reveal (position 1, row 15) after %.2f s\n", seconds(reveal));
    EXPECT_LT(seconds(reveal), 30.0) << "the reader should not wait long for its document";
}

TEST_F(EmbeddedSong, RepeatsFromItsRestartPositionAfterAboutAMinuteInRowsOfAboutATenthOfASecond) {
    const std::uint32_t last = xm::song.songLength - 1u, restart = xm::song.restartPosition;
    std::uint32_t previous = 0;
    double lastRowStart = -1, shortestRow = 1e9, longestRow = 0;
    std::vector<double> arrivals;  // row 0 of the restart position, from elsewhere
    for (int ticks = 0; ticks < 5 * ticksPerMinute && arrivals.size() < 3; ++ticks) {
        if (!tick()) continue;
        const std::uint32_t position = xm::song.songPosition;
        if (lastRowStart >= 0) {
            shortestRow = std::min(shortestRow, seconds(tickStart_ - lastRowStart));
            longestRow = std::max(longestRow, seconds(tickStart_ - lastRowStart));
        }
        lastRowStart = tickStart_;
        if (position != previous && previous == last) {
            EXPECT_EQ(position, restart) << "the end goes on at the restart";
        }
        if (position == restart && xm::song.row == 0 && previous != restart) arrivals.push_back(tickStart_);
        previous = position;
    }
    ASSERT_EQ(arrivals.size(), 3u) << "the song does not come back to its restart position";
    const double loop = seconds(arrivals[2] - arrivals[1]);
    std::printf("loop %.1f s, first repeat after %.1f s, rows %.3f to %.3f s\n", loop, seconds(arrivals[1]),
                shortestRow, longestRow);
    EXPECT_NEAR(arrivals[2] - arrivals[1], arrivals[1] - arrivals[0], 1.0) << "every round is the same";
    EXPECT_GT(loop, 40.0);
    EXPECT_LT(loop, 90.0);
    EXPECT_GT(shortestRow, 0.08);
    EXPECT_LT(longestRow, 0.125);
}

// Two minutes through the real output path: blocks mixed, converted and written to the ring.
TEST_F(EmbeddedSong, TwoMinutesAreNeverSilentForASecondAndClipAtMostAFewSamples) {
    constexpr int blocks = 120 * xm::framesPerSecond / xm::blockFrames;
    constexpr int quiet = 64;  // below this in both channels a frame counts as silent (-54 dBFS)
    int silentRun = 0, longestSilence = 0, clipped = 0, peak = 0;
    double sumSquares = 0;
    for (int b = 0; b < blocks; ++b) {
        ASSERT_EQ(xm::renderNextBlock().frames, xm::blockFrames);
        const std::int16_t* samples = xm::lastBlock().samples;
        for (int f = 0; f < xm::blockFrames; ++f) {
            const int left = std::abs(samples[2 * f]), right = std::abs(samples[2 * f + 1]);
            clipped += (left >= 32767) + (right >= 32767);
            peak = std::max({peak, left, right});
            sumSquares += double(left) * left + double(right) * right;
            silentRun = left < quiet && right < quiet ? silentRun + 1 : 0;
            longestSilence = std::max(longestSilence, silentRun);
        }
    }
    const double rms = std::sqrt(sumSquares / (2.0 * blocks * xm::blockFrames));
    std::printf("peak %.1f dBFS, rms %.1f dBFS, longest quiet stretch %.3f s, clipped samples %d\n",
                20 * std::log10(peak / 32768.0), 20 * std::log10(rms / 32768.0), seconds(longestSilence), clipped);
    EXPECT_LT(longestSilence, xm::framesPerSecond) << "silent for a second or more";
    EXPECT_LE(clipped, 4);
    EXPECT_GT(rms, 32768 * 0.03) << "the song should be heard (rms above -30 dBFS)";
}

}  // namespace
