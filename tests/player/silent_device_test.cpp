// With no sound device at all the player falls back to a silent device that consumes the ring
// in real time, so the song still moves on as the clock does.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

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

}  // namespace
