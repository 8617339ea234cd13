// Resamples every sounding voice into the block accumulator: linear interpolation, loops and
// the 128-frame volume ramp. Boundaries are found once per pass, so the frame loop tests nothing.
#include "music/Internal.h"
#include "music/MixerVectors.h"

#include <cstdint>

namespace xm {

MixerState mixer{{}, {}, allowedMixPath()};

namespace {

using u64 = std::uint64_t;
using i64 = std::int64_t;

// 3,579,136 x 2^-32 frames per output frame is about 40 Hz; it stands in for steps too small
// for the shifted division.
constexpr std::uint32_t slowestStepFraction = 3579136;
// The division works on 32.32 values shifted right by this much, so the shifted step must fit
// 32 bits: steps stay below 32 frames per output frame.
constexpr int divisionShift = 5;
constexpr u64 stepLowBits = (u64(1) << divisionShift) - 1;
constexpr u64 fastestStep = (u64(32) << 32) - (u64(1) << divisionShift);

inline u64 position64(const Voice& v) { return (u64(v.position) << 32) | v.positionFraction; }
inline void setPosition64(Voice& v, u64 p) {
    v.position = std::uint32_t(p >> 32);
    v.positionFraction = std::uint32_t(p);
}

// The step as the frame loop uses it. Its low bits are cleared so that the shifted division
// below is exact: a pass then never runs past its boundary, whatever the fraction bits hold.
inline u64 usableStep(Voice& v) {
    u64 step = (u64(v.stepWhole) << 32) | v.stepFraction;
    if (step > fastestStep) step = fastestStep;
    step &= ~stepLowBits;
    if (step == 0) step = slowestStepFraction;
    v.stepWhole = std::uint32_t(step >> 32);
    v.stepFraction = std::uint32_t(step);
    return step;
}

// One interpolated, volume-scaled frame into one side of the accumulator. The addition wraps
// rather than overflows; mixVoices keeps each run's sum within range (see the headroom below).
inline void addSide(std::int32_t* slot, i64 x, std::int32_t volume) {
    const i64 t = x * volume;
    const i64 r = (t >> 6) + (t < 0 ? 1 : 0);
    *slot = std::int32_t(std::uint32_t(*slot) + std::uint32_t(std::int32_t(r >> 1)));
}

// The values a pass reads: the sample's, or a short loop's unrolled copies, which frame `base`
// (32.32) of the sample starts.
struct Source {
    const std::int16_t* data;
    u64 base;
};

template <bool Backward, bool Ramping>
void mixFrames(Voice& v, Source source, std::int32_t* out, int frames, u64 step) {
    const std::int16_t* data = source.data;
    u64 pos = position64(v) - source.base;
    std::int32_t left = v.currentLeft;
    std::int32_t right = v.currentRight;
    const std::int32_t leftStep = Ramping ? v.leftRampStep : 0;
    const std::int32_t rightStep = Ramping ? v.rightRampStep : 0;
    int i = 0;
    if (frames >= 4 && wideFramesAvailable()) {
        WideFrames w{data, pos, Backward ? 0 - step : step, left, right, leftStep, rightStep};
        i = mixWideFrames(w, out, frames);
        pos = w.position;
        left = w.left;
        right = w.right;
    }
    for (; i < frames; ++i) {
        const std::uint32_t whole = std::uint32_t(pos >> 32);
        const std::uint32_t fraction = std::uint32_t(pos);
        const i64 s0 = data[whole];
        const i64 s1 = data[whole + 1];
        const i64 x = s0 * 64 + (((s1 - s0) * i64(fraction >> 1)) >> 25);
        addSide(out + 2 * i, x, left);
        addSide(out + 2 * i + 1, x, right);
        if constexpr (Ramping) {
            left += leftStep;
            right += rightStep;
        }
        if constexpr (Backward) {
            pos -= step;
        } else {
            pos += step;
        }
    }
    setPosition64(v, pos + source.base);
    v.currentLeft = left;
    v.currentRight = right;
}

void stopVoice(Voice& v) {
    v.sample = nullptr;
    v.position = 0;
    v.positionFraction = 0;
}

// Called when a pass ended on the boundary at `edge` (whole frames). The position may fall short
// of it by less than one unit of the shifted division when the fraction carried low bits; it is
// then taken as on it. Positions are signed here: a backward pass may end just below frame 0.
void crossBoundary(Voice& v, u64 edge, u64 loopStart, u64 loopEnd) {
    const Sample& s = *v.sample;
    const i64 start32 = i64(loopStart << 32);
    const i64 end32 = i64(loopEnd << 32);
    const i64 length32 = end32 - start32;
    const i64 edge32 = i64(edge << 32);
    i64 pos = i64(position64(v));
    if (length32 > 0 && s.loopType == LoopForward) {
        if (v.direction) {
            // Only a ping-pong loop runs backward; a forward loop met that way goes on from its start.
            pos = start32;
            v.direction = 0;
        } else if (pos < edge32) {
            pos = edge32;
        }
        i64 over = pos - end32;  // at most one step past the end in all but odd states
        if (over >= length32 || over < 0) over = (over % length32 + length32) % length32;
        setPosition64(v, u64(start32 + over));
        return;
    }
    if (length32 > 0 && s.loopType == LoopPingPong) {
        // Mirroring about the loop ends, repeated until inside, folds the distance travelled
        // onto a triangle whose period is twice the loop length.
        i64 travelled;
        if (v.direction) {
            if (pos > edge32) pos = edge32;
            travelled = 2 * length32 + (start32 - pos);
        } else {
            if (pos < edge32) pos = edge32;
            travelled = pos - start32;
        }
        const i64 r = travelled < 2 * length32 ? travelled : travelled % (2 * length32);
        if (r < length32) {
            setPosition64(v, u64(start32 + r));
            v.direction = 0;
        } else {
            setPosition64(v, u64(start32 + 2 * length32 - r));
            v.direction = 1;
        }
        return;
    }
    stopVoice(v);
}

// The step as every pass of a run uses it, with what the frame count division needs.
struct RunStep {
    u64 step;
    u64 shifted;  // below 2^32 by usableStep
    double inverse;
};

RunStep runStep(Voice& v) {
    const u64 step = usableStep(v);
    return {step, step >> divisionShift, 1.0 / double(step >> divisionShift)};
}

// Where the pass in the voice's direction ends: `edge` in whole frames, `distance` to it in 32.32.
struct Boundary {
    u64 edge, loopStart, loopEnd, distance;
};

// False when the position lies outside what the voice can play (the voice then stays as it is).
bool nextBoundary(const Voice& v, Boundary& b) {
    const Sample& s = *v.sample;
    const u64 length = s.length;
    b.loopEnd = u64(s.loopStart) + s.loopLength;
    if (b.loopEnd > length) b.loopEnd = length;
    b.loopStart = s.loopStart < b.loopEnd ? s.loopStart : b.loopEnd;
    const u64 pos = position64(v);
    if (v.direction) {
        b.edge = b.loopStart;
        if (pos < (b.edge << 32) || pos > (length << 32)) return false;
        b.distance = pos - (b.edge << 32);
    } else {
        b.edge = pos >> 32 >= b.loopEnd ? length : b.loopEnd;
        if (pos > (b.edge << 32)) return false;
        b.distance = (b.edge << 32) - pos;
    }
    return true;
}

// A new target volume starts a 128-frame ramp towards it; a ramp under way goes on.
void startOrKeepRamp(Voice& v) {
    const std::int32_t key = v.rightTarget | (v.leftTarget << 16);
    if (v.rampFramesLeft == 0 || key != v.rampKey) {
        v.rampKey = key;
        v.rightRampStep = (v.rightTarget * 128 - v.currentRight) >> 7;
        v.leftRampStep = (v.leftTarget * 128 - v.currentLeft) >> 7;
        v.rampFramesLeft = (v.rightRampStep | v.leftRampStep) ? 128 : 0;
    }
}

bool silent(const Voice& v) { return v.rampFramesLeft == 0 && v.currentLeft == 0 && v.currentRight == 0; }

// A faded-out voice adds nothing: it moves over the rest of the run (`frames`) in one step, and
// the boundary arithmetic folds the whole way into its loop as pass after pass would. Exact only
// while the position keeps the step's cleared low bits, as the player's voices do; false (and
// nothing done) otherwise.
bool skipSilentRun(Voice& v, const Boundary& b, int frames, u64 step) {
    const u64 pos = position64(v);
    if (!silent(v) || (pos & stepLowBits) != 0 || (v.direction && v.sample->loopType != LoopPingPong)) return false;
    const u64 travel = u64(frames) * step;
    setPosition64(v, v.direction ? pos - travel : pos + travel);
    if (travel >= b.distance) crossBoundary(v, b.edge, b.loopStart, b.loopEnd);
    return true;
}

// One pass: `frames` mixed (or, silent, only moved over), up to the boundary after `boundaryIn`
// frames, or short of it where the run or the ramp ends first (`rampCut`).
struct Pass {
    int frames;
    u64 boundaryIn;
    bool rampCut;
};

// `frames` left in the run; the boundary is more than one shifted unit away.
Pass planPass(const Voice& v, const Boundary& b, int frames, const RunStep& step) {
    const u64 shiftedDistance = b.distance >> divisionShift;
    const bool ramping = v.rampFramesLeft > 0;
    // Beyond what this pass can reach (the run, or the ramp) the count only has to be larger;
    // within it, an estimate from the reciprocal is corrected to the exact quotient, rounded up.
    const u64 reach = ramping && v.rampFramesLeft < frames ? v.rampFramesLeft : u64(frames);
    u64 k;
    if (shiftedDistance > step.shifted * reach) {
        k = reach + 1;
    } else {
        k = u64(double(shiftedDistance) * step.inverse);
        while (k * step.shifted < shiftedDistance) ++k;
        while (k > 1 && (k - 1) * step.shifted >= shiftedDistance) --k;
    }
    Pass pass{k < u64(frames) ? int(k) : frames, k, false};
    if (ramping && v.rampFramesLeft < pass.frames) {
        pass.frames = v.rampFramesLeft;
        pass.rampCut = true;
    }
    return pass;
}

// A forward pass inside a short loop goes over its unrolled copies: the boundary moves to the
// copies' end. Only for positions on the step's grid, so that the pass ends exactly there.
struct Copies {
    const std::int16_t* data = nullptr;
    u64 start32, end32, length32;  // the loop itself
};

Copies overCopies(const Voice& v, Boundary& b) {
    const Sample& s = *v.sample;
    const u64 pos = position64(v);
    if (!s.unrolled || v.direction || s.loopType != LoopForward || (pos & stepLowBits) != 0 ||
        b.loopEnd != u64(s.loopStart) + s.loopLength || pos < (b.loopStart << 32) || pos >= (b.loopEnd << 32))
        return {};
    const Copies copies{s.unrolled, b.loopStart << 32, b.loopEnd << 32, u64(s.loopLength) << 32};
    b.edge = b.loopEnd = b.loopStart + s.unrolledFrames;
    b.distance = (b.edge << 32) - pos;
    return copies;
}

// Back from the copies into the loop, as many whole loop lengths as the pass went past its end.
void foldIntoLoop(Voice& v, const Copies& c) {
    if (!c.data || !v.sample || v.direction) return;
    const u64 pos = position64(v);
    if (pos >= c.end32) setPosition64(v, c.start32 + (pos - c.start32) % c.length32);
}

void mixPass(Voice& v, const Copies& copies, std::int32_t* dest, int frames, u64 step) {
    const Source source = copies.data ? Source{copies.data, copies.start32} : Source{v.sample->data(), 0};
    const bool ramping = v.rampFramesLeft > 0;
    if (silent(v)) {
        // A faded-out voice adds zeros; it only moves on (the frames' additions of the step).
        const u64 travel = u64(frames) * step;
        setPosition64(v, v.direction ? position64(v) - travel : position64(v) + travel);
    } else if (v.direction) {
        if (ramping)
            mixFrames<true, true>(v, source, dest, frames, step);
        else
            mixFrames<true, false>(v, source, dest, frames, step);
    } else {
        if (ramping)
            mixFrames<false, true>(v, source, dest, frames, step);
        else
            mixFrames<false, false>(v, source, dest, frames, step);
    }
    if (ramping) {
        v.rampFramesLeft = std::uint16_t(v.rampFramesLeft - frames);
        if (v.rampFramesLeft == 0) {
            v.rightRampStep = 0;
            v.leftRampStep = 0;
        }
    }
}

void mixVoice(Voice& v, int out, int n) {
    const RunStep step = runStep(v);
    int m = n;  // frames left in the run
    while (m > 0) {
        Boundary b;
        if (!nextBoundary(v, b)) return;
        Copies copies;
        if (b.distance >> divisionShift > 0) {
            startOrKeepRamp(v);
            if (skipSilentRun(v, b, m, step.step)) return;
            copies = overCopies(v, b);
            const Pass pass = planPass(v, b, m, step);
            mixPass(v, copies, mixer.buffer + 2 * (out + n - m), pass.frames, step.step);
            const bool runEnds = pass.boundaryIn > u64(m);
            m -= pass.frames;
            if (pass.rampCut || runEnds) foldIntoLoop(v, copies);
            if (pass.rampCut) continue;
            if (runEnds) return;
        }
        crossBoundary(v, b.edge, b.loopStart, b.loopEnd);
        foldIntoLoop(v, copies);
        if (!v.sample) return;
    }
}

// Headroom. One voice adds at most 2^21 x volume / 128 to a side per frame, so about eight loud
// voices fill the 32-bit accumulators. The bound of each voice is summed per run; before it can
// pass 2^31 the accumulators move into 64-bit totals and start again from zero. The run then
// ends with the exact sum, held to the 32-bit range, which the conversion saturates to ±32767.
constexpr i64 accumulatorLimit = INT32_MAX;

inline i64 magnitude(i64 x) { return x < 0 ? -x : x; }

// The most a voice adds to one side per frame in this run. The ramp moves the volume from the
// current one towards target x 128 and may end up to 127 short of it.
inline i64 sideBound(std::int32_t current, std::int32_t target) {
    const i64 a = magnitude(current);
    const i64 b = magnitude(i64(target) * 128);
    return ((a > b ? a : b) + 127) << 14;
}

void spill(int out, int n, bool first) {
    std::int32_t* mix = mixer.buffer + 2 * out;
    std::int64_t* totals = mixer.spilledSums + 2 * out;
    if (spillWide(mix, totals, 2 * n, first)) return;
    for (int i = 0; i < 2 * n; ++i) {
        totals[i] = first ? mix[i] : totals[i] + mix[i];
        mix[i] = 0;
    }
}

void settle(int out, int n) {
    std::int32_t* mix = mixer.buffer + 2 * out;
    const std::int64_t* totals = mixer.spilledSums + 2 * out;
    if (settleWide(mix, totals, 2 * n)) return;
    for (int i = 0; i < 2 * n; ++i) {
        const i64 t = totals[i] + mix[i];
        mix[i] = std::int32_t(t > accumulatorLimit ? accumulatorLimit : t < -accumulatorLimit ? -accumulatorLimit : t);
    }
}

}  // namespace

void mixVoices(int out, int n) {
    if (out < 0 || out >= blockFrames || n <= 0 || !song.voices) return;
    if (n > blockFrames - out) n = blockFrames - out;
    const std::uint32_t voiceCount = 2 * (song.channelCount <= maxChannels ? song.channelCount : maxChannels);
    i64 usedLeft = 0, usedRight = 0;
    bool spilled = false;
    for (std::uint32_t i = 0; i < voiceCount; ++i) {
        Voice& v = song.voices[i];
        if (!v.sample) continue;
        const i64 left = sideBound(v.currentLeft, v.leftTarget);
        const i64 right = sideBound(v.currentRight, v.rightTarget);
        if (usedLeft + left > accumulatorLimit || usedRight + right > accumulatorLimit) {
            spill(out, n, !spilled);
            spilled = true;
            usedLeft = 0;
            usedRight = 0;
        }
        usedLeft += left;
        usedRight += right;
        mixVoice(v, out, n);
    }
    if (spilled) settle(out, n);
}

}  // namespace xm
