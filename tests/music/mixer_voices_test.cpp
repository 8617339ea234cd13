// mixVoices against voices and samples built in memory: loops, the stop at the sample end, the
// volume ramp, and reads that stay inside the sample whatever the voice holds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "mixer_samples.h"
#include "music/MixerWide.h"

namespace {

using xmtest::OwnedSample;
using xmtest::stepOf;

class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        xm::song = xm::Song{};
        xm::song.channelCount = 1;
        xm::song.voices = voices;
        std::memset(voices, 0, sizeof voices);
        clear();
    }
    void TearDown() override { xm::song = xm::Song{}; }
    static void clear() { std::memset(xm::mixer.buffer, 0, sizeof xm::mixer.buffer); }

    // Mixes `frames` output frames in runs of the given lengths (cycled), block by block, and
    // returns the left channel.
    std::vector<std::int32_t> mixLeft(int frames, const std::vector<int>& runs) {
        std::vector<std::int32_t> left;
        std::size_t r = 0;
        while (int(left.size()) < frames) {
            clear();
            const int blockLength = std::min(xm::blockFrames, frames - int(left.size()));
            int done = 0;
            while (done < blockLength) {
                const int n = std::min(runs[r++ % runs.size()], blockLength - done);
                xm::mixVoices(done, n);
                done += n;
            }
            for (int i = 0; i < blockLength; ++i) left.push_back(xm::mixer.buffer[2 * i]);
        }
        return left;
    }

    xm::Voice voices[2];
};

std::vector<std::int16_t> ramp(int n, int scale) {
    std::vector<std::int16_t> v(n);
    for (int i = 0; i < n; ++i) v[i] = std::int16_t((i * scale) % 30000 - 15000);
    return v;
}

TEST_F(MixerTest, UnloopedSampleStopsAtItsLengthAfterReadingTheZeroGuard) {
    OwnedSample s({1000, 2000, 3000, 4000}, xm::LoopNone, 0, 0);
    voices[0] = xmtest::steadyVoice(s.get(), stepOf(0.5), 64, 64);
    const auto left = mixLeft(12, {1024});
    // At volume 64 an interpolated value v lands as v x 4096.
    const std::vector<std::int32_t> expected = {1000, 1500, 2000, 2500, 3000, 3500, 4000, 2000, 0, 0, 0, 0};
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(left[i], expected[i] * 4096) << "frame " << i;
    EXPECT_EQ(voices[0].sample, nullptr);
    EXPECT_EQ(voices[0].position, 0u);
    EXPECT_EQ(voices[0].positionFraction, 0u);
}

TEST_F(MixerTest, StepOfOneOnAHundredFrameLoopWrapsEveryHundredFramesWithoutDrift) {
    std::vector<std::int16_t> values(100);
    for (int i = 0; i < 100; ++i) values[i] = std::int16_t(i * 10 + 1);
    OwnedSample s(values, xm::LoopForward, 0, 100);
    voices[0] = xmtest::steadyVoice(s.get(), stepOf(1.0), 64, 0);
    const auto left = mixLeft(5000, {37, 100, 1, 250});
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(left[i], (i % 100 * 10 + 1) * 4096) << "frame " << i;
    EXPECT_EQ(voices[0].position, 0u);
    EXPECT_EQ(voices[0].positionFraction, 0u);
}

