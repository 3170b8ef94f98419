// Division by an image in whole vectors: 512-bit ones for machines that have them, 256-bit ones
// (AVX2) for the others. A 512-bit division costs less per element than a 256-bit one, which
// GCC 12 does not find by itself.
// Only while the vectors stored start on 64-byte lines: one that spans two lines makes the loop
// slower than the 256-bit one (the callers divide up to the first line boundary first).
// Reals: a zero divisor (+0 or -0; NaN is none) divides by 1 and its lane is then +0.
// 32-bit integers: a vector whose dividends all lie inside float's exact range (|x| < 2^24; pixel data
// almost always does) is divided in float: the correctly rounded quotient, truncated, is the
// exact one there. A vector holding a wider dividend is divided in double (exact for every
// 32-bit pair) instead; one test per vector, not per element, and no second pass.
// The element rules are those of DividedElementIn in core/image_operator_rules.h: a zero divisor
// gives 0 (and is reported), -1 negates with wrap-around (the remainder then is 0). With AVX2 the
// 8- and 16-bit elements take vectors of their own too (DivideNarrowIn's rule). The other
// targets have no runs: their functions do no element, and the plain loops divide them all.
// Included once per target (no include guard of its own).

#include <cstdint>
#include <limits>
#include <type_traits>

#include <hwy/highway.h>

#if defined(KORV_SIMD_DIVISION_RUNS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_SIMD_DIVISION_RUNS_INL_H_
#undef KORV_SIMD_DIVISION_RUNS_INL_H_
#else
#define KORV_SIMD_DIVISION_RUNS_INL_H_
#endif

#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL || HWY_TARGET == HWY_AVX2
#include <immintrin.h>
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::operator_rules::HWY_NAMESPACE {

// The width of the target's division runs in bits: 512, 256, or 0 without them.
inline constexpr int kDivisionRunBits =
    HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL ? 512 : HWY_TARGET == HWY_AVX2 ? 256 : 0;

#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
// A zero divisor is replaced by infinity: any finite dividend divided by it gives 0, the
// quotient that lane needs. -1 needs no case of its own: the negated dividend is exact in float
// inside its range, and the double quotient 2^31 of the smallest int comes out of the
// truncation as the smallest int, the wrapped negation. The zero-masked forms with every lane
// set are the plain instructions; the unmasked ones pass GCC 12 an undefined vector it warns
// about.

// The sixteen elements at t and s divided in double, eight at a time.
template <bool kRemainder>
inline void DivideSixteenInDouble(std::int32_t* t, const std::int32_t* s) {
    const __m512d inf = _mm512_set1_pd(std::numeric_limits<double>::infinity());
    for (int h = 0; h < 16; h += 8) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + h));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + h));
        const __mmask8 zeroLanes = _mm256_cmpeq_epi32_mask(y, _mm256_setzero_si256());
        const __m512d divisor = _mm512_mask_mov_pd(_mm512_maskz_cvtepi32_pd(0xFF, y), zeroLanes, inf);
        __m256i q = _mm512_maskz_cvttpd_epi32(0xFF, _mm512_div_pd(_mm512_maskz_cvtepi32_pd(0xFF, x), divisor));
        if constexpr (kRemainder)
            q = _mm256_maskz_sub_epi32(static_cast<__mmask8>(~zeroLanes), x, _mm256_mullo_epi32(q, y));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(t + h), q);
    }
}

