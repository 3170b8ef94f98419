#pragma once
// One 64-byte line of a conversion's result made in registers from the source values it takes,
// by the plain-cast rule of cast_kernel.h: floating values truncate (the smallest 32-bit integer
// for NaN, infinities and values out of range), integers keep their low bits, conversions to
// floating values round to nearest. The narrowing ones gather the low parts of several vectors
// by permutes and store once, not with a narrowing move per vector. With AVX2, 32-byte lines.

#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__AVX512F__) && defined(__AVX512BW__) && defined(__AVX512VL__) && defined(__AVX512DQ__)
#include <immintrin.h>
#define KORV_CAST_LINES 1
#endif
#if defined(KORV_CAST_LINES) && defined(__AVX512VBMI__)
#define KORV_CAST_BYTE_PERMUTE 1
#endif
#if defined(__AVX2__) && !defined(__AVX512F__)
#include <immintrin.h>
#define KORV_CAST_LINES_AVX2 1
#endif

namespace QZ_Korvcore_V3::cast_detail {

#ifdef KORV_CAST_LINES
// The zero-masked forms with every lane set are the plain instructions: the unmasked ones pass
// GCC 12 an undefined vector it warns about.
inline __m512i Join(__m256i low, __m256i high) {
    return _mm512_maskz_inserti64x4(0xFF, _mm512_maskz_inserti64x4(0x0F, _mm512_setzero_si512(), low, 0), high, 1);
}

// The 64 source bytes at p, p anywhere.
struct Unaligned {
    __m512i operator()(const void* p) const { return _mm512_loadu_si512(p); }
};

// 16 values from p as 32-bit integers by the plain-cast rule: bytes widen (signed ones with
// their sign), and the processor's truncation gives the smallest 32-bit integer for NaN,
// infinities and values out of range. Whole vectors of 32-bit and wider values come by `load`.
template <class Load = Unaligned>
inline __m512i Int32Lanes(const unsigned char* p, Load = {}) {
    return _mm512_maskz_cvtepu8_epi32(0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}
template <class Load = Unaligned>
inline __m512i Int32Lanes(const char* p, Load = {}) {
    return _mm512_maskz_cvtepi8_epi32(0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}
template <class Load = Unaligned>
inline __m512i Int32Lanes(const short* p, Load = {}) {
    return _mm512_maskz_cvtepi16_epi32(0xFFFF, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
}
template <class Load = Unaligned>
inline __m512i Int32Lanes(const std::int32_t* p, Load load = {}) {
    return load(p);
}
template <class Load = Unaligned>
inline __m512i Int32Lanes(const float* p, Load load = {}) {
    return _mm512_maskz_cvttps_epi32(0xFFFF, _mm512_castsi512_ps(load(p)));
}
template <class Load = Unaligned>
inline __m512i Int32Lanes(const double* p, Load load = {}) {
    return Join(_mm512_maskz_cvttpd_epi32(0xFF, _mm512_castsi512_pd(load(p))),
                _mm512_maskz_cvttpd_epi32(0xFF, _mm512_castsi512_pd(load(p + 8))));
}

// 8 integers from p as 32-bit integers.
inline __m256i Int32Lanes8(const unsigned char* p) {
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}
inline __m256i Int32Lanes8(const char* p) {
    return _mm256_cvtepi8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}
inline __m256i Int32Lanes8(const short* p) {
    return _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}
inline __m256i Int32Lanes8(const std::int32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// The low kTo bytes of each kFrom-byte lane of a and then of b, in order, by one permute across
// both: faster than narrowing each vector and joining the halves from 32-bit lanes, slower from
// doubles (whose 32-bit lanes are joined first), so those keep the narrowing stores. Where the
// parts fill half a vector only, its upper half repeats the lower.
template <int kFrom, int kTo>
inline __m512i LowParts(__m512i a, __m512i b) {
    static_assert(kFrom > kTo && (kTo == 2 || kTo == 1));
    using Index = std::conditional_t<kTo == 2, std::uint16_t, std::uint8_t>;
    constexpr int kCount = 64 / kTo;
    static constexpr auto kIndex = [] {
        std::array<Index, kCount> index{};
        for (int k = 0; k < kCount; ++k) index[k] = static_cast<Index>(k * kFrom / kTo % (2 * kCount));
        return index;
    }();
    const __m512i index = _mm512_loadu_si512(kIndex.data());
    if constexpr (kTo == 2) return _mm512_permutex2var_epi16(a, index, b);
    else return _mm512_permutex2var_epi8(a, index, b);  // only where KORV_CAST_BYTE_PERMUTE
}

// 32 values from p as the low 16 bits of their 32-bit integers; bytes widen directly.
template <class S, class Load>
inline __m512i Int16Lanes(const S* p, Load load) {
    if constexpr (std::is_same_v<S, unsigned char>)
        return _mm512_maskz_cvtepu8_epi16(0xFFFFFFFF, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
    else if constexpr (std::is_same_v<S, char>)
        return _mm512_maskz_cvtepi8_epi16(0xFFFFFFFF, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
    else if constexpr (sizeof(S) == 4)
        return LowParts<4, 2>(Int32Lanes(p, load), Int32Lanes(p + 16, load));
    else
        return Join(_mm512_maskz_cvtepi32_epi16(0xFFFF, Int32Lanes(p, load)),
                    _mm512_maskz_cvtepi32_epi16(0xFFFF, Int32Lanes(p + 16, load)));
}

// The 64 bytes of result made from the 64 / sizeof(D) values at p; a target no wider than the
// source reads whole source vectors by `load`. Conversions to floating values round to
// nearest, as the plain cast does.
template <class S, class D, class Load = Unaligned>
inline __m512i Line(const S* p, Load load = {}) {
    if constexpr (std::is_same_v<D, double>) {
        if constexpr (std::is_same_v<S, float>)
            return _mm512_castpd_si512(_mm512_maskz_cvtps_pd(0xFF, _mm256_loadu_ps(p)));
        else return _mm512_castpd_si512(_mm512_maskz_cvtepi32_pd(0xFF, Int32Lanes8(p)));
    } else if constexpr (std::is_same_v<D, float>) {
        if constexpr (std::is_same_v<S, double>) {
            const __m256 low = _mm512_maskz_cvtpd_ps(0xFF, _mm512_castsi512_pd(load(p)));
            const __m256 high = _mm512_maskz_cvtpd_ps(0xFF, _mm512_castsi512_pd(load(p + 8)));
            return Join(_mm256_castps_si256(low), _mm256_castps_si256(high));
        } else {
            return _mm512_castps_si512(_mm512_maskz_cvtepi32_ps(0xFFFF, Int32Lanes(p, load)));
        }
    } else if constexpr (sizeof(D) == 4) {
        return Int32Lanes(p, load);
    } else if constexpr (sizeof(D) == 2) {
        return Int16Lanes(p, load);
    } else if constexpr (sizeof(S) == 2) {
#ifdef KORV_CAST_BYTE_PERMUTE
        return LowParts<2, 1>(load(p), load(p + 32));
#else
        return Join(_mm512_maskz_cvtepi16_epi8(0xFFFFFFFF, load(p)), _mm512_maskz_cvtepi16_epi8(0xFFFFFFFF, load(p + 32)));
#endif
#ifdef KORV_CAST_BYTE_PERMUTE
    } else if constexpr (sizeof(S) == 4) {
        return _mm512_mask_blend_epi64(0xF0, LowParts<4, 1>(Int32Lanes(p, load), Int32Lanes(p + 16, load)),
                                       LowParts<4, 1>(Int32Lanes(p + 32, load), Int32Lanes(p + 48, load)));
#endif
    } else {
        const __m128i a = _mm512_maskz_cvtepi32_epi8(0xFFFF, Int32Lanes(p, load));
        const __m128i b = _mm512_maskz_cvtepi32_epi8(0xFFFF, Int32Lanes(p + 16, load));
        const __m128i c = _mm512_maskz_cvtepi32_epi8(0xFFFF, Int32Lanes(p + 32, load));
        const __m128i d = _mm512_maskz_cvtepi32_epi8(0xFFFF, Int32Lanes(p + 48, load));
        return Join(_mm256_inserti128_si256(_mm256_castsi128_si256(a), b, 1),
                    _mm256_inserti128_si256(_mm256_castsi128_si256(c), d, 1));
    }
}
#endif

#ifdef KORV_CAST_LINES_AVX2
// The same with 32-byte lines. AVX2's truncating conversions give the smallest 32-bit integer
// for NaN, infinities and every value outside the range as AVX-512's do: the rule itself. Every
// line reads exactly the source values it is made of.
inline __m256i TruncEight(const float* p) { return _mm256_cvttps_epi32(_mm256_loadu_ps(p)); }
inline __m256i TruncEight(const double* p) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm256_cvttpd_epi32(_mm256_loadu_pd(p))),
                                   _mm256_cvttpd_epi32(_mm256_loadu_pd(p + 4)), 1);
}

// 8 values from p as 32-bit integers by the plain-cast rule.
inline __m256i Int32Eight(const unsigned char* p) {
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}
inline __m256i Int32Eight(const char* p) {
    return _mm256_cvtepi8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}
inline __m256i Int32Eight(const short* p) {
    return _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}
inline __m256i Int32Eight(const std::int32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline __m256i Int32Eight(const float* p) { return TruncEight(p); }
inline __m256i Int32Eight(const double* p) { return TruncEight(p); }

// 4 integers from p as 32-bit integers.
inline __m128i FourBytes(const void* p) {
    std::int32_t four;
    std::memcpy(&four, p, sizeof four);
    return _mm_cvtsi32_si128(four);
}
inline __m128i Int32Four(const unsigned char* p) { return _mm_cvtepu8_epi32(FourBytes(p)); }
inline __m128i Int32Four(const char* p) { return _mm_cvtepi8_epi32(FourBytes(p)); }
inline __m128i Int32Four(const short* p) {
    return _mm_cvtepi16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}
inline __m128i Int32Four(const std::int32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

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

// The 32 bytes of result made from the 32 / sizeof(D) values at p (S and D differ).
template <class S, class D>
inline __m256i Line32(const S* p) {
    static_assert(!std::is_same_v<S, D>);
    if constexpr (std::is_same_v<D, double>) {
        if constexpr (std::is_same_v<S, float>) return _mm256_castpd_si256(_mm256_cvtps_pd(_mm_loadu_ps(p)));
        else return _mm256_castpd_si256(_mm256_cvtepi32_pd(Int32Four(p)));
    } else if constexpr (std::is_same_v<D, float>) {
        if constexpr (std::is_same_v<S, double>) {
            const __m128 low = _mm256_cvtpd_ps(_mm256_loadu_pd(p)), high = _mm256_cvtpd_ps(_mm256_loadu_pd(p + 4));
            return _mm256_castps_si256(_mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1));
        } else {
            return _mm256_castps_si256(_mm256_cvtepi32_ps(Int32Eight(p)));
        }
    } else if constexpr (sizeof(D) == 4) {
        return Int32Eight(p);
    } else if constexpr (sizeof(D) == 2) {
        if constexpr (std::is_same_v<S, unsigned char>)
            return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
        else if constexpr (sizeof(S) == 1)
            return _mm256_cvtepi8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
        else return LowWords(Int32Eight(p), Int32Eight(p + 8));
    } else if constexpr (sizeof(S) == 2) {
        const __m256i low = _mm256_set1_epi16(0xFF);
        const __m256i a = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), low);
        const __m256i b = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 16)), low);
        return _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xD8);
    } else {
        return LowBytes(Int32Eight(p), Int32Eight(p + 8), Int32Eight(p + 16), Int32Eight(p + 24));
    }
}
#endif

}  // namespace QZ_Korvcore_V3::cast_detail
