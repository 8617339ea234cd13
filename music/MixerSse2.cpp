// 128-bit integer vectors with SSE2 alone, which every x86-64 processor has. Bit for bit the same
// arithmetic as the one-frame loop in Mixer.cpp and convertSample.
#include "music/MixerVectors.h"

#include "music/Internal.h"
#include "music/MixerLanes.h"

// The web build and 64-bit ARM have their own four-lane paths (MixerSimd128.cpp, MixerNeon.cpp).
#if defined(__SSE2__) && !defined(__wasm_simd128__)
#include <emmintrin.h>

namespace xm {

bool sse2Here() { return true; }
const char* fourLanePathName() { return "sse2"; }

namespace {

using u32 = std::uint32_t;
using u64 = std::uint64_t;

// Four frames per turn in 32-bit lanes, for volumes within ±32767 over the pass. SSE2 has no
// signed 32-bit multiplies, so both products are built from the ones it has:
// - the interpolation's (d x f) >> 25 from unsigned 32 x 32 -> 64 products in even and odd lanes,
//   less f x 2^7 where d < 0; the result fits 32 bits, so a logical shift leaves it right;
// - the volume's from 16 x 16 -> 32 multiply-adds of x split at bit 7 into (x & 127, x >> 7):
//   with (v / 128, v) a whole multiple of 128 gives x x (v / 128) at once; otherwise (0, v) and
//   (v, 0) give the two halves of r = (x >> 7) x v + (((x & 127) x v + bias) >> 7), the bias 64
//   for a negative product, which is the one-frame loop's rounding exactly.
enum class Volumes { whole, steady, ramping };

// `steady`: volumes that stay and are not below 0, so the product's sign is x's; `whole`: steady
// whole multiples of 128 as well.
template <Volumes Kind>
int mix4(WideFrames& w, std::int32_t* out, int frames) {
    constexpr bool Whole = Kind == Volumes::whole;
    const int groups = frames / 4;
    const u64 s = w.step;
    const u64 p = w.position;
    __m128i fraction = _mm_setr_epi32(int(u32(p)), int(u32(p + s)), int(u32(p + 2 * s)), int(u32(p + 3 * s)));
    const __m128i fractionStep = _mm_set1_epi32(int(u32(4 * s)));
    const auto lanes = [](std::int32_t v, std::int32_t step) {
        return _mm_setr_epi32(v, int(u32(v) + u32(step)), int(u32(v) + 2 * u32(step)), int(u32(v) + 3 * u32(step)));
    };
    const auto whole = [](std::int32_t v) { return _mm_set1_epi32(int((u32(v / 128) & 0xFFFF) | (u32(v) << 16))); };
    __m128i left = Whole ? whole(w.left) : lanes(w.left, w.leftStep);
    __m128i right = Whole ? whole(w.right) : lanes(w.right, w.rightStep);
    // A steady volume's two halves for the multiply-adds, (0, v) and (v, 0).
    const __m128i leftHigh = _mm_set1_epi32(int(u32(w.left) << 16)), leftLow = _mm_set1_epi32(w.left & 0xFFFF);
    const __m128i rightHigh = _mm_set1_epi32(int(u32(w.right) << 16)), rightLow = _mm_set1_epi32(w.right & 0xFFFF);
    const __m128i leftStep = _mm_set1_epi32(int(4 * u32(w.leftStep)));
    const __m128i rightStep = _mm_set1_epi32(int(4 * u32(w.rightStep)));
    const __m128i lowHalves = _mm_set1_epi32(0xFFFF);
    const __m128i seven = _mm_set1_epi32(127);
    const __m128i half = _mm_set1_epi32(64);
    // Weights for each pair (s0, s1) in 16-bit halves: (-1, 1) and (64, 0).
    const __m128i differenceWeights = _mm_set1_epi32(0x0001FFFF);
    const __m128i baseWeights = _mm_set1_epi32(64);
    const std::int16_t* const data = w.data;

    for (int g = 0; g < groups; ++g) {
        const u64 q = p + u64(4 * g) * s;
        const int r0 = pairAt(data, q), r1 = pairAt(data, q + s), r2 = pairAt(data, q + 2 * s);
        const int r3 = pairAt(data, q + 3 * s);
        const __m128i pair = _mm_setr_epi32(r0, r1, r2, r3);
        // d = s1 - s0 and s0 x 64 by multiply-adds of the pair (s0, s1).
        const __m128i d = _mm_madd_epi16(pair, differenceWeights);
        const __m128i f = _mm_srli_epi32(fraction, 1);
        // Read unsigned, a negative d adds f x 2^32 to the product, which is f x 2^7 once shifted.
        const __m128i owed = _mm_and_si128(_mm_srai_epi32(d, 31), _mm_slli_epi32(f, 7));
        // Shifted up by 7, the 64-bit products hold (d x f) >> 25 in their high halves: frames 0
        // and 2 from the even lanes, 1 and 3 from the odd ones, gathered and put back in order.
        const __m128i even = _mm_slli_epi64(_mm_mul_epu32(d, f), 7);
        const __m128i odd = _mm_slli_epi64(
            _mm_mul_epu32(_mm_shuffle_epi32(d, _MM_SHUFFLE(3, 3, 1, 1)), _mm_shuffle_epi32(f, _MM_SHUFFLE(3, 3, 1, 1))),
            7);
        const __m128i highs =
            _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(even), _mm_castsi128_ps(odd), _MM_SHUFFLE(3, 1, 3, 1)));
        const __m128i product = _mm_shuffle_epi32(highs, _MM_SHUFFLE(3, 1, 2, 0));
        const __m128i x = _mm_add_epi32(_mm_madd_epi16(pair, baseWeights), _mm_sub_epi32(product, owed));
        const __m128i split = _mm_or_si128(_mm_slli_epi32(_mm_srai_epi32(x, 7), 16), _mm_and_si128(x, seven));