// t[i] = t[i] / s[i] (or the remainder) for the whole vectors of [0, n); returns how many
// elements they covered and sets zeroSeen when a divisor was zero.
template <bool kRemainder>
std::int64_t DivideInt32Runs(std::int32_t* t, const std::int32_t* s, std::int64_t n, bool& zeroSeen) {
    const __m512i zero = _mm512_setzero_si512();
    const __m512 inf = _mm512_set1_ps(std::numeric_limits<float>::infinity());
    const __m512i below = _mm512_set1_epi32((1 << 24) - 1);
    const __m512i twiceBelow = _mm512_set1_epi32(2 * ((1 << 24) - 1));
    __m512i smallest = _mm512_set1_epi32(-1);  // the unsigned minimum of the divisors, 0 when one was 0
    std::int64_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m512i x = _mm512_loadu_si512(t + i);
        const __m512i y = _mm512_loadu_si512(s + i);
        smallest = _mm512_maskz_min_epu32(0xFFFF, smallest, y);
        // |x| >= 2^24 somewhere: an unsigned comparison of x + (2^24 - 1).
        if (_mm512_cmpgt_epu32_mask(_mm512_add_epi32(x, below), twiceBelow) != 0) [[unlikely]] {
            DivideSixteenInDouble<kRemainder>(t + i, s + i);
            continue;
        }
        const __mmask16 zeroLanes = _mm512_cmpeq_epi32_mask(y, zero);
        const __m512 divisor = _mm512_mask_mov_ps(_mm512_maskz_cvtepi32_ps(0xFFFF, y), zeroLanes, inf);
        __m512i q = _mm512_maskz_cvttps_epi32(0xFFFF, _mm512_div_ps(_mm512_maskz_cvtepi32_ps(0xFFFF, x), divisor));
        if constexpr (kRemainder)
            q = _mm512_maskz_sub_epi32(static_cast<__mmask16>(~zeroLanes), x, _mm512_mullo_epi32(q, y));
        _mm512_storeu_si512(t + i, q);
    }
    zeroSeen = _mm512_cmpeq_epi32_mask(smallest, zero) != 0;
    return i;
}

// t[i] = t[i] / s[i] for the whole vectors of [0, n) of float or double elements; returns how
// many elements they covered and sets zeroSeen when a divisor was zero.
// The divisor's zero lanes are left out of the division (a masked lane raises nothing) and set to +0.
inline std::int64_t DivideRealRuns(float* t, const float* s, std::int64_t n, bool& zeroSeen) {
    const __m512 zero = _mm512_setzero_ps();
    __mmask16 zeros = 0;
    std::int64_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m512 y = _mm512_loadu_ps(s + i);
        const __mmask16 zeroLanes = _mm512_cmp_ps_mask(y, zero, _CMP_EQ_OQ);
        _mm512_storeu_ps(t + i, _mm512_maskz_div_ps(static_cast<__mmask16>(~zeroLanes), _mm512_loadu_ps(t + i), y));
        zeros |= zeroLanes;
    }
    zeroSeen = zeros != 0;
    return i;
}
inline std::int64_t DivideRealRuns(double* t, const double* s, std::int64_t n, bool& zeroSeen) {
    const __m512d zero = _mm512_setzero_pd();
    __mmask8 zeros = 0;
    std::int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m512d y = _mm512_loadu_pd(s + i);
        const __mmask8 zeroLanes = _mm512_cmp_pd_mask(y, zero, _CMP_EQ_OQ);
        _mm512_storeu_pd(t + i, _mm512_maskz_div_pd(static_cast<__mmask8>(~zeroLanes), _mm512_loadu_pd(t + i), y));
        zeros |= zeroLanes;
    }
    zeroSeen = zeros != 0;
    return i;
}

#elif HWY_TARGET == HWY_AVX2
// The same divisions in 256-bit vectors, in place of the plain loops, which divide 32-bit elements
// in double and keep the narrow ones' zero tests in 32-bit lanes. A zero divisor is no case of its
// own in the vectors: its quotient, infinity or NaN, truncates to the smallest 32-bit integer,
// whose low 8 and 16 bits are 0, the quotient the narrow elements need; the 32-bit quotients and
// the remainders at zero divisors are set to 0 afterwards, only where a divisor was zero (an error
// the operation reports).

// The eight elements at t and s divided in double, four at a time.
template <bool kRemainder>
inline void DivideEightInDouble(std::int32_t* t, const std::int32_t* s) {
    for (int h = 0; h < 8; h += 4) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + h));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + h));
        __m128i q = _mm256_cvttpd_epi32(_mm256_div_pd(_mm256_cvtepi32_pd(x), _mm256_cvtepi32_pd(y)));
        if constexpr (kRemainder) q = _mm_sub_epi32(x, _mm_mullo_epi32(q, y));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(t + h), q);
    }
}

// The eight elements x and y, all with |x| < 2^24, divided in float into t.
template <bool kRemainder>
inline void DivideEightInFloat(std::int32_t* t, __m256 x, __m256i xi, __m256i y) {
    __m256i q = _mm256_cvttps_epi32(_mm256_div_ps(x, _mm256_cvtepi32_ps(y)));
    if constexpr (kRemainder) q = _mm256_sub_epi32(xi, _mm256_mullo_epi32(q, y));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(t), q);
}

