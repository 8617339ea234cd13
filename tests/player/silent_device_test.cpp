// With no sound device at all the player falls back to a silent device that consumes the ring
// in real time, so the song still moves on as the clock does.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "formats/XmWriter.h"
#include "music/Playing.h"
#include "music/Xm.h"

namespace {

const std::string module = std::string(ZARVIK_CORPUS_DIR) + "/xm/njam-data__dali.xm";

TEST(SilentDevice, KeepsTheSongMovingAtTheSpeedOfTheClock) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);  // no SDL device opens
    ASSERT_NE(xmPlay(module.c_str(), 0, XM_SOURCE_FILE), 0) << "the silent device stands in";
    EXPECT_STREQ(xmGetTitle(), "dali4");

    // Song time against the clock over the same stretch; the rendering runs 16 blocks ahead of
    // what is heard, a constant that the difference removes.
    using Clock = std::chrono::steady_clock;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto clock0 = Clock::now();
    const std::uint32_t song0 = xmGetTime();
    const std::uint32_t position0 = xmGetPosition();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const std::uint32_t song1 = xmGetTime();
    const auto clock1 = Clock::now();
    const std::uint32_t position1 = xmGetPosition();
    xmPlay(nullptr, 0, 0);
    unsetenv("SDL_AUDIODRIVER");

    const double clockMs = std::chrono::duration<double, std::milli>(clock1 - clock0).count();
    const double ratio = double(song1 - song0) / clockMs;
    // The feed thread answers within a block or two of the clock (43 ms of 3000).
    EXPECT_NEAR(ratio, 1.0, 0.05) << (song1 - song0) << " ms of song in " << clockMs << " ms";
    EXPECT_GT(position1, position0) << "the position moved on";
}

TEST(SilentDevice, WithStopAtEndTheSongEndsOnlyOnceItsLastFrameIsPlayed) {
    // 8 rows at speed 6 and 125 BPM: 46,080 frames, 960 ms. The device counts frames from the
    // clock, so the player cannot end before that much time has passed since it started.
    xmwriter::Module m = xmwriter::simpleModule();
    m.patterns[0].rows = 8;
    const std::vector<std::uint8_t> image = xmwriter::write(m);
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    ASSERT_NE(xmPlay(image.data(), std::uint32_t(image.size()), XM_SOURCE_MEMORY | XM_STOP_AT_END), 0);
    std::uint32_t lastPosition = 0;
    while (xm::playerActive() && Clock::now() - start < std::chrono::seconds(30)) {
        lastPosition = xmGetPosition();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    xmPlay(nullptr, 0, 0);
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_GE(ms, 960.0) << "the player ended before the song had been heard to its end";
    EXPECT_LT(ms, 30000.0) << "the player did not end";
    EXPECT_EQ(lastPosition, 7u) << "the position stays at the last row";
}

}  // namespace