        __m128i rl, rr;
        if constexpr (Whole) {
            rl = _mm_madd_epi16(split, left);
            rr = _mm_madd_epi16(split, right);
        } else if constexpr (Kind == Volumes::steady) {
            const __m128i bias = _mm_and_si128(_mm_srai_epi32(x, 31), half);
            rl = _mm_add_epi32(_mm_madd_epi16(split, leftHigh),
                               _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(split, leftLow), bias), 7));
            rr = _mm_add_epi32(_mm_madd_epi16(split, rightHigh),
                               _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(split, rightLow), bias), 7));
        } else {
            // The product's sign is the signs' difference; where either is 0 the bias drops out.
            const __m128i bl = _mm_and_si128(_mm_srai_epi32(_mm_xor_si128(x, left), 31), half);
            const __m128i br = _mm_and_si128(_mm_srai_epi32(_mm_xor_si128(x, right), 31), half);
            const __m128i lowLeft = _mm_madd_epi16(split, _mm_and_si128(left, lowHalves));
            const __m128i lowRight = _mm_madd_epi16(split, _mm_and_si128(right, lowHalves));
            rl = _mm_add_epi32(_mm_madd_epi16(split, _mm_slli_epi32(left, 16)),
                               _mm_srai_epi32(_mm_add_epi32(lowLeft, bl), 7));
            rr = _mm_add_epi32(_mm_madd_epi16(split, _mm_slli_epi32(right, 16)),
                               _mm_srai_epi32(_mm_add_epi32(lowRight, br), 7));
            left = _mm_add_epi32(left, leftStep);
            right = _mm_add_epi32(right, rightStep);
        }

        __m128i* slot = reinterpret_cast<__m128i*>(out + 8 * g);
        _mm_storeu_si128(slot, _mm_add_epi32(_mm_loadu_si128(slot), _mm_unpacklo_epi32(rl, rr)));
        _mm_storeu_si128(slot + 1, _mm_add_epi32(_mm_loadu_si128(slot + 1), _mm_unpackhi_epi32(rl, rr)));

        fraction = _mm_add_epi32(fraction, fractionStep);
    }
    return advance(w, groups * 4);
}

// m = min((|v| + 8160) / 16320, 32767) as ((|v| + 8160) >> 6) / 255. With y = (|v| + 8160) >> 6,
// below 2^26 for every v, the float product y x (1 / 255f) truncates to floor(y / 255) wherever
// that is below 32767 and to at least 32767 above (tried for every y), so the saturating pack
// to 16 bits finishes the clamp.
inline __m128i quotients(__m128i v, __m128i sign) {
    const __m128i a = _mm_sub_epi32(_mm_xor_si128(v, sign), sign);  // |INT_MIN| reads as 2^31 unsigned
    const __m128i y = _mm_srli_epi32(_mm_add_epi32(a, _mm_set1_epi32(8160)), 6);
    return _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(y), _mm_set1_ps(1.0f / 255.0f)));
}

