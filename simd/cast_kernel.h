#pragma once
// The plain-cast rule of base/numeric_cast.h in a form without branches, for loops that
// convert whole pixel blocks in vector lanes: a floating value in the 32-bit range truncates,
// anything else (NaN, infinities, out of range) gives the smallest 32-bit integer, and a target
// narrower than 32 bits keeps the low bits. The results equal NumericCast's for every input.

#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "simd/cast_lines.h"

#if defined(__AVX512F__) && defined(__AVX512BW__) && defined(__AVX512VL__)
#include <immintrin.h>
#define KORV_CAST_KERNEL_AVX512 1
#elif defined(KORV_CAST_LINES_AVX2)
#define KORV_CAST_KERNEL_AVX2 1
#endif

namespace QZ_Korvcore_V3 {

template <class I, class F>
inline I TruncLane(F v) {
    static_assert(std::is_integral_v<I> && sizeof(I) <= 4 && std::is_floating_point_v<F>);
    bool inRange;
    if constexpr (std::is_same_v<F, float>) inRange = v >= -2147483648.0f && v < 2147483648.0f;
    else inRange = v > -2147483649.0 && v < 2147483648.0;
    // The cast sees only in-range values (0 for the others), so it is defined everywhere; the
    // select then puts the indefinite integer in place.
    const F safe = inRange ? v : F(0);
    const std::int32_t t = static_cast<std::int32_t>(safe);
    return static_cast<I>(inRange ? t : std::numeric_limits<std::int32_t>::min());
}

// One ordinal value to the ordinal type D by the plain-cast rule.
template <class D, class S>
inline D CastLane(S v) {
    if constexpr (std::is_integral_v<D> && std::is_floating_point_v<S>) return TruncLane<D>(v);
    else return static_cast<D>(v);
}

namespace cast_detail {

#ifdef KORV_CAST_KERNEL_AVX512
// The processor's truncating conversion is the rule itself: it gives the smallest 32-bit
// integer for NaN, infinities and every value outside the range, so no range test and no
// selects are written out.
// The zero-masked forms with every lane set are the plain instructions; the unmasked ones pass
// GCC 12 an undefined vector it warns about.
inline __m512i TruncVector(__m512 v) { return _mm512_maskz_cvttps_epi32(0xFFFF, v); }
inline __m256i TruncVector(__m512d v) { return _mm512_maskz_cvttpd_epi32(0xFF, v); }
inline __m512i TruncRun(const float* p) { return TruncVector(_mm512_loadu_ps(p)); }
inline __m256i TruncRun(const double* p) { return TruncVector(_mm512_loadu_pd(p)); }

// A run of 32-bit results stored as I: the narrowing stores keep the low bits.
template <class I>
inline void StoreRun(I* to, __m512i v) {
    if constexpr (sizeof(I) == 4) _mm512_storeu_si512(to, v);
    else if constexpr (sizeof(I) == 2)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm512_maskz_cvtepi32_epi16(0xFFFF, v));
    else _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm512_maskz_cvtepi32_epi8(0xFFFF, v));
}
template <class I>
inline void StoreRun(I* to, __m256i v) {
    if constexpr (sizeof(I) == 4) _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), v);
    else if constexpr (sizeof(I) == 2)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm256_maskz_cvtepi32_epi16(0xFF, v));
    else _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm256_maskz_cvtepi32_epi8(0xFF, v));
}

// The whole runs of one 512-bit source vector over n >= 0 elements; returns the count left
// after them (fewer than a run).
template <class F, class I>
inline std::int64_t TruncRuns(const F* from, I* to, std::int64_t n) {
    constexpr std::int64_t kRun = 64 / sizeof(F);
    const std::int64_t rest = n & (kRun - 1);
    for (std::int64_t i = 0; i < n - rest; i += kRun) StoreRun(to + i, TruncRun(from + i));
    return rest;
}
#endif