TEST_F(MixerTest, PingPongMirrorsTheWholePositionAboutTheLoopEnds) {
    std::vector<std::int16_t> values = {100, 200, 300, 400, 500, 600, 700, 800};
    OwnedSample s(values, xm::LoopPingPong, 2, 4);  // loop 2..6
    voices[0] = xmtest::steadyVoice(s.get(), stepOf(1.5), 64, 0);
    const auto left = mixLeft(13, {1024});
    // Positions 0, 1.5, 3, 4.5, then 6 mirrors to 6 going back, 4.5, 3, 1.5 mirrors to 2.5 going
    // forward, 4, 5.5, 7 mirrors to 5, 3.5, 2 turns at the loop start. Position 6 reads the guard,
    // a copy of frame 5.
    const double positions[] = {0, 1.5, 3, 4.5, 6, 4.5, 3, 2.5, 4, 5.5, 5, 3.5, 2};
    for (int i = 0; i < 13; ++i) {
        const auto dataAt = [&](int j) { return double(values[j < 6 ? j : 5]); };
        const double p = positions[i];
        const int whole = int(p);
        const double a = dataAt(whole);
        const double b = dataAt(whole + 1);
        EXPECT_EQ(left[i], std::int32_t((a + (b - a) * (p - whole)) * 4096)) << "frame " << i;
    }
    EXPECT_EQ(voices[0].direction, 0);
}

struct LoopCase {
    const char* name;
    std::uint8_t loopType;
    std::uint32_t length, loopStart, loopLength;
    double step;
};

class MixerModelTest : public MixerTest, public ::testing::WithParamInterface<LoopCase> {};