// t[i] = 0 where s[i] is 0, for i in [0, n).
template <class T>
inline void ZeroWhereDivisorIsZero(T* t, const T* s, std::int64_t n) {
#pragma omp simd
    for (std::int64_t i = 0; i < n; ++i) t[i] = s[i] == 0 ? T{0} : t[i];
}

// t[i] = t[i] / s[i] (or the remainder) for the whole pairs of vectors of [0, n); returns how
// many elements they covered and sets zeroSeen when a divisor was zero. Two vectors a step keep
// the divider busy.
template <bool kRemainder>
std::int64_t DivideInt32Runs(std::int32_t* t, const std::int32_t* s, std::int64_t n, bool& zeroSeen) {
    // |x| >= 2^24 exactly where the magnitude of x in float is at least 2^24.
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
    const __m256 wide = _mm256_set1_ps(16777216.0f);
    __m256i smallest = _mm256_set1_epi32(-1);  // the unsigned minimum of the divisors, 0 when one was 0
    std::int64_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + i));
        const __m256i x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + i + 8));
        const __m256i y0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i y1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 8));
        smallest = _mm256_min_epu32(smallest, _mm256_min_epu32(y0, y1));
        const __m256 xf0 = _mm256_cvtepi32_ps(x0), xf1 = _mm256_cvtepi32_ps(x1);
        const __m256 larger = _mm256_max_ps(_mm256_and_ps(xf0, magnitude), _mm256_and_ps(xf1, magnitude));
        if (_mm256_movemask_ps(_mm256_cmp_ps(larger, wide, _CMP_GE_OQ)) != 0) [[unlikely]] {
            DivideEightInDouble<kRemainder>(t + i, s + i);
            DivideEightInDouble<kRemainder>(t + i + 8, s + i + 8);
            continue;
        }
        DivideEightInFloat<kRemainder>(t + i, xf0, x0, y0);
        DivideEightInFloat<kRemainder>(t + i + 8, xf1, x1, y1);
    }
    zeroSeen = _mm256_movemask_epi8(_mm256_cmpeq_epi32(smallest, _mm256_setzero_si256())) != 0;
    if (zeroSeen) [[unlikely]] ZeroWhereDivisorIsZero(t, s, i);
    return i;
}

// t[i] = t[i] / s[i] for the whole pairs of vectors of [0, n) of float or double elements;
// returns how many elements they covered and sets zeroSeen when a divisor was zero. Each lane
// divides by its own divisor, a zero one too (its infinity or NaN raises no trap), and the
// zero lanes are then set to +0. Two vectors a step, as above.
template <class T>
inline std::int64_t DivideRealRuns(T* t, const T* s, std::int64_t n, bool& zeroSeen) {
    static_assert(std::is_floating_point_v<T>);
    namespace hn = hwy::HWY_NAMESPACE;
    const hn::Full256<T> d;
    constexpr std::int64_t kStep = 32 / sizeof(T);
    const auto zero = hn::Zero(d);
    auto zeros = zero;
    std::int64_t i = 0;
    for (; i + 2 * kStep <= n; i += 2 * kStep) {
        const auto y0 = hn::LoadU(d, s + i), y1 = hn::LoadU(d, s + i + kStep);
        const auto zero0 = hn::VecFromMask(d, hn::Eq(y0, zero)), zero1 = hn::VecFromMask(d, hn::Eq(y1, zero));
        zeros = hn::Or(zeros, hn::Or(zero0, zero1));
        hn::StoreU(hn::AndNot(zero0, hn::Div(hn::LoadU(d, t + i), y0)), d, t + i);
        hn::StoreU(hn::AndNot(zero1, hn::Div(hn::LoadU(d, t + i + kStep), y1)), d, t + i + kStep);
    }
    zeroSeen = !hn::AllFalse(d, hn::MaskFromVec(zeros));
    return i;
}

