// 256-bit integer vectors, chosen at run time where the processor has them. Bit for bit the same
// arithmetic as the one-frame loop in Mixer.cpp.
#include "music/MixerVectors.h"

#include "music/Internal.h"
#include "music/MixerLanes.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

namespace xm {

bool avx2Here() {
    __builtin_cpu_init();  // may run before main, from the path's first choice
    return __builtin_cpu_supports("avx2");
}

namespace {

// Eight frames per turn in 32-bit lanes, for volumes within ±32767 over the pass. The two
// products that need more than 32 bits are split: the interpolation's into even and odd lanes of
// 64-bit multiplies, the volume's at bit 7 of the value, r = (x >> 7) x v + (((x & 127) x v +
// bias) >> 7), where bias is 64 for a negative product; that is the one-frame loop's rounding
// exactly. Steady volumes that are whole multiples of 128 (as finished ramps leave them) need no
// rounding: r = x x (v / 128). The lanes hold frames 0, 1, 4, 5, 2, 3, 6, 7, so that interleaving
// left and right gives frames 0..3 and 4..7 in order.
template <bool Whole>
__attribute__((target("avx2"))) int mix8(WideFrames& w, std::int32_t* out, int frames) {
    const int groups = frames / 8;
    const std::int64_t s = std::int64_t(w.step);
    const std::int64_t p = std::int64_t(w.position);
    // The fractions alone: they wrap in 32 bits as the positions carry into the whole frames.
    const __m256i order = _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
    __m256i fraction = _mm256_add_epi32(_mm256_set1_epi32(int(std::uint32_t(p))),
                                        _mm256_mullo_epi32(order, _mm256_set1_epi32(int(std::uint32_t(s)))));
    const __m256i fractionStep = _mm256_set1_epi32(int(std::uint32_t(8 * std::uint64_t(s))));
    __m256i left =
        Whole ? _mm256_set1_epi32(w.left / 128)
              : _mm256_add_epi32(_mm256_set1_epi32(w.left), _mm256_mullo_epi32(order, _mm256_set1_epi32(w.leftStep)));
    __m256i right =
        Whole ? _mm256_set1_epi32(w.right / 128)
              : _mm256_add_epi32(_mm256_set1_epi32(w.right), _mm256_mullo_epi32(order, _mm256_set1_epi32(w.rightStep)));
    const __m256i leftStep = _mm256_set1_epi32(8 * w.leftStep);
    const __m256i rightStep = _mm256_set1_epi32(8 * w.rightStep);
    const __m256i seven = _mm256_set1_epi32(127);
    const __m256i half = _mm256_set1_epi32(64);
    // Weights for each pair (s0, s1) in 16-bit halves: (-1, 1) and (64, 0).
    const __m256i differenceWeights = _mm256_set1_epi32(0x0001FFFF);
    const __m256i baseWeights = _mm256_set1_epi32(64);

    const std::int16_t* const data = w.data;

    for (int g = 0; g < groups; ++g) {
        // Eight plain reads beat a gather on the processors measured.
        const std::uint64_t q = std::uint64_t(p) + std::uint64_t(8 * g) * std::uint64_t(s);
        const int r0 = pairAt(data, q), r1 = pairAt(data, q + std::uint64_t(s));
        const int r2 = pairAt(data, q + 2 * std::uint64_t(s)), r3 = pairAt(data, q + 3 * std::uint64_t(s));
        const int r4 = pairAt(data, q + 4 * std::uint64_t(s)), r5 = pairAt(data, q + 5 * std::uint64_t(s));
        const int r6 = pairAt(data, q + 6 * std::uint64_t(s)), r7 = pairAt(data, q + 7 * std::uint64_t(s));
        const __m256i pair = _mm256_set_epi32(r7, r6, r3, r2, r5, r4, r1, r0);
        // d = s1 - s0 and s0 x 64 by multiply-adds of the pair, faster here than the shifts.
        const __m256i d = _mm256_madd_epi16(pair, differenceWeights);
        const __m256i f = _mm256_srli_epi32(fraction, 1);
        // (d x f) >> 25 fits 32 bits: the even lanes shifted down, the odd ones up into place.
        const __m256i even = _mm256_srli_epi64(_mm256_mul_epi32(d, f), 25);
        const __m256i odd = _mm256_slli_epi64(_mm256_mul_epi32(_mm256_srli_epi64(d, 32), _mm256_srli_epi64(f, 32)), 7);
        const __m256i x = _mm256_add_epi32(_mm256_madd_epi16(pair, baseWeights), _mm256_blend_epi32(even, odd, 0xAA));

        __m256i rl, rr;
        if constexpr (Whole) {
            rl = _mm256_mullo_epi32(x, left);
            rr = _mm256_mullo_epi32(x, right);
        } else {
            // The product's sign is the signs' difference; where either is 0 the bias drops out.
            const __m256i xh = _mm256_srai_epi32(x, 7);
            const __m256i xl = _mm256_and_si256(x, seven);
            const __m256i bl = _mm256_and_si256(_mm256_srai_epi32(_mm256_xor_si256(x, left), 31), half);
            const __m256i br = _mm256_and_si256(_mm256_srai_epi32(_mm256_xor_si256(x, right), 31), half);
            rl = _mm256_add_epi32(_mm256_mullo_epi32(xh, left),
                                  _mm256_srai_epi32(_mm256_add_epi32(_mm256_mullo_epi32(xl, left), bl), 7));
            rr = _mm256_add_epi32(_mm256_mullo_epi32(xh, right),
                                  _mm256_srai_epi32(_mm256_add_epi32(_mm256_mullo_epi32(xl, right), br), 7));
            left = _mm256_add_epi32(left, leftStep);
            right = _mm256_add_epi32(right, rightStep);
        }

        __m256i* slot = reinterpret_cast<__m256i*>(out + 16 * g);
        _mm256_storeu_si256(slot, _mm256_add_epi32(_mm256_loadu_si256(slot), _mm256_unpacklo_epi32(rl, rr)));
        _mm256_storeu_si256(slot + 1, _mm256_add_epi32(_mm256_loadu_si256(slot + 1), _mm256_unpackhi_epi32(rl, rr)));

        fraction = _mm256_add_epi32(fraction, fractionStep);
    }
    return advance(w, groups * 8);
}

// Four frames per turn in 64-bit lanes, for what is left and volumes of any size.
__attribute__((target("avx2"))) int mixRamp4(WideFrames& w, std::int32_t* out, int frames) {
    if (frames < 4) return 0;
    const int groups = frames / 4;
    const std::int64_t s = std::int64_t(w.step);
    const std::int64_t p = std::int64_t(w.position);
    __m256i pos = _mm256_set_epi64x(p + 3 * s, p + 2 * s, p + s, p);
    const __m256i posStep = _mm256_set1_epi64x(4 * s);
    __m256i left = _mm256_set_epi64x(w.left + 3 * w.leftStep, w.left + 2 * w.leftStep, w.left + w.leftStep, w.left);
    __m256i right =
        _mm256_set_epi64x(w.right + 3 * w.rightStep, w.right + 2 * w.rightStep, w.right + w.rightStep, w.right);
    const __m256i leftStep = _mm256_set1_epi64x(4 * std::int64_t(w.leftStep));
    const __m256i rightStep = _mm256_set1_epi64x(4 * std::int64_t(w.rightStep));

    for (int g = 0; g < groups; ++g) {
        const std::uint64_t q = std::uint64_t(p) + std::uint64_t(4 * g) * std::uint64_t(s);
        const int r0 = pairAt(w.data, q), r1 = pairAt(w.data, q + std::uint64_t(s));
        const int r2 = pairAt(w.data, q + 2 * std::uint64_t(s)), r3 = pairAt(w.data, q + 3 * std::uint64_t(s));
        const __m128i pair = _mm_set_epi32(r3, r2, r1, r0);
        const __m128i s0 = _mm_srai_epi32(_mm_slli_epi32(pair, 16), 16);
        const __m128i s1 = _mm_srai_epi32(pair, 16);
        const __m256i d = _mm256_cvtepi32_epi64(_mm_sub_epi32(s1, s0));
        const __m256i half = _mm256_srli_epi32(pos, 1);  // low dword: fraction >> 1
        // (d x (fraction >> 1)) >> 25 fits 32 bits, so a logical shift leaves the right low dword.
        const __m256i y = _mm256_srli_epi64(_mm256_mul_epi32(d, half), 25);
        const __m256i x = _mm256_add_epi32(_mm256_slli_epi32(_mm256_cvtepi32_epi64(s0), 6), y);

        // r = ((t >> 6) + (t < 0)) >> 1, which equals (t + (t < 0 ? 64 : 0)) >> 7.
        const __m256i tl = _mm256_mul_epi32(x, left);
        const __m256i tr = _mm256_mul_epi32(x, right);
        const __m256i rl = _mm256_srli_epi64(_mm256_add_epi64(tl, _mm256_slli_epi64(_mm256_srli_epi64(tl, 63), 6)), 7);
        const __m256i rr = _mm256_srli_epi64(_mm256_add_epi64(tr, _mm256_slli_epi64(_mm256_srli_epi64(tr, 63), 6)), 7);
        const __m256i both = _mm256_blend_epi32(rl, _mm256_slli_epi64(rr, 32), 0xAA);

        __m256i* slot = reinterpret_cast<__m256i*>(out + 8 * g);
        _mm256_storeu_si256(slot, _mm256_add_epi32(_mm256_loadu_si256(slot), both));

        pos = _mm256_add_epi64(pos, posStep);
        left = _mm256_add_epi64(left, leftStep);
        right = _mm256_add_epi64(right, rightStep);
    }
    return advance(w, groups * 4);
}

}  // namespace

int mixFramesAvx2(WideFrames& w, std::int32_t* out, int frames) {
    int done = 0;
    if (frames >= 8 && volumesFitLanes(w, frames))
        done = wholeSteadyVolumes(w) ? mix8<true>(w, out, frames) : mix8<false>(w, out, frames);
    return done + mixRamp4(w, out + 2 * done, frames - done);
}

__attribute__((target("avx2"))) static void spill(std::int32_t* mix, std::int64_t* totals, int values, bool first) {
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    if (first) {
        for (; i + 4 <= values; i += 4) {
            __m128i* m = reinterpret_cast<__m128i*>(mix + i);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(totals + i), _mm256_cvtepi32_epi64(_mm_loadu_si128(m)));
            _mm_storeu_si128(m, zero);
        }
    } else {
        for (; i + 4 <= values; i += 4) {
            __m128i* m = reinterpret_cast<__m128i*>(mix + i);
            __m256i* t = reinterpret_cast<__m256i*>(totals + i);
            _mm256_storeu_si256(t, _mm256_add_epi64(_mm256_loadu_si256(t), _mm256_cvtepi32_epi64(_mm_loadu_si128(m))));
            _mm_storeu_si128(m, zero);
        }
    }
    for (; i < values; ++i) {
        totals[i] = first ? mix[i] : totals[i] + mix[i];
        mix[i] = 0;
    }
}

