// xmPlay and its controls through a device whose play position the test moves by hand.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "formats/XmWriter.h"
#include "music/Internal.h"
#include "music/Xm.h"
#include "platform/AudioDevice.h"
#include "tests/support/HandDevice.h"

namespace {

using ManualDevice = testsupport::HandDevice;

platform::AudioDevice* openManual() { return ManualDevice::openOne(); }

// Speed 1 at 120000 / 2500 = 48 frames a tick: one row per tick, 21 rows and a bit per block.
std::vector<std::uint8_t> songImage(int positions, int rowsPerPattern, const char* title = "test song") {
    xmwriter::Module module = xmwriter::simpleModule();
    module.title = title;
    module.tempo = 1;
    module.bpm = 2500;
    module.orders.clear();
    for (int i = 0; i < positions; ++i) module.orders.push_back(0);
    module.patterns[0].rows = rowsPerPattern;
    module.patterns[0].at(0, 0) = {xmwriter::note("C-4"), 1, 0, 0, 0};
    return xmwriter::write(module);
}

bool waitFor(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Moves the device on block by block, each time waiting until the feed thread has caught up.
void playBlocks(int blocks) {
    for (int i = 0; i < blocks; ++i) {
        ManualDevice::played += 4096u;
        const std::uint32_t target = (ManualDevice::played.load() >> 12) & 15;
        ASSERT_TRUE(waitFor([&] { return xm::output.writeBlock == target; }));
    }
}

class Player : public ::testing::Test {
protected:
    void SetUp() override {
        ManualDevice::played = 0;
        ManualDevice::refuse = false;
        xm::setAudioDeviceOpener(openManual);
    }
    void TearDown() override {
        xmPlay(nullptr, 0, 0);
        EXPECT_EQ(ManualDevice::open.load(), 0);
        xm::setAudioDeviceOpener(nullptr);
    }
    int play(const std::vector<std::uint8_t>& image, std::uint32_t flags = 0) {
        held = image;
        return xmPlay(held.data(), static_cast<std::uint32_t>(held.size()), XM_SOURCE_MEMORY | flags);
    }
    std::vector<std::uint8_t> held;
};

}  // namespace

TEST_F(Player, NullSourceOnAnIdlePlayerChangesNothing) {
    xm::output.writeBlock = 7;
    xmPlay(nullptr, 0, 0);
    EXPECT_EQ(xm::output.writeBlock, 0u) << "the teardown only resets the block to write";
    EXPECT_EQ(xmGetPosition(), 0u);
    EXPECT_EQ(xmGetLevels(), 0u);
    EXPECT_EQ(xmGetTime(), 0u);
    EXPECT_EQ(ManualDevice::open.load(), 0);
}

TEST_F(Player, VolumeLevelsMapOntoTheTableAndSurviveSongs) {
    struct Case {
        std::uint32_t level, volume;
    };
    for (Case c : {Case{0, 1}, Case{1, 130}, Case{15, 3277}, Case{24, 26029}, Case{25, 32768}, Case{26, 32768},
                   Case{0xFFFFFFFF, 32768}}) {
        xmSetVolume(c.level);
        EXPECT_EQ(xm::player.masterVolume.load(), c.volume) << "level " << c.level;
    }
    // A volume set before a song starts is kept; only 0 (never set) becomes unity.
    xmSetVolume(10);
    ASSERT_NE(play(songImage(2, 64)), 0);
    EXPECT_EQ(xm::player.masterVolume.load(), 1036u);
    xmPlay(nullptr, 0, 0);
    EXPECT_EQ(xm::player.masterVolume.load(), 1036u);
    xm::player.masterVolume = 0;
    ASSERT_NE(play(songImage(2, 64)), 0);
    EXPECT_EQ(xm::player.masterVolume.load(), 32768u);
}

TEST_F(Player, PositionFollowsTheBlocksAsTheyAreHeard) {
    ASSERT_NE(play(songImage(4, 64)), 0);
    EXPECT_STREQ(xmGetTitle(), "test song");
    const std::uint32_t first = xmGetPosition();
    // 1024 frames of 48-frame ticks at one row a tick: block 0 ends in row 21.
    EXPECT_EQ(first, 21u);
    playBlocks(1);
    EXPECT_EQ(xm::heardBlock(), 1);
    EXPECT_EQ(xmGetPosition(), 42u);
    EXPECT_GT(xmGetTime(), 0u);
}

TEST_F(Player, SetOrderAtOrBeyondTheSongLengthGoesToPositionZero) {
    ASSERT_NE(play(songImage(8, 64)), 0);
    xmSetOrder(5);
    // The ring is primed 16 blocks ahead: the request shows once the block rendered after it is heard.
    playBlocks(1);
    playBlocks(16);
    EXPECT_EQ(xmGetPosition() >> 16, 5u);
    xmSetOrder(8);
    playBlocks(1);
    playBlocks(16);
    EXPECT_EQ(xmGetPosition() >> 16, 0u) << "where playing on would have reached position 6 or 7";
}

TEST_F(Player, StartPausedRendersSilenceAndKeepsTimeAndPositionAtZero) {
    ASSERT_NE(play(songImage(2, 64), XM_START_PAUSED), 0);
    for (std::int16_t sample : xm::output.outputRing) ASSERT_EQ(sample, 0);
    playBlocks(3);
    EXPECT_EQ(xmGetTime(), 0u);
    EXPECT_EQ(xmGetPosition(), 0u);
    EXPECT_EQ(xm::heardBlock(), 0) << "paused, the heard block stands still";
    xmResume();
    playBlocks(1);
    EXPECT_EQ(xm::heardBlock(), 1);
    EXPECT_GT(xmGetTime(), 0u);
}

TEST_F(Player, PausedBlocksAreSilentAndKeepTheirOldPositions) {
    ASSERT_NE(play(songImage(4, 64)), 0);
    const std::uint32_t positionOfBlock0 = xm::output.blockInfo[0].position.load();
    xmPause();
    playBlocks(1);  // re-renders block 0 while paused
    EXPECT_EQ(xm::output.blockInfo[0].levels.load(), 0u);
    EXPECT_EQ(xm::output.blockInfo[0].position.load(), positionOfBlock0);
    const std::uint32_t time = xmGetTime();
    playBlocks(2);
    EXPECT_EQ(xmGetTime(), time);
}

namespace {
bool ringSilentExcept(std::uint32_t block) {
    for (std::uint32_t i = 0; i < xm::ringBlocks * xm::blockFrames * 2; ++i)
        if (i / (xm::blockFrames * 2) != block && xm::output.outputRing[i] != 0) return false;
    return true;
}
}  // namespace

TEST_F(Player, MuteSilencesWhatIsRenderedAheadAndTheSongPlaysOn) {
    ASSERT_NE(play(songImage(4, 64)), 0);
    ASSERT_FALSE(ringSilentExcept(0)) << "the song must sound for the test to mean anything";
    xmSetMute(1);
    EXPECT_EQ(xmGetMute(), 1u);
    // Without the device moving on: the blocks not yet heard fall silent at the next poll.
    EXPECT_TRUE(waitFor([] { return ringSilentExcept(0); }));
    playBlocks(1);
    EXPECT_EQ(xmGetPosition(), 42u) << "the position moves on as unmuted";
    EXPECT_EQ(xmGetLevels(), 0u);
    const std::uint32_t time = xmGetTime();
    playBlocks(2);
    EXPECT_GT(xmGetTime(), time);
    EXPECT_TRUE(ringSilentExcept(99));

    xmSetMute(0);
    playBlocks(16);
    EXPECT_FALSE(ringSilentExcept(99)) << "unmuted, each block sounds again once rendered anew";

    // Kept across songs, as the volume is: a song started muted is silent from its first block.
    xmSetMute(7);
    EXPECT_EQ(xmGetMute(), 1u);
    // The next song opens a device of its own, which starts at nothing played; left at the old
    // count, the feed would take blocks as heard at once, as fast as it gets to run.
    ManualDevice::played = 0;
    ASSERT_NE(play(songImage(4, 64)), 0);
    EXPECT_TRUE(ringSilentExcept(99));
    EXPECT_EQ(xmGetPosition(), 21u);
    xmSetMute(0);
}

TEST_F(Player, ASecondSongReplacesTheFirstAndAFailingOneLeavesThePlayerIdle) {
    ASSERT_NE(play(songImage(2, 64, "first")), 0);
    ASSERT_NE(play(songImage(2, 64, "second")), 0);
    EXPECT_STREQ(xmGetTitle(), "second");
    EXPECT_EQ(ManualDevice::open.load(), 1);

    std::vector<std::uint8_t> broken = songImage(2, 64);
    broken[64] = 0;  // song length 0
    broken[65] = 0;
    EXPECT_EQ(play(broken), 0);
    EXPECT_EQ(ManualDevice::open.load(), 0);
    EXPECT_EQ(xmGetPosition(), 0u);
    EXPECT_STREQ(xmGetTitle(), "");
}

TEST_F(Player, FailuresReleaseEverything) {
    const char* missing = "/nonexistent/song.xm";
    EXPECT_EQ(xmPlay(missing, 0, XM_SOURCE_FILE), 0);
    EXPECT_EQ(xmPlay(reinterpret_cast<const void*>(std::uintptr_t(77)), 0, 0), 0) << "no such resource";
    ManualDevice::refuse = true;
    EXPECT_EQ(play(songImage(2, 64)), 0) << "a device that does not start";
    EXPECT_EQ(ManualDevice::open.load(), 0);
}

TEST_F(Player, SongEndingWhilePrimingWithStopAtEndFails) {
    // 2 positions of 8 one-tick rows: 16 ticks, 768 frames, inside the first block.
    EXPECT_EQ(play(songImage(2, 8), XM_STOP_AT_END), 0);
    EXPECT_EQ(ManualDevice::open.load(), 0);
    // Without the flag the same song loops.
    EXPECT_NE(play(songImage(2, 8)), 0);
}

namespace {

// The song as an offline renderer gets it: every frame up to its end.
std::vector<std::int16_t> renderedSong(const std::vector<std::uint8_t>& image) {
    xm::selectSource(image.data(), static_cast<std::uint32_t>(image.size()), XM_SOURCE_MEMORY);
    EXPECT_TRUE(xm::createSongHeap() && xm::loadModule());
    xm::closeSource();
    xm::player.stopAtEnd = 1;
    xm::player.paused = 0;
    xm::player.masterVolume = 32768;  // and so for the song played after
    xm::output.writeBlock = 0;
    std::vector<std::int16_t> samples;
    for (int frames = xm::blockFrames; frames == xm::blockFrames;) {
        const std::int16_t* block = xm::output.outputRing + xm::output.writeBlock * xm::blockFrames * 2;
        frames = xm::renderBlock();
        samples.insert(samples.end(), block, block + 2 * frames);
    }
    xm::destroySongHeap();
    xm::clearBlockRecords();
    xm::output.writeBlock = 0;
    xm::player.stopAtEnd = 0;
    return samples;
}

}  // namespace

TEST_F(Player, SongEndingWithStopAtEndIsHeardToItsLastFrameThenTearsDownOnTheFeedThread) {
    // 8 positions of 60 rows: 480 rows of 48 frames, 22 blocks and a half. Rendering reaches the
    // end when the device is 7 blocks in; the listener hears it 16 blocks later.
    const std::vector<std::uint8_t> image = songImage(8, 60);
    const std::vector<std::int16_t> song = renderedSong(image);
    ASSERT_EQ(song.size(), 2u * 480 * 48);
    ASSERT_NE(play(image, XM_STOP_AT_END), 0);

    // The device plays block by block; what it takes is what the listener hears.
    std::vector<std::int16_t> heard;
    int blocks = 0;
    std::uint32_t lastPosition = 0;
    for (; xm::playerActive() && blocks < 40; ++blocks) {
        const std::int16_t* block = xm::output.outputRing + ((ManualDevice::played.load() >> 12) & 15) * 1024 * 2;
        heard.insert(heard.end(), block, block + 2 * 1024);
        lastPosition = xmGetPosition();
        ManualDevice::played += 4096u;
        const std::uint32_t next = (ManualDevice::played.load() >> 12) & 15;
        ASSERT_TRUE(waitFor([&] { return xm::output.writeBlock == next || !xm::playerActive(); }));
    }
    EXPECT_EQ(blocks, 23) << "the player ends once the block with the song's last frame is played";
    EXPECT_EQ(lastPosition, 7u << 16 | 59) << "the position stays at the last row";
    ASSERT_TRUE(waitFor([] { return ManualDevice::open.load() == 0; }));
    ASSERT_GE(heard.size(), song.size());
    for (std::size_t i = 0; i < song.size(); ++i) ASSERT_EQ(heard[i], song[i]) << "frame " << i / 2;
    for (std::size_t i = song.size(); i < heard.size(); ++i) ASSERT_EQ(heard[i], 0) << "frame " << i / 2;

    EXPECT_STREQ(xmGetTitle(), "");
    EXPECT_EQ(xmGetPosition(), 0u);
    // A stop after the song tore itself down finds the player idle.
    xmPlay(nullptr, 0, 0);
    EXPECT_EQ(ManualDevice::open.load(), 0);
}

TEST_F(Player, TitleReadsEmptyAfterAStop) {
    ASSERT_NE(play(songImage(2, 64, "named")), 0);
    EXPECT_STREQ(xmGetTitle(), "named");
    xmPlay(nullptr, 0, 0);
    EXPECT_STREQ(xmGetTitle(), "");
}
