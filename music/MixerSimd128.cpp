// The four-lane path in the web build: wasm's 128-bit SIMD, which has the 32-bit multiplies and
// the signed 64-bit products that SSE2 lacks, so the arithmetic is the AVX2 loop's on four lanes.
// Bit for bit the same as the one-frame loop in Mixer.cpp and convertSample.
#include "music/MixerVectors.h"

#include "music/Internal.h"
#include "music/MixerLanes.h"

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>

namespace xm {

bool sse2Here() { return true; }
const char* fourLanePathName() { return "sse2"; }  // the name ZARVIK_SIMD and the page know

namespace {

using u32 = std::uint32_t;
using u64 = std::uint64_t;

inline v128_t lanes(std::int32_t v, std::int32_t step) {
    return wasm_i32x4_make(v, int(u32(v) + u32(step)), int(u32(v) + 2 * u32(step)), int(u32(v) + 3 * u32(step)));
}

// Four frames per turn, for volumes within ±32767 over the pass. The interpolation's (d x f) >> 25
// from signed 64-bit products, the volume's as in the AVX2 loop: steady whole multiples of 128
// as x x (v / 128), any other at bit 7 of x with the one-frame loop's rounding.
template <bool Whole>
int mix4(WideFrames& w, std::int32_t* out, int frames) {
    const int groups = frames / 4;
    const u64 s = w.step;
    const u64 p = w.position;
    v128_t fraction = lanes(std::int32_t(u32(p)), std::int32_t(u32(s)));
    const v128_t fractionStep = wasm_i32x4_splat(std::int32_t(u32(4 * s)));
    v128_t left = Whole ? wasm_i32x4_splat(w.left / 128) : lanes(w.left, w.leftStep);
    v128_t right = Whole ? wasm_i32x4_splat(w.right / 128) : lanes(w.right, w.rightStep);
    const v128_t leftStep = wasm_i32x4_splat(std::int32_t(4 * u32(w.leftStep)));
    const v128_t rightStep = wasm_i32x4_splat(std::int32_t(4 * u32(w.rightStep)));
    const v128_t seven = wasm_i32x4_splat(127);
    const v128_t half = wasm_i32x4_splat(64);
    // Weights for each pair (s0, s1) in 16-bit halves: (-1, 1) and (64, 0).
    const v128_t differenceWeights = wasm_i32x4_splat(0x0001FFFF);
    const v128_t baseWeights = wasm_i32x4_splat(64);
    const std::int16_t* const data = w.data;

    for (int g = 0; g < groups; ++g) {
        const u64 q = p + u64(4 * g) * s;
        const int r0 = pairAt(data, q), r1 = pairAt(data, q + s), r2 = pairAt(data, q + 2 * s);
        const int r3 = pairAt(data, q + 3 * s);
        const v128_t pair = wasm_i32x4_make(r0, r1, r2, r3);
        // d = s1 - s0 and s0 x 64 by dot products of the pair (s0, s1).
        const v128_t d = wasm_i32x4_dot_i16x8(pair, differenceWeights);
        const v128_t f = wasm_u32x4_shr(fraction, 1);
        // (d x f) >> 25 fits 32 bits: the low halves of the shifted products.
        const v128_t low = wasm_u64x2_shr(wasm_i64x2_extmul_low_i32x4(d, f), 25);
        const v128_t high = wasm_u64x2_shr(wasm_i64x2_extmul_high_i32x4(d, f), 25);
        const v128_t x =
            wasm_i32x4_add(wasm_i32x4_dot_i16x8(pair, baseWeights), wasm_i32x4_shuffle(low, high, 0, 2, 4, 6));

        v128_t rl, rr;
        if constexpr (Whole) {
            rl = wasm_i32x4_mul(x, left);
            rr = wasm_i32x4_mul(x, right);
        } else {
            // The product's sign is the signs' difference; where either is 0 the bias drops out.
            const v128_t xh = wasm_i32x4_shr(x, 7);
            const v128_t xl = wasm_v128_and(x, seven);
            const v128_t bl = wasm_v128_and(wasm_i32x4_shr(wasm_v128_xor(x, left), 31), half);
            const v128_t br = wasm_v128_and(wasm_i32x4_shr(wasm_v128_xor(x, right), 31), half);
            rl = wasm_i32x4_add(wasm_i32x4_mul(xh, left),
                                wasm_i32x4_shr(wasm_i32x4_add(wasm_i32x4_mul(xl, left), bl), 7));
            rr = wasm_i32x4_add(wasm_i32x4_mul(xh, right),
                                wasm_i32x4_shr(wasm_i32x4_add(wasm_i32x4_mul(xl, right), br), 7));
            left = wasm_i32x4_add(left, leftStep);
            right = wasm_i32x4_add(right, rightStep);
        }

        std::int32_t* slot = out + 8 * g;
        wasm_v128_store(slot, wasm_i32x4_add(wasm_v128_load(slot), wasm_i32x4_shuffle(rl, rr, 0, 4, 1, 5)));
        wasm_v128_store(slot + 4, wasm_i32x4_add(wasm_v128_load(slot + 4), wasm_i32x4_shuffle(rl, rr, 2, 6, 3, 7)));

        fraction = wasm_i32x4_add(fraction, fractionStep);
    }
    return advance(w, groups * 4);
}

// m = min((|v| + 8160) / 16320, 32767) as ((|v| + 8160) >> 6) / 255, clamped first; for every
// y = (|v| + 8160) >> 6 up to 32767 x 255 the float product y x (1 / 255f) truncates to
// floor(y / 255) (tried for every y). Full master volume leaves the multiply out.
template <bool FullVolume>
void convert(const std::int32_t* mix, std::int16_t* out, std::uint32_t masterVolume, std::uint32_t sums[2]) {
    const v128_t half = wasm_i32x4_splat(8160);
    const v128_t most = wasm_i32x4_splat(32767 * 255);
    const v128_t reciprocal = wasm_f32x4_splat(1.0f / 255.0f);
    const v128_t volume = wasm_i32x4_splat(std::int32_t(masterVolume));
    v128_t total = wasm_i32x4_splat(0);
    const auto value = [&](v128_t v) {
        const v128_t a = wasm_i32x4_abs(v);  // |INT_MIN| reads as 2^31 unsigned
        const v128_t y = wasm_u32x4_min(wasm_u32x4_shr(wasm_i32x4_add(a, half), 6), most);
        const v128_t m = wasm_i32x4_trunc_sat_f32x4(wasm_f32x4_mul(wasm_f32x4_convert_i32x4(y), reciprocal));
        const v128_t o = FullVolume ? m : wasm_u32x4_shr(wasm_i32x4_mul(m, volume), 15);
        total = wasm_i32x4_add(total, o);
        const v128_t sign = wasm_i32x4_shr(v, 31);
        return wasm_i32x4_sub(wasm_v128_xor(o, sign), sign);
    };
    for (int i = 0; i < 2 * blockFrames; i += 8) {
        const v128_t o0 = value(wasm_v128_load(mix + i));
        const v128_t o1 = value(wasm_v128_load(mix + i + 4));
        wasm_v128_store(out + i, wasm_i16x8_narrow_i32x4(o0, o1));
    }
    sums[0] += u32(wasm_i32x4_extract_lane(total, 0)) + u32(wasm_i32x4_extract_lane(total, 2));
    sums[1] += u32(wasm_i32x4_extract_lane(total, 1)) + u32(wasm_i32x4_extract_lane(total, 3));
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