// The boundary arithmetic must give exactly what stepping frame by frame gives, over many loop
// passes and with run lengths that fall anywhere; on every mixing path.
TEST_P(MixerModelTest, MatchesFrameByFrameStepping) {
    const LoopCase c = GetParam();
    OwnedSample s(ramp(int(c.length), 997), c.loopType, c.loopStart, c.loopLength);
    const std::uint64_t step = stepOf(c.step) & ~std::uint64_t(31);
    for (xm::MixPath path : xmtest::mixPaths()) {
        xm::capMixPath(path);
        voices[0] = xmtest::steadyVoice(s.get(), step, 50, 0);
        const auto left = mixLeft(6000, {1, 17, 300, 64, 1024, 5});
        xm::capMixPath(xm::MixPath::avx2);
        xmtest::ModelVoice model{s.get(), 0, std::int64_t(step)};
        for (int i = 0; i < 6000; ++i) {
            std::int64_t x = 0;
            const std::int32_t expected = model.next(x) ? xmtest::contribution(x, 50 * 128) : 0;
            ASSERT_EQ(left[i], expected) << c.name << " on " << xm::mixPathName(path) << " frame " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Loops, MixerModelTest,
                         ::testing::Values(LoopCase{"forward", xm::LoopForward, 1000, 300, 450, 1.37},
                                           LoopCase{"forwardWhole", xm::LoopForward, 64, 0, 64, 0.71},
                                           LoopCase{"forwardOneFrame", xm::LoopForward, 10, 9, 1, 0.25},
                                           LoopCase{"forwardFast", xm::LoopForward, 500, 100, 7, 9.83},
                                           LoopCase{"pingPong", xm::LoopPingPong, 1000, 300, 450, 1.37},
                                           LoopCase{"pingPongShort", xm::LoopPingPong, 40, 10, 3, 2.9},
                                           LoopCase{"pingPongFromZero", xm::LoopPingPong, 50, 0, 50, 0.93},
                                           LoopCase{"pingPongSlow", xm::LoopPingPong, 20, 5, 10, 0.013},
                                           LoopCase{"none", xm::LoopNone, 4000, 0, 0, 0.77}),
                         [](const auto& info) { return std::string(info.param.name); });

// Volumes of any value the ramps can leave behind, steady or ramping (through zero as well), on
// both sides at once, over values from full scale down to full scale up: each frame exactly as
// the one-frame rounding gives it.
TEST_F(MixerTest, VolumesOfEveryKindRoundExactlyOnBothPaths) {
    std::vector<std::int16_t> values(997);
    std::uint32_t seed = 99;
    for (auto& v : values) {
        seed = seed * 1664525u + 1013904223u;
        v = std::int16_t(seed >> 16);
    }
    values[10] = -32768;
    values[11] = 32767;
    values[12] = -32768;
    OwnedSample s(values, xm::LoopPingPong, 3, 990);
    // The volume of frame i from (current, target): 128-frame ramps of (target x 128 - current) >> 7.
    const auto volumeAt = [](int current, int target, int i) {
        for (;;) {
            const int step = (target * 128 - current) >> 7;
            if (step == 0) return current;
            if (i < 128) return current + i * step;
            current += 128 * step;
            i -= 128;
        }
    };
    // (current, target) for the left and the right side.
    // clang-format off
    const std::pair<int, int> volumes[][2] = {
        {{6350, 50}, {6400, 50}}, {{16255, 127}, {1, 1}},    {{-100, 0}, {127, 1}},      {{16256, 127}, {16256, 127}},
        {{0, 0}, {8191, 64}},     {{-127, 0}, {-1, 0}},      {{100, 0}, {-100, 1}},      {{16256, 0}, {0, 127}},
        {{5000, 127}, {77, 3}},   {{-127, 127}, {16256, 1}}};
    // clang-format on
    for (const auto& pair : volumes) {
        for (double step : {0.37, 1.0, 3.91}) {
            for (xm::MixPath path : xmtest::mixPaths()) {
                xm::capMixPath(path);
                voices[0] =
                    xmtest::steadyVoice(s.get(), stepOf(step) & ~std::uint64_t(31), pair[0].second, pair[1].second);
                voices[0].currentLeft = pair[0].first;
                voices[0].currentRight = pair[1].first;
                clear();
                for (int done = 0; done < 1000; done += 125) xm::mixVoices(done, 125);
                xm::capMixPath(xm::MixPath::avx2);
                xmtest::ModelVoice model{s.get(), 0, std::int64_t(stepOf(step) & ~std::uint64_t(31))};
                for (int i = 0; i < 1000; ++i) {
                    std::int64_t x = 0;
                    ASSERT_TRUE(model.next(x));
                    const int left = volumeAt(pair[0].first, pair[0].second, i);
                    const int right = volumeAt(pair[1].first, pair[1].second, i);
                    ASSERT_EQ(xm::mixer.buffer[2 * i], xmtest::contribution(x, left))
                        << pair[0].first << " to " << pair[0].second << " step " << step << " on "
                        << xm::mixPathName(path) << " frame " << i;
                    ASSERT_EQ(xm::mixer.buffer[2 * i + 1], xmtest::contribution(x, right))
                        << pair[1].first << " to " << pair[1].second << " step " << step << " on "
                        << xm::mixPathName(path) << " frame " << i;
                }
            }
        }
    }
}

TEST_F(MixerTest, RampMovesTheVolumeLinearlyOverHundredTwentyEightFrames) {
    OwnedSample s(std::vector<std::int16_t>(64, 1000), xm::LoopForward, 0, 64);
    for (xm::MixPath path : xmtest::mixPaths()) {
        xm::capMixPath(path);
        voices[0] = xmtest::steadyVoice(s.get(), stepOf(1.0), 0, 0);
        voices[0].leftTarget = 64;  // from 0 to 64: 64 per frame
        const auto left = mixLeft(300, {50, 1024});
        xm::capMixPath(xm::MixPath::avx2);
        for (int i = 0; i < 300; ++i) {
            const int volume = i < 128 ? 64 * i : 8192;
            ASSERT_EQ(left[i], xmtest::contribution(64000, volume)) << "frame " << i << " on " << xm::mixPathName(path);
        }
        EXPECT_EQ(voices[0].rampFramesLeft, 0);
        EXPECT_EQ(voices[0].currentLeft, 8192);
        EXPECT_EQ(voices[0].leftRampStep, 0);
    }
}

TEST_F(MixerTest, NewTargetsRestartTheRampFromWhereTheVolumeStands) {
    OwnedSample s(std::vector<std::int16_t>(64, 1000), xm::LoopForward, 0, 64);
    voices[0] = xmtest::steadyVoice(s.get(), stepOf(1.0), 0, 0);
    voices[0].leftTarget = 64;
    mixLeft(32, {1024});
    EXPECT_EQ(voices[0].currentLeft, 32 * 64);
    voices[0].leftTarget = 0;  // back down: (0 - 2048) >> 7 = -16 per frame, 128 frames again
    const auto left = mixLeft(200, {1024});
    for (int i = 0; i < 200; ++i) {
        const int volume = i < 128 ? 2048 - 16 * i : 0;
        ASSERT_EQ(left[i], xmtest::contribution(64000, volume)) << "frame " << i;
    }
}

TEST_F(MixerTest, SidesFollowTheirOwnVolumes) {
    OwnedSample s(std::vector<std::int16_t>(64, -1000), xm::LoopForward, 0, 64);
    voices[0] = xmtest::steadyVoice(s.get(), stepOf(1.0), 127, 3);
    xm::mixVoices(10, 5);
    for (int i = 0; i < xm::blockFrames; ++i) {
        const bool inRun = i >= 10 && i < 15;
        EXPECT_EQ(xm::mixer.buffer[2 * i], inRun ? xmtest::contribution(-64000, 127 * 128) : 0) << i;
        EXPECT_EQ(xm::mixer.buffer[2 * i + 1], inRun ? xmtest::contribution(-64000, 3 * 128) : 0) << i;
    }
}

TEST_F(MixerTest, BothVoicesOfEveryChannelAddUp) {
    OwnedSample s(std::vector<std::int16_t>(64, 1000), xm::LoopForward, 0, 64);
    xm::Voice many[6];
    for (auto& v : many) v = xmtest::steadyVoice(s.get(), stepOf(1.0), 10, 20);
    many[3].sample = nullptr;
    xm::song.channelCount = 3;
    xm::song.voices = many;
    xm::mixVoices(0, 8);
    EXPECT_EQ(xm::mixer.buffer[0], 5 * xmtest::contribution(64000, 10 * 128));
    EXPECT_EQ(xm::mixer.buffer[1], 5 * xmtest::contribution(64000, 20 * 128));
}

TEST_F(MixerTest, StepTooSmallForTheDivisionBecomesFortyHertz) {
    OwnedSample s(ramp(100, 7), xm::LoopForward, 0, 100);
    voices[0] = xmtest::steadyVoice(s.get(), 31, 64, 64);
    xm::mixVoices(0, 100);
    EXPECT_EQ(voices[0].stepWhole, 0u);
    EXPECT_EQ(voices[0].stepFraction, 3579136u);
    EXPECT_EQ(voices[0].positionFraction, 100u * 3579136u);
}

// Voice states that the player never makes must still keep every read inside the sample (the
// sample allocations are exact, so ASan reports any stray read) and leave the voice consistent.
TEST_F(MixerTest, OddVoiceStatesNeverReadOutsideTheSample) {
    OwnedSample none(ramp(50, 11), xm::LoopNone, 0, 0);
    OwnedSample forward(ramp(50, 11), xm::LoopForward, 10, 40);
    OwnedSample pingPong(ramp(50, 11), xm::LoopPingPong, 0, 20);
    OwnedSample single(ramp(1, 11), xm::LoopPingPong, 0, 1);
    OwnedSample empty({}, xm::LoopNone, 0, 0);
    const xm::Sample* samples[] = {none.get(), forward.get(), pingPong.get(), single.get(), empty.get()};
    // clang-format off
    const std::uint64_t steps[] = {0, 1, 31, 32, stepOf(0.001), stepOf(1.0) - 1, stepOf(31.999),
                                   stepOf(32.0), stepOf(1000.0), ~std::uint64_t(0)};
    // clang-format on
    const std::uint32_t positions[] = {0, 1, 19, 20, 49, 50, 51, 1000, 0x7FFFFFFF, 0xFFFFFFFF};
    const std::uint32_t fractions[] = {0, 1, 0x80000000, 0xFFFFFFFF};
    for (const xm::Sample* sample : samples) {
        for (std::uint64_t step : steps) {
            for (std::uint32_t position : positions) {
                for (std::uint32_t fraction : fractions) {
                    for (std::uint8_t direction : {0, 1}) {
                        voices[0] = xmtest::steadyVoice(sample, step, 127, 127);
                        voices[0].position = position;
                        voices[0].positionFraction = fraction;
                        voices[0].direction = direction;
                        voices[0].leftTarget = 0;  // a ramp runs as well
                        clear();
                        xm::mixVoices(0, 700);
                        xm::mixVoices(700, 324);
                        for (int i = 0; i < 2 * xm::blockFrames; ++i) {
                            // one voice at volume 127 adds at most 32768 x 64 x 127 / 2 per frame
                            ASSERT_LE(std::abs(xm::mixer.buffer[i]), 32768 * 64 * 127 / 2);
                        }
                        // A voice either stopped, stayed in its sample, or was left where it
                        // stood beyond the sample's end.
                        const xm::Voice& v = voices[0];
                        if (v.sample && v.position > sample->length) {
                            ASSERT_EQ(v.position, position);
                            ASSERT_EQ(v.positionFraction, fraction);
                        }
                    }
                }
            }
        }
    }
}

}  // namespace

namespace {

// A faded-out voice is not mixed, only moved, a whole run at a time; it must still travel exactly
// as a heard one does, over loops crossed many times per run and from starts beyond the loop.
TEST_F(MixerTest, SilentVoiceTravelsExactlyAsAHeardOne) {
    struct Travel {
        std::uint8_t loopType;
        std::uint32_t length, loopStart, loopLength, start;
        double step;
    };
    // clang-format off
    const Travel cases[] = {{xm::LoopPingPong, 300, 40, 170, 0, 2.37}, {xm::LoopPingPong, 40, 10, 3, 0, 9.7},
                            {xm::LoopPingPong, 50, 0, 50, 49, 31.5}, {xm::LoopPingPong, 300, 40, 170, 250, 0.61},
                            {xm::LoopForward, 300, 40, 170, 0, 2.37},  {xm::LoopForward, 500, 100, 7, 0, 9.83},
                            {xm::LoopForward, 300, 20, 30, 200, 1.1},  {xm::LoopForward, 10, 9, 1, 0, 0.25},
                            {xm::LoopNone, 4000, 0, 0, 0, 1.77},      {xm::LoopNone, 1027, 0, 0, 0, 1.0},
                            {xm::LoopForward, 100, 0, 100, 0, 1.0}};
    // clang-format on
    for (const Travel& c : cases) {
        OwnedSample s(ramp(int(c.length), 13), c.loopType, c.loopStart, c.loopLength);
        voices[0] = xmtest::steadyVoice(s.get(), stepOf(c.step) & ~std::uint64_t(31), 0, 0);
        voices[1] = xmtest::steadyVoice(s.get(), stepOf(c.step) & ~std::uint64_t(31), 1, 0);
        voices[0].position = voices[1].position = c.start;
        // Checked after every run: a run that ends right on the boundary crosses it.
        const int runs[] = {3, 1021, 3, 97, 924, 77, 500, 447};
        for (int run : runs) {
            clear();
            xm::mixVoices(0, run);
            ASSERT_EQ(voices[0].sample, voices[1].sample) << int(c.loopType) << " " << c.step << " run " << run;
            ASSERT_EQ(voices[0].position, voices[1].position) << int(c.loopType) << " " << c.step << " run " << run;
            ASSERT_EQ(voices[0].positionFraction, voices[1].positionFraction) << int(c.loopType) << " " << c.step;
            ASSERT_EQ(voices[0].direction, voices[1].direction) << int(c.loopType) << " " << c.step;
        }
    }
}

}  // namespace

namespace {

// The mixing half of a note change: the voice left behind ramps from its volume to silence
// while the new one ramps up, both over the same 128 frames; then only the new one sounds.
TEST_F(MixerTest, CrossFadeSoundsBothVoicesForHundredTwentyEightFrames) {
    OwnedSample oldSound(std::vector<std::int16_t>(64, 1000), xm::LoopForward, 0, 64);
    OwnedSample newSound(std::vector<std::int16_t>(64, -500), xm::LoopForward, 0, 64);
    voices[0] = xmtest::steadyVoice(oldSound.get(), stepOf(1.0), 127, 127);
    voices[0].leftTarget = voices[0].rightTarget = 0;
    voices[1] = xmtest::steadyVoice(newSound.get(), stepOf(1.0), 0, 0);
    voices[1].leftTarget = voices[1].rightTarget = 100;
    const auto left = mixLeft(400, {1024});
    for (int i = 0; i < 400; ++i) {
        const int fading = i < 128 ? 127 * 128 - 127 * i : 0;
        const int rising = i < 128 ? 100 * i : 100 * 128;
        ASSERT_EQ(left[i], xmtest::contribution(64000, fading) + xmtest::contribution(-32000, rising)) << i;
    }
    EXPECT_EQ(voices[0].currentLeft, 0);
    EXPECT_NE(voices[0].sample, nullptr);  // it plays on, silently, until it ends or is reused
}

}  // namespace

namespace {

// A short forward loop's unrolled copies change nothing heard: the same frames and the same
// position after every stretch, with the copies and without, through volume ramps, steps longer
// than the loop, runs that end anywhere and a position off the step's grid.
TEST_F(MixerTest, AShortLoopsUnrolledCopiesMixAsTheLoopItself) {
    struct Case {
        std::uint32_t loopStart, loopLength;
        double step;
        std::uint32_t oddFraction;
    };
    // clang-format off
    const Case cases[] = {{100, 37, 0.37, 0}, {100, 37, 1.0, 0}, {0, 1, 0.5, 0}, {250, 50, 3.91, 0},
                          {10, 7, 20.3, 0},   {100, 37, 1.0, 5}, {299, 1, 2.0, 0}};
    // clang-format on
    for (const Case& c : cases) {
        OwnedSample s(ramp(300, 997), xm::LoopForward, c.loopStart, c.loopLength);
        const std::uint32_t frames = (xm::unrolledMinimum + c.loopLength - 1) / c.loopLength * c.loopLength;
        std::vector<std::int16_t> copies(frames + 1);  // exactly what the mixer may read
        for (std::uint32_t i = 0; i <= frames; ++i) copies[i] = s.get()->data()[c.loopStart + i % c.loopLength];
        for (xm::MixPath path : xmtest::mixPaths()) {
            std::vector<std::int32_t> heard[2];
            std::vector<std::uint64_t> positions[2];
            for (int unrolled : {0, 1}) {
                xm::capMixPath(path);
                s.get()->unrolled = unrolled ? copies.data() : nullptr;
                s.get()->unrolledFrames = unrolled ? frames : 0;
                voices[0] = xmtest::steadyVoice(s.get(), stepOf(c.step) & ~std::uint64_t(31), 0, 0);
                voices[0].positionFraction = c.oddFraction;
                for (int target : {64, 40, 40, 0, 0, 17}) {
                    voices[0].leftTarget = target;
                    const auto left = mixLeft(1500, {1, 17, 300, 64, 1024, 5});
                    heard[unrolled].insert(heard[unrolled].end(), left.begin(), left.end());
                    positions[unrolled].push_back(std::uint64_t(voices[0].position) << 32 | voices[0].positionFraction);
                }
                xm::capMixPath(xm::MixPath::avx2);
            }
            s.get()->unrolled = nullptr;
            EXPECT_EQ(positions[1], positions[0])
                << c.loopStart << "+" << c.loopLength << " step " << c.step << " on " << xm::mixPathName(path);
            ASSERT_EQ(heard[1], heard[0])
                << c.loopStart << "+" << c.loopLength << " step " << c.step << " on " << xm::mixPathName(path);
        }
    }
}

}  // namespace
