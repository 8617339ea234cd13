// A few seconds of the caller's controls against the running feed thread and the SDL device's
// callback. Built with ThreadSanitizer (ZARVIK_TSAN) it shows that they share nothing unguarded;
// in any build it checks that the answers stay in range and every stop leaves the player idle.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "formats/XmWriter.h"
#include "music/Playing.h"
#include "music/Xm.h"

namespace {

const std::string module = std::string(ZARVIK_CORPUS_DIR) + "/xm/njam-data__dali.xm";
constexpr std::uint32_t daliLength = 11;

using Clock = std::chrono::steady_clock;

class Stress : public ::testing::Test {
protected:
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }  // a real callback thread, in real time
    void TearDown() override {
        xmPlay(nullptr, 0, 0);
        EXPECT_FALSE(xm::playerActive());
        unsetenv("SDL_AUDIODRIVER");
    }
    std::mt19937 random{20261218};
    int upTo(int n) { return std::uniform_int_distribution<int>(0, n)(random); }
};

void expectIdle() {
    EXPECT_FALSE(xm::playerActive());
    EXPECT_EQ(xmGetPosition(), 0u);
    EXPECT_EQ(xmGetLevels(), 0u);
    EXPECT_EQ(xmGetTime(), 0u);
    EXPECT_STREQ(xmGetTitle(), "");
}

TEST_F(Stress, ControlsAndQueriesWhileTheSongPlays) {
    const auto end = Clock::now() + std::chrono::seconds(4);
    int songs = 0;
    while (Clock::now() < end) {
        const std::uint32_t flags = XM_SOURCE_FILE | (upTo(3) == 0 ? XM_START_PAUSED : 0u);
        ASSERT_NE(xmPlay(module.c_str(), 0, flags), 0);
        ++songs;
        EXPECT_STREQ(xmGetTitle(), "dali4");
        const auto songEnd = Clock::now() + std::chrono::milliseconds(200 + upTo(600));
        while (Clock::now() < songEnd) {
            switch (upTo(5)) {
                case 0: xmPause(); break;
                case 1: xmResume(); break;
                case 2: xmSetVolume(std::uint32_t(upTo(30))); break;
                case 3: xmSetOrder(std::uint16_t(upTo(15))); break;
                default: break;
            }
            const std::uint32_t position = xmGetPosition();
            EXPECT_LT(position >> 16, daliLength);
            EXPECT_LT(position & 0xFFFF, 256u);
            const std::uint32_t levels = xmGetLevels();
            EXPECT_LE(levels >> 16, 32767u);
            EXPECT_LE(levels & 0xFFFF, 32767u);
            xmGetTime();
            std::this_thread::sleep_for(std::chrono::milliseconds(upTo(8)));
        }
        // Half the songs are stopped, the others replaced by the next one.
        if (upTo(1) == 0) {
            xmPlay(nullptr, 0, 0);
            expectIdle();
        }
    }
    EXPECT_GT(songs, 3);
}

TEST_F(Stress, ASongEndingByItselfWhileTheCallerStopsOrReplacesIt) {
    // 42 one-tick rows of 960 frames: the song ends in block 39, so the feed thread tears it down
    // when the device reaches block 23, about 0.5 s after the start.
    xmwriter::Module m = xmwriter::simpleModule();
    m.tempo = 1;
    m.bpm = 125;
    m.patterns.clear();
    m.addPattern(42).at(0, 0) = {xmwriter::note("C-4"), 1, 0, 0, 0};
    const std::vector<std::uint8_t> image = xmwriter::write(m);

    for (int round = 0; round < 12; ++round) {
        ASSERT_NE(xmPlay(image.data(), std::uint32_t(image.size()), XM_SOURCE_MEMORY | XM_STOP_AT_END), 0);
        // Around the moment the feed thread tears the song down by itself.
        std::this_thread::sleep_for(std::chrono::milliseconds(350 + upTo(300)));
        if (round % 2 == 0) {
            xmPlay(nullptr, 0, 0);
            expectIdle();
        } else {
            ASSERT_NE(xmPlay(module.c_str(), 0, XM_SOURCE_FILE), 0) << "a new song after the end";
            EXPECT_TRUE(xm::playerActive());
            EXPECT_STREQ(xmGetTitle(), "dali4");
        }
    }
    // One left to end entirely by itself.
    ASSERT_NE(xmPlay(image.data(), std::uint32_t(image.size()), XM_SOURCE_MEMORY | XM_STOP_AT_END), 0);
    const auto limit = Clock::now() + std::chrono::seconds(30);  // only against a hang
    while (xm::playerActive() && Clock::now() < limit) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    expectIdle();
}

}  // namespace
