// Many loud voices on one side: the mix holds at full scale instead of wrapping round to the
// other sign, on every mixing path alike.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mixer_samples.h"
#include "music/MixerWide.h"

namespace {

using xmtest::OwnedSample;

constexpr int maxVoices = 32;

struct Loud {
    int voices;
    int panning;
};

class MixerSaturationTest : public ::testing::TestWithParam<Loud> {
protected:
    void TearDown() override {
        xm::capMixPath(xm::MixPath::avx2);
        xm::song = xm::Song{};
    }

    // Mixes two blocks of `count` voices (the first `negative` of them on an inverted copy of the
    // sample) in uneven runs, converts them at full master volume and returns the 16-bit frames.
    std::vector<std::int16_t> render(const xm::Sample* up, const xm::Sample* down, int count, int negative, int panning,
                                     xm::MixPath path) {
        xm::capMixPath(path);
        std::memset(voices, 0, sizeof voices);
        for (int i = 0; i < count; ++i) {
            // Full volume as the player sets it: 127, split by the panning.
            const int right = 127 * panning / 255;
            const int left = 127 * (255 - panning) / 255;
            voices[i] = xmtest::steadyVoice(i < negative ? down : up, xmtest::stepOf(1.0), left, right);
        }
        xm::song = xm::Song{};
        xm::song.channelCount = std::uint32_t(maxVoices / 2);
        xm::song.voices = voices;
        std::vector<std::int16_t> out;
        const int runs[] = {1, 300, 7, 716, 1024};
        std::size_t r = 0;
        for (int block = 0; block < 2; ++block) {
            std::memset(xm::mixer.buffer, 0, sizeof xm::mixer.buffer);
            for (int done = 0; done < xm::blockFrames; ++r) {
                const int n = std::min(runs[r % std::size(runs)], xm::blockFrames - done);
                xm::mixVoices(done, n);
                done += n;
            }
            std::int16_t samples[2 * xm::blockFrames];
            std::uint32_t sums[2] = {0, 0};
            xm::convertBlock(xm::mixer.buffer, samples, 32768, sums);
            out.insert(out.end(), samples, samples + 2 * xm::blockFrames);
        }
        return out;
    }

    xm::Voice voices[maxVoices];
};

// The 16-bit value of `count` voices each adding `x` at side volume `target`: the exact sum
// rounded to the nearest output step, held at ±32767.
std::int16_t expectedSide(int count, std::int64_t x, int target) {
    const std::int64_t sum = count * std::int64_t(xmtest::contribution(x, target * 128));
    const std::int64_t magnitude = std::min<std::int64_t>(((sum < 0 ? -sum : sum) + 8160) / 16320, 32767);
    return std::int16_t(sum < 0 ? -magnitude : magnitude);
}

TEST_P(MixerSaturationTest, FullScaleVoicesSaturateOnTheLoadedSideAndAreExactElsewhere) {
    const Loud c = GetParam();
    OwnedSample high(std::vector<std::int16_t>(64, 32767), xm::LoopForward, 0, 64);
    OwnedSample low(std::vector<std::int16_t>(64, -32768), xm::LoopForward, 0, 64);
    const int rightTarget = 127 * c.panning / 255;
    const int leftTarget = 127 * (255 - c.panning) / 255;
    for (xm::MixPath path : xmtest::mixPaths()) {
        for (bool positive : {true, false}) {
            const std::int64_t x = positive ? 32767 * 64 : -32768 * 64;
            const auto out = render(high.get(), low.get(), c.voices, positive ? 0 : c.voices, c.panning, path);
            const std::int16_t left = expectedSide(c.voices, x, leftTarget);
            const std::int16_t right = expectedSide(c.voices, x, rightTarget);
            for (std::size_t i = 0; i < out.size(); i += 2) {
                ASSERT_EQ(out[i], left) << xm::mixPathName(path) << " frame " << i / 2;
                ASSERT_EQ(out[i + 1], right) << xm::mixPathName(path) << " frame " << i / 2;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(VoicesAndPanning, MixerSaturationTest,
                         ::testing::Values(Loud{1, 0}, Loud{1, 128}, Loud{1, 255}, Loud{8, 0}, Loud{8, 128},
                                           Loud{8, 255}, Loud{9, 0}, Loud{9, 128}, Loud{9, 255}, Loud{16, 0},
                                           Loud{16, 128}, Loud{16, 255}, Loud{32, 0}, Loud{32, 128}, Loud{32, 255}),
                         [](const auto& info) {
                             return std::to_string(info.param.voices) + "Voices_Panning" +
                                    std::to_string(info.param.panning);
                         });

// Voices that cancel out must cancel exactly, however far the running sum went past full scale.
TEST_F(MixerSaturationTest, OppositeVoicesCancelAfterThePartialSumPassesFullScale) {
    OwnedSample high(std::vector<std::int16_t>(64, 32767), xm::LoopForward, 0, 64);
    OwnedSample low(std::vector<std::int16_t>(64, -32767), xm::LoopForward, 0, 64);
    for (xm::MixPath path : xmtest::mixPaths()) {
        // Sixteen inverted voices come first, then sixteen upright ones and one of them is made
        // one step quieter: what is left is one voice's difference of a single volume step.
        std::vector<std::int16_t> out = render(high.get(), low.get(), 32, 16, 0, path);
        for (std::size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << xm::mixPathName(path) << " " << i;
        voices[31].leftTarget = 126;
        voices[31].currentLeft = 126 * 128;
        xm::song.voices = voices;
        std::memset(xm::mixer.buffer, 0, sizeof xm::mixer.buffer);
        xm::mixVoices(0, xm::blockFrames);
        const std::int64_t expected = 15 * std::int64_t(xmtest::contribution(32767 * 64, 127 * 128)) +
                                      xmtest::contribution(32767 * 64, 126 * 128) +
                                      16 * std::int64_t(xmtest::contribution(-32767 * 64, 127 * 128));
        for (int i = 0; i < xm::blockFrames; ++i) ASSERT_EQ(xm::mixer.buffer[2 * i], expected) << i;
    }
}

}  // namespace
