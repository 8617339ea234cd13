// Four frames per turn with 256-bit integer vectors, chosen at run time where the processor has
// them. Bit for bit the same arithmetic as the one-frame loop in Mixer.cpp.
#include "music/MixerWide.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

#include <cstring>

namespace xm {

bool wideFramesAvailable() {
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

__attribute__((target("avx2"))) int mixWideFrames(WideFrames& w, std::int32_t* out, int frames) {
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
        // data[whole] in the low and data[whole + 1] in the high half of one 32-bit read.
        const std::uint64_t q = std::uint64_t(p) + std::uint64_t(4 * g) * std::uint64_t(s);
        int w0, w1, w2, w3;
        std::memcpy(&w0, w.data + (q >> 32), 4);
        std::memcpy(&w1, w.data + ((q + std::uint64_t(s)) >> 32), 4);
        std::memcpy(&w2, w.data + ((q + 2 * std::uint64_t(s)) >> 32), 4);
        std::memcpy(&w3, w.data + ((q + 3 * std::uint64_t(s)) >> 32), 4);
        const __m128i pair = _mm_set_epi32(w3, w2, w1, w0);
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
    const int done = groups * 4;
    w.position += std::uint64_t(done) * w.step;
    w.left += done * w.leftStep;
    w.right += done * w.rightStep;
    return done;
}

}  // namespace xm

#else

namespace xm {
bool wideFramesAvailable() { return false; }
int mixWideFrames(WideFrames&, std::int32_t*, int) { return 0; }
}  // namespace xm

#endif
