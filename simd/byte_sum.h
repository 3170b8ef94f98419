#pragma once
// The exact sum of 8-bit values, each as its value (signed or unsigned). With AVX-512BW, 64
// values an instruction through sums of absolute differences from zero (eight sums of eight
// bytes), a signed byte biased by 128 first and the bias taken off after; with AVX2 the same in
// 32-byte vectors; otherwise, and for the last values, 16-bit lanes emptied into the total
// before a lane can overflow.

#include <algorithm>
#include <cstdint>
#include <type_traits>

#if defined(__AVX512BW__) || (defined(__AVX2__) && !defined(__AVX512F__))
#include <immintrin.h>
#endif

namespace QZ_Korvcore_V3 {

template <class T>
std::int64_t ByteSum(const T* p, std::int64_t n) {
    static_assert(std::is_integral_v<T> && sizeof(T) == 1);
    std::int64_t sum = 0;
    std::int64_t i = 0;
#if defined(__AVX512BW__)
    const __m512i bias = _mm512_set1_epi8(static_cast<char>(std::is_signed_v<T> ? 0x80 : 0));
    const __m512i zero = _mm512_setzero_si512();
    __m512i even = zero, odd = zero;
    for (; i + 128 <= n; i += 128) {
        even = _mm512_add_epi64(even, _mm512_sad_epu8(_mm512_xor_si512(_mm512_loadu_si512(p + i), bias), zero));
        odd = _mm512_add_epi64(odd, _mm512_sad_epu8(_mm512_xor_si512(_mm512_loadu_si512(p + i + 64), bias), zero));
    }
    alignas(64) std::int64_t eights[8];  // lane k: bytes 8k .. 8k + 7 of every 64
    _mm512_store_si512(eights, _mm512_add_epi64(even, odd));
    for (const std::int64_t part : eights) sum += part;
    if constexpr (std::is_signed_v<T>) sum -= 128 * i;
#elif defined(__AVX2__) && !defined(__AVX512F__)
    const __m256i bias = _mm256_set1_epi8(static_cast<char>(std::is_signed_v<T> ? 0x80 : 0));
    const __m256i zero = _mm256_setzero_si256();
    __m256i even = zero, odd = zero;
    for (; i + 64 <= n; i += 64) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 32));
        even = _mm256_add_epi64(even, _mm256_sad_epu8(_mm256_xor_si256(a, bias), zero));
        odd = _mm256_add_epi64(odd, _mm256_sad_epu8(_mm256_xor_si256(b, bias), zero));
    }
    alignas(32) std::int64_t eights[4];  // lane k: bytes 8k .. 8k + 7 of every 32
    _mm256_store_si256(reinterpret_cast<__m256i*>(eights), _mm256_add_epi64(even, odd));
    for (const std::int64_t part : eights) sum += part;
    if constexpr (std::is_signed_v<T>) sum -= 128 * i;
#endif
    // 256 values of at most 255 in magnitude fit a 16-bit lane: twice the lanes of a 32-bit sum.
    using Lane = std::conditional_t<std::is_signed_v<T>, std::int16_t, std::uint16_t>;
    constexpr std::int64_t kLanes = 32;
    constexpr std::int64_t kRun = kLanes * 256;
    while (n - i >= kLanes) {
        Lane lanes[kLanes] = {};
        const std::int64_t runEnd = i + std::min(kRun, (n - i) / kLanes * kLanes);
        for (; i < runEnd; i += kLanes)
            for (std::int64_t k = 0; k < kLanes; ++k) lanes[k] = static_cast<Lane>(lanes[k] + p[i + k]);
        for (std::int64_t k = 0; k < kLanes; ++k) sum += lanes[k];
    }
    for (; i < n; ++i) sum += p[i];
    return sum;
}

}  // namespace QZ_Korvcore_V3