// Full master volume (as every render has it) scales by 32768 / 32768: the values are the
// quotients, summed and signed in 16-bit lanes.
void convertFull(const std::int32_t* mix, std::int16_t* out, std::uint32_t sums[2]) {
    const __m128i leftOnes = _mm_set1_epi32(1), rightOnes = _mm_set1_epi32(1 << 16);
    __m128i leftTotal = _mm_setzero_si128(), rightTotal = _mm_setzero_si128();
    for (int i = 0; i < 2 * blockFrames; i += 8) {
        const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mix + i));
        const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mix + i + 4));
        const __m128i s0 = _mm_srai_epi32(v0, 31), s1 = _mm_srai_epi32(v1, 31);
        const __m128i m = _mm_packs_epi32(quotients(v0, s0), quotients(v1, s1));  // left, right, ...
        leftTotal = _mm_add_epi32(leftTotal, _mm_madd_epi16(m, leftOnes));
        rightTotal = _mm_add_epi32(rightTotal, _mm_madd_epi16(m, rightOnes));
        const __m128i sign = _mm_packs_epi32(s0, s1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_sub_epi16(_mm_xor_si128(m, sign), sign));
    }
    alignas(16) std::uint32_t lanes[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), leftTotal);
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes + 4), rightTotal);
    sums[0] += lanes[0] + lanes[1] + lanes[2] + lanes[3];
    sums[1] += lanes[4] + lanes[5] + lanes[6] + lanes[7];
}

// Any other master volume: the quotients clamped in 32-bit lanes, then scaled.
void convertScaled(const std::int32_t* mix, std::int16_t* out, std::uint32_t masterVolume, std::uint32_t sums[2]) {
    const __m128i most = _mm_set1_epi32(32767);
    const __m128i volume = _mm_set1_epi32(std::int32_t(masterVolume));
    __m128i total = _mm_setzero_si128();
    const auto scaled = [&](__m128i v, __m128i sign) {
        __m128i m = quotients(v, sign);
        const __m128i over = _mm_cmpgt_epi32(m, most);
        m = _mm_or_si128(_mm_and_si128(over, most), _mm_andnot_si128(over, m));
        const __m128i o = _mm_srli_epi32(_mm_madd_epi16(m, volume), 15);
        total = _mm_add_epi32(total, o);
        return _mm_sub_epi32(_mm_xor_si128(o, sign), sign);
    };
    for (int i = 0; i < 2 * blockFrames; i += 8) {
        const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mix + i));
        const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mix + i + 4));
        const __m128i o0 = scaled(v0, _mm_srai_epi32(v0, 31));
        const __m128i o1 = scaled(v1, _mm_srai_epi32(v1, 31));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(o0, o1));
    }
    alignas(16) std::uint32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), total);
    sums[0] += lanes[0] + lanes[2];
    sums[1] += lanes[1] + lanes[3];
}

}  // namespace

int mixFramesSse2(WideFrames& w, std::int32_t* out, int frames) {
    // Louder voices than the multiply-adds take are left to the one-frame loop.
    if (frames < 4 || !volumesFitLanes(w, frames)) return 0;
    if (w.leftStep != 0 || w.rightStep != 0 || w.left < 0 || w.right < 0) return mix4<Volumes::ramping>(w, out, frames);
    if (w.left % 128 == 0 && w.right % 128 == 0) return mix4<Volumes::whole>(w, out, frames);
    return mix4<Volumes::steady>(w, out, frames);
}

bool convertBlockSse2(const std::int32_t* mix, std::int16_t* out, std::uint32_t masterVolume, std::uint32_t sums[2]) {
    if (masterVolume > 32768) return false;
    if (masterVolume == 32768)
        convertFull(mix, out, sums);
    else
        convertScaled(mix, out, masterVolume, sums);
    return true;
}

}  // namespace xm

#elif !defined(__wasm_simd128__) && !defined(ZARVIK_MIXER_NEON)

namespace xm {
bool sse2Here() { return false; }
const char* fourLanePathName() { return "sse2"; }
int mixFramesSse2(WideFrames&, std::int32_t*, int) { return 0; }
bool convertBlockSse2(const std::int32_t*, std::int16_t*, std::uint32_t, std::uint32_t*) { return false; }
}  // namespace xm

#endif