__attribute__((target("avx2"))) static void settle(std::int32_t* mix, const std::int64_t* totals, int values) {
    constexpr std::int64_t limit = 0x7FFFFFFF;
    const __m256i high = _mm256_set1_epi64x(limit);
    const __m256i low = _mm256_set1_epi64x(-limit);
    const __m256i evens = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
    int i = 0;
    for (; i + 4 <= values; i += 4) {
        const __m256i v = _mm256_cvtepi32_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mix + i)));
        __m256i t = _mm256_add_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(totals + i)), v);
        t = _mm256_blendv_epi8(t, high, _mm256_cmpgt_epi64(t, high));
        t = _mm256_blendv_epi8(t, low, _mm256_cmpgt_epi64(low, t));
        const __m256i packed = _mm256_permutevar8x32_epi32(t, evens);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(mix + i), _mm256_castsi256_si128(packed));
    }
    for (; i < values; ++i) {
        const std::int64_t t = totals[i] + mix[i];
        mix[i] = std::int32_t(t > limit ? limit : t < -limit ? -limit : t);
    }
}

void spillAvx2(std::int32_t* mix, std::int64_t* totals, int values, bool first) { spill(mix, totals, values, first); }

void settleAvx2(std::int32_t* mix, const std::int64_t* totals, int values) { settle(mix, totals, values); }

