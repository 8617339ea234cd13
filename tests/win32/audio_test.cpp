// Wave-out on the wave mapper and the silent stand-in, timed against the performance counter.
// A run with ZARVIK_EXPECT_AUDIO set has a sound server (a PulseAudio null sink) and fails when
// no device opens; without it a missing device skips the wave-out case.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/AudioDevice.h"
#include "platform/Clock.h"

namespace {

constexpr double bytesPerSecond = 192000.0;

double secondsSince(std::int64_t start) {
    return double(platform::counterValue() - start) / double(platform::counterFrequency());
}

// Bytes the device reports over `seconds` of counter time, as a share of real time.
double playRate(platform::AudioDevice* device, double seconds) {
    const std::uint32_t before = device->playedBytes();
    const std::int64_t start = platform::counterValue();
    while (secondsSince(start) < seconds) platform::sleepMs(5);
    const std::uint32_t after = device->playedBytes();
    return (after - before) / bytesPerSecond / secondsSince(start);
}

TEST(WaveOut, LoopingRingPlaysAtRealTimeAndCountsPastItsEnd) {
    platform::AudioDevice* device = platform::openAudioDevice();
    if (device == nullptr) {
        if (std::getenv("ZARVIK_EXPECT_AUDIO") != nullptr) FAIL() << "wave-out did not open";
        GTEST_SKIP() << "no wave-out device here";
    }
    static short ring[32768];  // 65536 bytes, 16384 frames
    for (int i = 0; i < 32768; ++i) ring[i] = static_cast<short>((i / 2) % 64 < 32 ? 8000 : -8000);
    ASSERT_TRUE(device->startLoop(ring, sizeof ring));
    // The sound server settles within about two seconds (longer when the machine is busy as Wine
    // starts its audio); then the position keeps real time. A few windows are measured and the
    // settled one counts.
    const std::int64_t start = platform::counterValue();
    while (secondsSince(start) < 2.0) platform::sleepMs(5);
    double rate = 0;
    for (int window = 0; window < 4 && std::abs(rate - 1.0) > 0.05; ++window) rate = playRate(device, 1.5);
    EXPECT_NEAR(rate, 1.0, 0.05);
    EXPECT_GT(device->playedBytes(), 3u * sizeof ring);  // byte position, not ring offset
    EXPECT_EQ(device->playedBytes() % 4, 0u);
    device->reset();
    platform::closeAudioDevice(device);
}

TEST(WaveOut, RefusesWhatIsNoWholeFrames) {
    platform::AudioDevice* device = platform::openAudioDevice();
    if (device == nullptr) {
        if (std::getenv("ZARVIK_EXPECT_AUDIO") != nullptr) FAIL() << "wave-out did not open";
        GTEST_SKIP() << "no wave-out device here";
    }
    static unsigned char ring[4096];
    EXPECT_FALSE(device->startLoop(ring, 4094));
    EXPECT_FALSE(device->startLoop(nullptr, 4096));
    platform::closeAudioDevice(device);
}

TEST(SilentAudio, KeepsRealTimeFromTheCounterAndStopsOnReset) {
    static unsigned char ring[65536];
    platform::AudioDevice* device = platform::openSilentAudioDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->playedBytes(), 0u);
    ASSERT_TRUE(device->startLoop(ring, sizeof ring));
    EXPECT_NEAR(playRate(device, 0.5), 1.0, 0.02);
    EXPECT_EQ(device->playedBytes() % 4, 0u);
    device->reset();
    EXPECT_EQ(device->playedBytes(), 0u);
    platform::closeAudioDevice(device);
}

}  // namespace
