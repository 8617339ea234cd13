// The steps every vector path of the frame loop takes alike, whatever its lanes: which voices the
// 32-bit lanes take, the reads of the sample pairs, and the voice moved on past the frames done.
// Plain scalar code, inlined into each path's loop.
#pragma once

#include <cstdint>
#include <cstring>

#include "music/MixerWide.h"

namespace xm {

// Both volumes stay within ±32767 over `frames` frames, so that x x v fits a 32-bit lane.
inline bool volumesFitLanes(const WideFrames& w, int frames) {
    const auto within = [frames](std::int32_t v, std::int32_t step) {
        const std::int64_t last = v + std::int64_t(frames - 1) * step;
        return v >= -32767 && v <= 32767 && last >= -32767 && last <= 32767;
    };
    return within(w.left, w.leftStep) && within(w.right, w.rightStep);
}

// Steady volumes that are whole multiples of 128 (as finished ramps leave them): x x (v / 128)
// needs no rounding.
inline bool wholeSteadyVolumes(const WideFrames& w) {
    return w.leftStep == 0 && w.rightStep == 0 && w.left % 128 == 0 && w.right % 128 == 0;
}

// The sample pair at `position` (32.32): data[whole] in the low and data[whole + 1] in the high
// half of one 32-bit read. The loops read a group's pairs one statement each, in order: as the
// arguments of one intrinsic the reads cost the SSE2 loop two more instructions a turn.
inline int pairAt(const std::int16_t* data, std::uint64_t position) {
    int pair;
    std::memcpy(&pair, data + (position >> 32), 4);
    return pair;
}

// The position and volumes moved on by `done` frames; returns `done`.
inline int advance(WideFrames& w, int done) {
    w.position += std::uint64_t(done) * w.step;
    w.left += done * w.leftStep;
    w.right += done * w.rightStep;
    return done;
}

}  // namespace xm