#ifdef KORV_CAST_KERNEL_AVX2
// With AVX2 the truncating conversions of cast_lines.h make whole 32-byte lines of results, in
// place of the plain loop's range test, selects and narrowing store per vector.
inline __m256i TruncStep(const float* p) { return TruncEight(p); }
inline __m128i TruncStep(const double* p) { return _mm256_cvttpd_epi32(_mm256_loadu_pd(p)); }

// The whole lines of results over n >= 0 elements; returns how many elements they covered.
// Out of line: callers convert arrays of a vector of lanes too, where the inlined reads of
// several vectors, never reached there, drew array-bounds warnings.
template <class F, class I>
[[gnu::noinline]] std::int64_t TruncLines(const F* from, I* to, std::int64_t n) {
    constexpr std::int64_t kLine = 32 / sizeof(I);
    std::int64_t i = 0;
    for (; i + kLine <= n; i += kLine) _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i), Line32<F, I>(from + i));
    return i;
}

// The results of one vector of source values stored as I: the low bits of each, in order.
template <class I>
inline void StoreStep(I* to, __m256i v) {
    if constexpr (sizeof(I) == 4) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), v);
    } else {
        const __m256i low = _mm256_and_si256(v, _mm256_set1_epi32(sizeof(I) == 2 ? 0xFFFF : 0xFF));
        const __m128i words = _mm_packus_epi32(_mm256_castsi256_si128(low), _mm256_extracti128_si256(low, 1));
        if constexpr (sizeof(I) == 2) _mm_storeu_si128(reinterpret_cast<__m128i*>(to), words);
        else _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_packus_epi16(words, words));
    }
}
template <class I>
inline void StoreStep(I* to, __m128i v) {
    if constexpr (sizeof(I) == 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), v);
    } else if constexpr (sizeof(I) == 2) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to),
                         _mm_shuffle_epi8(v, _mm_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1)));
    } else {
        const int four = _mm_cvtsi128_si32(
            _mm_shuffle_epi8(v, _mm_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1)));
        std::memcpy(to, &four, sizeof four);
    }
}

// Whole lines where there are any, then one source vector at a time; returns the count left
// after them (fewer than a vector).
template <class F, class I>
inline std::int64_t TruncRuns(const F* from, I* to, std::int64_t n) {
    constexpr std::int64_t kStep = 32 / sizeof(F);
    std::int64_t i = n >= 32 / static_cast<std::int64_t>(sizeof(I)) ? TruncLines(from, to, n) : 0;
    for (; i + kStep <= n; i += kStep) StoreStep(to + i, TruncStep(from + i));
    return n - i;
}
#endif

}  // namespace cast_detail

// to[i] = CastLane<D>(from[i]) for i in [0, n); from and to do not overlap.
template <class S, class D>
inline void CastRange(const S* from, D* to, std::int64_t n) {
#ifdef KORV_CAST_LINES
    if constexpr (sizeof(D) < sizeof(S) && sizeof(D) <= 2) {
        // A conversion to a narrower 8- or 16-bit type stores its whole 64-byte lines of result
        // at once (cast_lines.h). Into 32 bits from doubles, joining the halves of a line first
        // ran slower than storing each half.
        constexpr std::int64_t kLine = 64 / sizeof(D);
        std::int64_t i = 0;
        for (; i + kLine <= n; i += kLine) _mm512_storeu_si512(to + i, cast_detail::Line<S, D>(from + i));
        from += i;
        to += i;
        n -= i;
    }
#endif
#if defined(KORV_CAST_KERNEL_AVX512) || defined(KORV_CAST_KERNEL_AVX2)
    if constexpr (std::is_integral_v<D> && sizeof(D) <= 4 && std::is_floating_point_v<S>) {
        if (n <= 0) return;
        const std::int64_t rest = cast_detail::TruncRuns(from, to, n);
        from += n - rest;
        to += n - rest;
        for (std::int64_t i = 0; i < rest; ++i) to[i] = TruncLane<D>(from[i]);
        return;
    }
#endif
#pragma omp simd
    for (std::int64_t i = 0; i < n; ++i) to[i] = CastLane<D>(from[i]);
}

}  // namespace QZ_Korvcore_V3
