// Each vector path's own entry points, behind the choice in MixerPath.cpp. A path's functions
// are only called where its `...Here()` said the processor has the instructions.
#pragma once

#include <cstdint>

#include "music/MixerWide.h"

// NEON on 64-bit ARM in little-endian order (the loops read a sample pair as one 32-bit word).
#if defined(__aarch64__) && defined(__ARM_NEON) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define ZARVIK_MIXER_NEON 1
#endif

namespace xm {

// The widest path the processor has within ZARVIK_SIMD: the mixer's path until capMixPath.
MixPath allowedMixPath();

// 256-bit integer vectors (MixerWide.cpp).
bool avx2Here();
int mixFramesAvx2(WideFrames& w, std::int32_t* out, int frames);
void spillAvx2(std::int32_t* mix, std::int64_t* totals, int values, bool first);
void settleAvx2(std::int32_t* mix, const std::int64_t* totals, int values);
bool convertBlockAvx2(const std::int32_t* mix, std::int16_t* out, std::uint32_t masterVolume, std::uint32_t sums[2]);

// Four 32-bit lanes: SSE2 (MixerSse2.cpp), wasm SIMD in the web build (MixerSimd128.cpp) or NEON
// on 64-bit ARM (MixerNeon.cpp). All three take the sse2 slot; the name says which one it is.
bool sse2Here();
const char* fourLanePathName();
int mixFramesSse2(WideFrames& w, std::int32_t* out, int frames);
bool convertBlockSse2(const std::int32_t* mix, std::int16_t* out, std::uint32_t masterVolume, std::uint32_t sums[2]);

}  // namespace xm
