// The conversion of a block of 32-bit mix accumulators to 16-bit output samples.
#include "music/Internal.h"
#include "music/MixerWide.h"

namespace xm {

void convertBlock(const std::int32_t* mix, std::int16_t* out, std::uint32_t masterVolume, std::uint32_t sums[2]) {
    if (convertWideBlock(mix, out, masterVolume, sums)) return;
    std::uint32_t left = 0, right = 0;
    for (int i = 0; i < blockFrames; ++i) {
        std::uint32_t l, r;
        out[2 * i] = convertSample(mix[2 * i], masterVolume, l);
        out[2 * i + 1] = convertSample(mix[2 * i + 1], masterVolume, r);
        left += l;
        right += r;
    }
    sums[0] += left;
    sums[1] += right;
}

}  // namespace xm