// The low 16 bits of the lanes of a and then of b, in order: masked to them, the saturating
// packs keep them; the packs work within 128-bit halves, a permute puts the halves in order.
inline __m256i LowWords(__m256i a, __m256i b) {
    const __m256i low = _mm256_set1_epi32(0xFFFF);
    return _mm256_permute4x64_epi64(_mm256_packus_epi32(_mm256_and_si256(a, low), _mm256_and_si256(b, low)), 0xD8);
}
// The low bytes of the lanes of a, b, c and d, in order.
inline __m256i LowBytes(__m256i a, __m256i b, __m256i c, __m256i d) {
    const __m256i low = _mm256_set1_epi32(0xFF);
    const __m256i ab = _mm256_packus_epi32(_mm256_and_si256(a, low), _mm256_and_si256(b, low));
    const __m256i cd = _mm256_packus_epi32(_mm256_and_si256(c, low), _mm256_and_si256(d, low));
    return _mm256_permutevar8x32_epi32(_mm256_packus_epi16(ab, cd), _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
}

// Eight 8- or 16-bit elements from p as 32-bit integers.
template <class T>
inline __m256i EightAsInt32s(const T* p) {
    if constexpr (sizeof(T) == 2) {
        return _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    } else {
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        if constexpr (std::is_signed_v<T>) return _mm256_cvtepi8_epi32(bytes);
        else return _mm256_cvtepu8_epi32(bytes);
    }
}

// The truncated quotients (or remainders) of the eight elements at x and y as 32-bit integers.
// Every quotient of two such values is exact in float after truncation; the smallest value
// divided by -1 gives 2^7 or 2^15, whose low bits are the wrapped negation.
template <bool kRemainder, class T>
inline __m256i DivideEight(const T* x, const T* y) {
    const __m256i xi = EightAsInt32s(x), yi = EightAsInt32s(y);
    const __m256i q = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(xi), _mm256_cvtepi32_ps(yi)));
    if constexpr (kRemainder) return _mm256_sub_epi32(xi, _mm256_mullo_epi32(q, yi));
    else return q;
}

// 8- and 16-bit elements by DivideNarrowIn's rule in core/image_operator_rules.h, a 32-byte
// vector at a time: t[i] = t[i] / s[i] (or the remainder) for the whole vectors of [0, n);
// returns how many elements they covered and sets zeroSeen when a divisor was zero.
template <bool kRemainder, class T>
std::int64_t DivideNarrowRuns(T* t, const T* s, std::int64_t n, bool& zeroSeen) {
    static_assert(std::is_integral_v<T> && sizeof(T) <= 2);
    constexpr std::int64_t kLanes = 32 / sizeof(T);
    __m256i smallest = _mm256_set1_epi32(-1);  // the unsigned minimum of the divisors, 0 when one was 0
    std::int64_t i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        smallest = sizeof(T) == 1 ? _mm256_min_epu8(smallest, y) : _mm256_min_epu16(smallest, y);
        const auto eight = [&](std::int64_t k) { return DivideEight<kRemainder>(t + i + k, s + i + k); };
        const __m256i q = sizeof(T) == 1 ? LowBytes(eight(0), eight(8), eight(16), eight(24))
                                         : LowWords(eight(0), eight(8));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(t + i), q);
    }
    const __m256i zero = _mm256_setzero_si256();
    const __m256i zeroLanes = sizeof(T) == 1 ? _mm256_cmpeq_epi8(smallest, zero) : _mm256_cmpeq_epi16(smallest, zero);
    zeroSeen = _mm256_movemask_epi8(zeroLanes) != 0;
    if (kRemainder && zeroSeen) [[unlikely]] ZeroWhereDivisorIsZero(t, s, i);
    return i;
}
#endif

#if HWY_TARGET != HWY_AVX3 && HWY_TARGET != HWY_AVX3_DL && HWY_TARGET != HWY_AVX2
template <bool kRemainder>
std::int64_t DivideInt32Runs(std::int32_t*, const std::int32_t*, std::int64_t, bool& zeroSeen) {
    zeroSeen = false;
    return 0;
}
template <class T>
std::int64_t DivideRealRuns(T*, const T*, std::int64_t, bool& zeroSeen) {
    zeroSeen = false;
    return 0;
}
#endif
#if HWY_TARGET != HWY_AVX2
template <bool kRemainder, class T>
std::int64_t DivideNarrowRuns(T*, const T*, std::int64_t, bool& zeroSeen) {
    zeroSeen = false;
    return 0;
}
#endif

}  // namespace QZ_Korvcore_V3::operator_rules::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
