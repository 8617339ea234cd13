// The four-lane path where the compiler targets 64-bit ARM: NEON, which every such processor has.
// NEON has the 32-bit multiplies and the signed 64-bit products, so the arithmetic is the AVX2
// loop's on four lanes, as in the web build. Bit for bit the same as the one-frame loop in
// Mixer.cpp and convertSample.
#include "music/MixerVectors.h"

#include "music/Internal.h"
#include "music/MixerLanes.h"

#if defined(ZARVIK_MIXER_NEON)
#include <arm_neon.h>

namespace xm {

bool sse2Here() { return true; }
const char* fourLanePathName() { return "neon"; }

namespace {

using u32 = std::uint32_t;
using u64 = std::uint64_t;

inline int32x4_t lanes(std::int32_t v, std::int32_t step) {
    const std::int32_t values[4] = {v, int(u32(v) + u32(step)), int(u32(v) + 2 * u32(step)),
                                    int(u32(v) + 3 * u32(step))};
    return vld1q_s32(values);
}

// Four frames per turn, for volumes within ±32767 over the pass. The interpolation's (d x f) >> 25
// from signed 64-bit products narrowed by the shift, the volume's as in the AVX2 loop: steady
// whole multiples of 128 as x x (v / 128), any other at bit 7 of x with the one-frame loop's
// rounding.
template <bool Whole>
int mix4(WideFrames& w, std::int32_t* out, int frames) {
    const int groups = frames / 4;
    const u64 s = w.step;
    const u64 p = w.position;
    uint32x4_t fraction = vreinterpretq_u32_s32(lanes(std::int32_t(u32(p)), std::int32_t(u32(s))));
    const uint32x4_t fractionStep = vdupq_n_u32(u32(4 * s));
    int32x4_t left = Whole ? vdupq_n_s32(w.left / 128) : lanes(w.left, w.leftStep);
    int32x4_t right = Whole ? vdupq_n_s32(w.right / 128) : lanes(w.right, w.rightStep);
    const int32x4_t leftStep = vdupq_n_s32(std::int32_t(4 * u32(w.leftStep)));
    const int32x4_t rightStep = vdupq_n_s32(std::int32_t(4 * u32(w.rightStep)));
    const int32x4_t seven = vdupq_n_s32(127);
    const int32x4_t half = vdupq_n_s32(64);
    const std::int16_t* const data = w.data;

    for (int g = 0; g < groups; ++g) {
        const u64 q = p + u64(4 * g) * s;
        const std::int32_t r[4] = {pairAt(data, q), pairAt(data, q + s), pairAt(data, q + 2 * s),
                                   pairAt(data, q + 3 * s)};
        const int32x4_t pair = vld1q_s32(r);
        // s1 by an arithmetic shift; s0 x 64 from s0 moved to the top and shifted back by 10.
        const int32x4_t s1 = vshrq_n_s32(pair, 16);
        const int32x4_t s0Top = vshlq_n_s32(pair, 16);
        const int32x4_t d = vsubq_s32(s1, vshrq_n_s32(s0Top, 16));
        const int32x4_t f = vreinterpretq_s32_u32(vshrq_n_u32(fraction, 1));
        // (d x f) >> 25 fits 32 bits: the shifting narrow keeps the low halves.
        const int32x2_t low = vshrn_n_s64(vmull_s32(vget_low_s32(d), vget_low_s32(f)), 25);
        const int32x2_t high = vshrn_n_s64(vmull_high_s32(d, f), 25);
        const int32x4_t x = vaddq_s32(vshrq_n_s32(s0Top, 10), vcombine_s32(low, high));

        int32x4x2_t r2;
        if constexpr (Whole) {
            r2.val[0] = vmulq_s32(x, left);
            r2.val[1] = vmulq_s32(x, right);
        } else {
            // The product's sign is the signs' difference; where either is 0 the bias drops out.
            const int32x4_t xh = vshrq_n_s32(x, 7);
            const int32x4_t xl = vandq_s32(x, seven);
            const int32x4_t bl = vandq_s32(vshrq_n_s32(veorq_s32(x, left), 31), half);
            const int32x4_t br = vandq_s32(vshrq_n_s32(veorq_s32(x, right), 31), half);
            r2.val[0] = vaddq_s32(vmulq_s32(xh, left), vshrq_n_s32(vmlaq_s32(bl, xl, left), 7));
            r2.val[1] = vaddq_s32(vmulq_s32(xh, right), vshrq_n_s32(vmlaq_s32(br, xl, right), 7));
            left = vaddq_s32(left, leftStep);
            right = vaddq_s32(right, rightStep);
        }

        // The buffer holds left, right, left, ...: the paired load and store interleave them.
        std::int32_t* slot = out + 8 * g;
        int32x4x2_t mixed = vld2q_s32(slot);
        mixed.val[0] = vaddq_s32(mixed.val[0], r2.val[0]);
        mixed.val[1] = vaddq_s32(mixed.val[1], r2.val[1]);
        vst2q_s32(slot, mixed);

        fraction = vaddq_u32(fraction, fractionStep);
    }
    return advance(w, groups * 4);
}

// m = min((|v| + 8160) / 16320, 32767) as ((|v| + 8160) >> 6) / 255, clamped first; for every
// y = (|v| + 8160) >> 6 up to 32767 x 255 the float product y x (1 / 255f) truncates to
// floor(y / 255) (tried for every y). Full master volume leaves the multiply out.
template <bool FullVolume>
void convert(const std::int32_t* mix, std::int16_t* out, std::uint32_t masterVolume, std::uint32_t sums[2]) {
    const uint32x4_t half = vdupq_n_u32(8160);
    const uint32x4_t most = vdupq_n_u32(32767 * 255);
    const float32x4_t reciprocal = vdupq_n_f32(1.0f / 255.0f);
    const uint32x4_t volume = vdupq_n_u32(masterVolume);
    uint32x4_t total = vdupq_n_u32(0);
    const auto value = [&](int32x4_t v) {
        const uint32x4_t a = vreinterpretq_u32_s32(vabsq_s32(v));  // |INT_MIN| reads as 2^31 unsigned
        const uint32x4_t y = vminq_u32(vshrq_n_u32(vaddq_u32(a, half), 6), most);
        const uint32x4_t m =
            vreinterpretq_u32_s32(vcvtq_s32_f32(vmulq_f32(vcvtq_f32_s32(vreinterpretq_s32_u32(y)), reciprocal)));
        const uint32x4_t o = FullVolume ? m : vshrq_n_u32(vmulq_u32(m, volume), 15);
        total = vaddq_u32(total, o);
        const int32x4_t sign = vshrq_n_s32(v, 31);
        return vsubq_s32(veorq_s32(vreinterpretq_s32_u32(o), sign), sign);
    };
    for (int i = 0; i < 2 * blockFrames; i += 8) {
        const int32x4_t o0 = value(vld1q_s32(mix + i));
        const int32x4_t o1 = value(vld1q_s32(mix + i + 4));
        vst1q_s16(out + i, vcombine_s16(vqmovn_s32(o0), vqmovn_s32(o1)));
    }
    sums[0] += vgetq_lane_u32(total, 0) + vgetq_lane_u32(total, 2);
    sums[1] += vgetq_lane_u32(total, 1) + vgetq_lane_u32(total, 3);
}

}  // namespace

int mixFramesSse2(WideFrames& w, std::int32_t* out, int frames) {
    // Louder voices than the 32-bit lanes take are left to the one-frame loop.
    if (frames < 4 || !volumesFitLanes(w, frames)) return 0;
    return wholeSteadyVolumes(w) ? mix4<true>(w, out, frames) : mix4<false>(w, out, frames);
}

bool convertBlockSse2(const std::int32_t* mix, std::int16_t* out, std::uint32_t masterVolume, std::uint32_t sums[2]) {
    if (masterVolume > 32768) return false;
    if (masterVolume == 32768)
        convert<true>(mix, out, masterVolume, sums);
    else
        convert<false>(mix, out, masterVolume, sums);
    return true;
}

}  // namespace xm

#endif
