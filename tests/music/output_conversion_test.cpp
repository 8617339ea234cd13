// The conversion of mix accumulators to 16-bit samples: rounding, saturation, master volume.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <vector>

#include "music/Internal.h"
#include "music/MixerWide.h"
#include "tests/music/mixer_samples.h"

namespace {

struct ConversionCase {
    std::int32_t accumulator;
    std::uint32_t masterVolume;
    std::int16_t sample;
};

TEST(OutputConversion, RoundsHalfUpInMagnitudeSaturatesAndScales) {
    const ConversionCase cases[] = {
        {0, 32768, 0},
        {8160, 32768, 1},  // exactly half a unit rounds up
        {8159, 32768, 0},
        {-8160, 32768, -1},
        {-8159, 32768, 0},
        {-24480, 32768, -2},  // 1.5 rounds away from zero
        {16320 * 1000, 32768, 1000},
        {-16320 * 1000, 32768, -1000},
        {32766 * 16320 + 8159, 32768, 32766},
        {32766 * 16320 + 8160, 32768, 32767},
        {std::numeric_limits<std::int32_t>::max(), 32768, 32767},
        {std::numeric_limits<std::int32_t>::min(), 32768, -32767},
        {16320 * 20000, 16423, 10023},  // (20000 x 16423) >> 15, roughly half
        {-16320 * 20000, 16423, -10023},
        {16320 * 3, 1, 0},
        {16320 * 32767, 1, 0},
        {16320 * 32767, 2, 1},
        {16320 * 1234, 0, 0},
    };
    for (const ConversionCase& c : cases) {
        std::uint32_t magnitude = 99;
        EXPECT_EQ(xm::convertSample(c.accumulator, c.masterVolume, magnitude), c.sample)
            << c.accumulator << " at " << c.masterVolume;
        EXPECT_EQ(magnitude, std::uint32_t(c.sample < 0 ? -c.sample : c.sample));
    }
}

TEST(OutputConversion, FullMasterVolumePassesEveryValueUnchanged) {
    for (std::int32_t m = -32767; m <= 32767; ++m) {
        std::uint32_t magnitude;
        ASSERT_EQ(xm::convertSample(m * 16320, 32768, magnitude), m);
    }
}

}  // namespace

namespace {

// Converts `mix` block by block on every path and holds each value to the one-value conversion
// and each block's sums to the magnitudes of its sides.
void expectBlocksAgree(const std::vector<std::int32_t>& mix, std::initializer_list<std::uint32_t> volumes) {
    for (std::uint32_t volume : volumes) {
        for (xm::MixPath path : xmtest::mixPaths()) {
            for (std::size_t start = 0; start < mix.size(); start += 2 * xm::blockFrames) {
                std::vector<std::int16_t> out(2 * xm::blockFrames);
                std::uint32_t sums[2] = {5, 7};
                xm::capMixPath(path);
                xm::convertBlock(mix.data() + start, out.data(), volume, sums);
                xm::capMixPath(xm::MixPath::avx2);
                std::uint32_t expected[2] = {5, 7};
                for (std::size_t i = 0; i < out.size(); ++i) {
                    std::uint32_t magnitude;
                    const std::int32_t v = mix[start + i];
                    ASSERT_EQ(out[i], xm::convertSample(v, volume, magnitude))
                        << v << " at " << volume << " on " << xm::mixPathName(path);
                    expected[i & 1] += magnitude;
                }
                EXPECT_EQ(sums[0], expected[0]) << "block at " << start << " on " << xm::mixPathName(path);
                EXPECT_EQ(sums[1], expected[1]) << "block at " << start << " on " << xm::mixPathName(path);
            }
        }
    }
}

// The whole-block conversion, eight at a time where the processor allows and one by one, must
// agree with the one-value conversion everywhere, and sum the magnitudes of each side.
TEST(OutputConversion, BlockConversionAgreesWithTheSingleValueOne) {
    std::vector<std::int32_t> mix(2 * xm::blockFrames);
    // clang-format off
    const std::int32_t edges[] = {0, 1, -1, 8159, 8160, -8160, 16319, 24480, -24480, 32766 * 16320 + 8159,
                                  32766 * 16320 + 8160, 32767 * 16320, std::numeric_limits<std::int32_t>::max(),
                                  std::numeric_limits<std::int32_t>::min(), -2000000000, 1999999999};
    // clang-format on
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i < mix.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        mix[i] = i < std::size(edges) ? edges[i] : std::int32_t(seed) >> (seed % 8);
    }
    expectBlocksAgree(mix, {32768u, 16423u, 1u, 0u, 20000u});
}

// The vector paths divide by 255 with a float product; its truncation must land on the right
// side of every step of the output: each value's last accumulator and the next one's first, both
// signs, through the clamp at 32767 and a little past it.
TEST(OutputConversion, BlockConversionRoundsEveryOutputStepAsTheSingleValueOne) {
    std::vector<std::int32_t> mix;
    for (std::int32_t m = 1; m <= 32800; ++m) {
        const std::int32_t first = m * 16320 - 8160;  // rounds up to m
        for (std::int32_t v : {first - 1, first, -(first - 1), -first}) mix.push_back(v);
    }
    mix.resize((mix.size() + 2 * xm::blockFrames - 1) / (2 * xm::blockFrames) * (2 * xm::blockFrames), 0);
    expectBlocksAgree(mix, {32768u, 20000u});
}

}  // namespace
