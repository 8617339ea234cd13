// The instrument table. Envelope ticks are 1/60 s at the song's 150 BPM (2.5 / 150 s).
#include "Instruments.h"

namespace song {
namespace {

// clang-format off
const InstrumentPlan plans[] = {
    // name, sample, volume, panning, volume envelope {points, sustain}, panning envelope, fadeout,
    // auto-vibrato type, sweep, depth, rate
    {"kick", makeKick, 64, 128, {{{0, 64}, {12, 56}, {20, 0}}}, {}, 0, 0, 0, 0, 0},
    {"snare", makeSnare, 64, 136, {{{0, 64}, {5, 44}, {14, 0}}}, {}, 0, 0, 0, 0, 0},
    {"closed hat", makeClosedHat, 64, 168, {{{0, 64}, {2, 36}, {5, 0}}}, {}, 0, 0, 0, 0, 0},
    // Open hats are keyed off two rows on (the fadeout chokes them); crashes ring out.
    {"cymbal", makeCymbal, 64, 96, {{{0, 64}, {3, 44}, {20, 22}, {80, 0}}}, {}, 3300, 0, 0, 0, 0},
    {"bass", makeBass, 64, 128, {{{0, 64}, {3, 54}, {16, 42}}, 2}, {}, 4096, 0, 0, 0, 0},
    // A vibrato that fades in over half a second, so only held notes sing.
    {"lead", makeLead, 64, 112, {{{0, 44}, {2, 64}, {10, 50}, {40, 44}}, 3}, {}, 1100, 0, 30, 6, 22},
    // A slow swell and a slow sway of the stereo position (a loop of about four seconds).
    {"pad", makePad, 64, 128, {{{0, 28}, {24, 64}, {60, 54}}, 2},
     {{{0, 32}, {64, 44}, {128, 32}, {192, 20}, {256, 32}}, -1, 0, 4}, 500, 0, 0, 2, 9},
    {"pluck", makePluck, 64, 160, {{{0, 64}, {3, 40}, {12, 14}, {30, 0}}}, {}, 2000, 0, 0, 0, 0},
};
// clang-format on

}  // namespace

std::span<const InstrumentPlan> instrumentPlans() { return plans; }

}  // namespace song
