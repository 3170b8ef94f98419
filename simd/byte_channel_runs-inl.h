// Products of 888 pixels in 512-bit (or 256-bit) vectors. Each channel's exact product of two
// bytes fits 16 bits: it is held at 255, or for the hue of an HSV pixel kept modulo 256; the
// fourth byte is the target's. In memory a pixel is its third, second and first channel, then the fourth byte. The
// even and the odd bytes of a vector are multiplied in 16-bit lanes of their own: a dozen
// instructions for 16 pixels, where the compiler's byte loop widened, permuted and blended twice
// as many for 8.
// Included once per target (no include guard of its own).

#include <cstdint>

#include <hwy/highway.h>

#if defined(KORV_SIMD_BYTE_CHANNEL_RUNS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_SIMD_BYTE_CHANNEL_RUNS_INL_H_
#undef KORV_SIMD_BYTE_CHANNEL_RUNS_INL_H_
#else
#define KORV_SIMD_BYTE_CHANNEL_RUNS_INL_H_
#endif

#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL || HWY_TARGET == HWY_AVX2
#include <immintrin.h>
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::byte_channel_runs::HWY_NAMESPACE {

// x = x * y over the whole vectors of 16 pixels (8 with 256-bit vectors) in bytes [0, bytes); y
// moves with x, or with `repeat` its first 64 bytes (32) serve every vector (the value form).
// `cyclicFirst`: the first channel modulo 256. Returns how many bytes it did (none without
// 512-bit or 256-bit integer vectors).
inline std::int64_t ProductRuns([[maybe_unused]] std::uint8_t* x, [[maybe_unused]] const std::uint8_t* y,
                                [[maybe_unused]] std::int64_t bytes, [[maybe_unused]] bool repeat,
                                [[maybe_unused]] bool cyclicFirst) {
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
    constexpr __mmask64 kFirst = 0x4444444444444444ull, kFourth = 0x8888888888888888ull;
    const __mmask64 cyclic = cyclicFirst ? kFirst : 0;
    const __m512i low = _mm512_set1_epi16(0x00FF);
    std::int64_t k = 0;
    for (; k + 64 <= bytes; k += 64) {
        const __m512i xv = _mm512_loadu_si512(x + k), yv = _mm512_loadu_si512(y + (repeat ? 0 : k));
        const __m512i even = _mm512_mullo_epi16(_mm512_and_si512(xv, low), _mm512_and_si512(yv, low));
        const __m512i odd = _mm512_mullo_epi16(_mm512_srli_epi16(xv, 8), _mm512_srli_epi16(yv, 8));
        const __m512i held =
            _mm512_or_si512(_mm512_min_epu16(even, low), _mm512_slli_epi16(_mm512_min_epu16(odd, low), 8));
        const __m512i wrapped = _mm512_or_si512(_mm512_and_si512(even, low), _mm512_slli_epi16(odd, 8));
        const __m512i r = _mm512_mask_mov_epi8(held, cyclic, wrapped);
        _mm512_storeu_si512(x + k, _mm512_mask_mov_epi8(r, kFourth, xv));
    }
    return k;
#elif HWY_TARGET == HWY_AVX2
    // Byte masks: the first channel (where cyclic) and the fourth byte of every pixel.
    const __m256i first = _mm256_set1_epi32(cyclicFirst ? 0x00FF0000 : 0);
    const __m256i fourth = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i low = _mm256_set1_epi16(0x00FF);
    std::int64_t k = 0;
    for (; k + 32 <= bytes; k += 32) {
        const __m256i xv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + k));
        const __m256i yv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y + (repeat ? 0 : k)));
        const __m256i even = _mm256_mullo_epi16(_mm256_and_si256(xv, low), _mm256_and_si256(yv, low));
        const __m256i odd = _mm256_mullo_epi16(_mm256_srli_epi16(xv, 8), _mm256_srli_epi16(yv, 8));
        const __m256i held =
            _mm256_or_si256(_mm256_min_epu16(even, low), _mm256_slli_epi16(_mm256_min_epu16(odd, low), 8));
        const __m256i wrapped = _mm256_or_si256(_mm256_and_si256(even, low), _mm256_slli_epi16(odd, 8));
        const __m256i r = _mm256_blendv_epi8(held, wrapped, first);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(x + k), _mm256_blendv_epi8(r, xv, fourth));
    }
    return k;
#else
    return 0;
#endif
}

}  // namespace QZ_Korvcore_V3::byte_channel_runs::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
