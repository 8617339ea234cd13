// The player fed by its caller (a host without threads, the web page): xmPumpFeed renders what
// the device has played, and what the device hears is the offline render, sample for sample.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "formats/XmWriter.h"
#include "music/Internal.h"
#include "music/Playing.h"
#include "music/Xm.h"
#include "tests/music/render_checksums.h"
#include "tests/support/HandDevice.h"

namespace {

using Device = testsupport::HandDevice;

class CallerFeed : public ::testing::Test {
protected:
    void SetUp() override {
        Device::played = 0;
        Device::refuse = false;
        xm::setAudioDeviceOpener(Device::openOne);
        xm::feedByCaller(true);
    }
    void TearDown() override {
        xm::xmStop();
        xm::feedByCaller(false);
        xm::setAudioDeviceOpener(nullptr);
        EXPECT_EQ(Device::open.load(), 0);
    }
};

// The blocks the device plays, one at a time, as the listener hears them.
std::vector<std::int16_t> hear(int blocks, int blocksPerPump) {
    std::vector<std::int16_t> heard;
    for (int b = 0; b < blocks; ++b) {
        const std::uint32_t at = (Device::played.load() >> 12) & (xm::ringBlocks - 1);
        const std::int16_t* block = xm::output.outputRing + at * xm::blockFrames * 2;
        heard.insert(heard.end(), block, block + xm::blockFrames * 2);
        Device::played += xm::blockBytes;
        if ((b + 1) % blocksPerPump == 0) xmPumpFeed();
    }
    return heard;
}

TEST_F(CallerFeed, TheDeviceHearsTheOfflineRenderWhateverThePumpsPace) {
    const auto image = testsupport::readBytes(std::string(ZARVIK_CORPUS_DIR) + "/xm/ballz-data__finalman-quickie.xm");
    ASSERT_FALSE(image.empty());
    constexpr int blocks = 400;
    std::vector<std::int16_t> offline;
    xm::allowWideFrames(true);
    ASSERT_TRUE(xm::loadSong(image.data(), std::uint32_t(image.size()), XM_SOURCE_MEMORY));
    xm::startRendering({});
    for (int b = 0; b < blocks; ++b) {
        xm::renderNextBlock();
        offline.insert(offline.end(), xm::lastBlock().samples, xm::lastBlock().samples + 2 * xm::blockFrames);
    }
    xm::unloadSong();

    // Every frame callback a block or less, or several at once after a stall (a whole ring at most).
    for (int pace : {1, 3, xm::ringBlocks - 1}) {
        Device::played = 0;
        ASSERT_EQ(xmPlay(image.data(), std::uint32_t(image.size()), XM_SOURCE_MEMORY), 1);
        EXPECT_TRUE(xm::playerActive());
        const auto heard = hear(blocks, pace);
        EXPECT_TRUE(heard == offline) << "pumped every " << pace << " blocks";
        xm::xmStop();
        EXPECT_FALSE(xm::playerActive());
    }
}

TEST_F(CallerFeed, ASongThatStopsAtItsEndEndsOnceItsLastFrameIsHeard) {
    xmwriter::Module module = xmwriter::simpleModule();
    module.tempo = 1;
    module.bpm = 2500;  // 48 frames a row
    module.patterns[0].rows = 60;
    module.orders.assign(8, 0);
    const auto image = xmwriter::write(module);
    // 8 x 60 rows of 48 frames: 22 blocks and half of the 23rd.
    const std::uint32_t endAt = 22 * xm::blockBytes + 512 * 4;
    ASSERT_EQ(xmPlay(image.data(), std::uint32_t(image.size()), XM_SOURCE_MEMORY | XM_STOP_AT_END), 1);
    for (std::uint32_t b = 1; b <= 2 * xm::ringBlocks + 8; ++b) {
        Device::played = b * xm::blockBytes;
        xmPumpFeed();
        ASSERT_EQ(xm::playerActive(), Device::played < endAt) << "after " << b << " blocks";
    }
    EXPECT_EQ(Device::open.load(), 0);
}

TEST_F(CallerFeed, NoThreadIsStartedAndPumpingWithNothingPlayingDoesNothing) {
    xmPumpFeed();
    EXPECT_FALSE(xm::playerActive());
    const auto image = xmwriter::write(xmwriter::simpleModule());
    ASSERT_EQ(xmPlay(image.data(), std::uint32_t(image.size()), XM_SOURCE_MEMORY), 1);
    // Without pumping nothing past the primed ring is rendered, however far the device plays.
    Device::played += 5 * xm::blockBytes;
    EXPECT_EQ(xm::nextRingBlock(), 0u);
    xmPumpFeed();
    EXPECT_EQ(xm::nextRingBlock(), 5u);
}

}  // namespace
