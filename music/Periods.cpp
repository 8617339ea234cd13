// Note periods (linear and Amiga) and the vibrato and tremolo waveforms.
#include <cmath>

#include "music/Effects.h"

namespace xm {

namespace {

// round(127 x sin(i x pi / 32)), i = 0..31
// clang-format off
constexpr std::int16_t halfSine[32] = {0,   12,  25,  37,  49,  60,  71,  81,  90,  98,  106,
                                       112, 117, 122, 125, 126, 127, 126, 125, 122, 117, 112,
                                       106, 98,  90,  81,  71,  60,  49,  37,  25,  12};
// clang-format on

// round(13.375 x 2^((132 - k) / 12)) from the single-precision constants 1/12 and 13.375.
std::int32_t basePeriod(int k) {
    // Real notes are bytes plus an arpeggio's semitones; the clamp only keeps exp2 finite.
    if (k < -1024) k = -1024;
    if (k > 1024) k = 1024;
    const double period = double(13.375f) * std::exp2(double(132 - k) * double(1.0f / 12.0f));
    return std::int32_t(std::lround(period));
}

}  // namespace

std::int32_t amigaPeriod(int note, const Sample& sample) {
    const int finetune = sample.finetune;
    const std::int32_t here = basePeriod(note);
    const std::int32_t neighbour = basePeriod(finetune >= 0 ? note + 1 : note - 1);
    const int amount = finetune < 0 ? -finetune : finetune;
    return here + (amount * (neighbour - here)) / 128;  // toward zero, as C++ divides
}

std::int32_t linearPeriod(int realNote, const Sample& sample) { return 7680 - 64 * realNote - sample.finetune / 2; }

std::int32_t notePeriod(int realNote, const Sample& sample) {
    return (song.flags & SongLinear) ? linearPeriod(realNote, sample) : amigaPeriod(realNote, sample);
}

int waveValue(std::uint8_t& position, std::uint8_t speed, int depth, int waveform) {
    const int p = position & 63;
    int value;
    switch (waveform & 3) {
        case 0: value = p < 32 ? halfSine[p] : -halfSine[p & 31]; break;
        case 1:
            // Ramp: falls once per 64 positions from +127 at 0 to -127 at 63, the sine's range.
            value = 127 - (p * 254) / 63;
            break;
        default: value = p < 32 ? 127 : -127; break;
    }
    position = std::uint8_t((p + speed) & 63);
    return (depth * value) >> 5;
}

}  // namespace xm
