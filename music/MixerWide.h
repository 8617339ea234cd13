// The mixer's frame loop four or eight frames at a time, the headroom steps, and the block
// conversion several samples at a time, for processors that have the instructions.
#pragma once

#include <cstdint>

namespace xm {

struct WideFrames {
    const std::int16_t* data;
    std::uint64_t position;            // 32.32
    std::uint64_t step;                // 32.32, two's complement negative when going backward
    std::int32_t left, right;          // current volumes x 128
    std::int32_t leftStep, rightStep;  // ramp steps per frame
};

// The vector paths, narrowest first. The widest one the processor has is used, capped by
// ZARVIK_SIMD (avx2, sse2 or none) and by capMixPath; every path gives the same samples. On
// 64-bit ARM and in the web build the four-lane path (NEON, wasm SIMD) takes the sse2 slot.
enum class MixPath { none, sse2, avx2 };

// The widest path this processor has, and the one in use.
MixPath widestMixPath();
MixPath mixPathInUse();
// Caps the path in use at `widest` (still within the processor's and ZARVIK_SIMD's), so that
// tests and benchmarks can hold every path to the same results; MixPath::avx2 lifts the cap.
void capMixPath(MixPath widest);
// "avx2", "sse2" or "none"; the four-lane path is "neon" on 64-bit ARM.
const char* mixPathName(MixPath path);

// True when mixWideFrames may be called (a vector path is in use).
bool wideFramesAvailable();
// capMixPath(none) when false, the cap lifted when true.
void allowWideFrames(bool allowed);
// Mixes the largest multiple of four frames not above `frames` into `out` (left, right, ...),
// exactly as the one-frame loop would, and advances the position and volumes; returns the
// frames done (the SSE2 path may leave all of them, when the volumes pass ±32767).
int mixWideFrames(WideFrames& w, std::int32_t* out, int frames);

// The mixer's headroom steps for `values` accumulators: spillWide moves them into 64-bit
// totals (set on the first spill, added after) and clears them; settleWide puts the totals plus
// what was mixed since back, held to ±(2^31 - 1). False (and nothing done) without the
// instructions.
bool spillWide(std::int32_t* mix, std::int64_t* totals, int values, bool first);
bool settleWide(std::int32_t* mix, const std::int64_t* totals, int values);

// convertBlock's work, exactly as convertSample does it for each accumulator; false (and
// nothing done) where the processor lacks the instructions.
bool convertWideBlock(const std::int32_t* mix, std::int16_t* out, std::uint32_t masterVolume, std::uint32_t sums[2]);

}  // namespace xm