// Full master volume (as every render has it) scales by 32768 / 32768: the multiply is left out.
template <bool FullVolume>
__attribute__((target("avx2"))) static void convertWide(const std::int32_t* mix, std::int16_t* out,
                                                        std::uint32_t masterVolume, std::uint32_t sums[2]) {
    // m = min((|v| + 8160) / 16320, 32767) as ((|v| + 8160) >> 6) / 255; the clamp comes first so
    // that m <= 32767. For every y = (|v| + 8160) >> 6 up to 32767 x 255 (exact in a float) the
    // product y x (1 / 255f) truncates to floor(y / 255): tried for every y.
    const __m256i half = _mm256_set1_epi32(8160);
    const __m256i most = _mm256_set1_epi32(32767 * 255);
    const __m256 reciprocal = _mm256_set1_ps(1.0f / 255.0f);
    const __m256i volume = _mm256_set1_epi32(std::int32_t(masterVolume));
    __m256i total = _mm256_setzero_si256();
    for (int i = 0; i < 2 * blockFrames; i += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mix + i));
        const __m256i a = _mm256_abs_epi32(v);  // |INT_MIN| reads as 2^31 unsigned
        const __m256i y = _mm256_min_epu32(_mm256_srli_epi32(_mm256_add_epi32(a, half), 6), most);
        const __m256i m = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(y), reciprocal));
        const __m256i o = FullVolume ? m : _mm256_srli_epi32(_mm256_mullo_epi32(m, volume), 15);
        total = _mm256_add_epi32(total, o);
        const __m256i signedOut = _mm256_sign_epi32(o, v);
        // Pack to 16 bits (all within range) and undo the lane interleave of the pack.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(signedOut, signedOut), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm256_castsi256_si128(packed));
    }
    alignas(32) std::uint32_t lanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), total);
    sums[0] += lanes[0] + lanes[2] + lanes[4] + lanes[6];
    sums[1] += lanes[1] + lanes[3] + lanes[5] + lanes[7];
}

bool convertBlockAvx2(const std::int32_t* mix, std::int16_t* out, std::uint32_t masterVolume, std::uint32_t sums[2]) {
    if (masterVolume > 32768) return false;
    if (masterVolume == 32768)
        convertWide<true>(mix, out, masterVolume, sums);
    else
        convertWide<false>(mix, out, masterVolume, sums);
    return true;
}

}  // namespace xm

#else

namespace xm {
bool avx2Here() { return false; }
int mixFramesAvx2(WideFrames&, std::int32_t*, int) { return 0; }
void spillAvx2(std::int32_t*, std::int64_t*, int, bool) {}
void settleAvx2(std::int32_t*, const std::int64_t*, int) {}
bool convertBlockAvx2(const std::int32_t*, std::int16_t*, std::uint32_t, std::uint32_t*) { return false; }
}  // namespace xm

#endif
