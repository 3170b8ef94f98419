#pragma once
// A register's worth of pixels of any ordinal type widened to doubles (exact for every one of
// them), for the builds whose registers hold fewer than 64 bytes; those with 64-byte registers
// keep their own AVX-512 forms. GCC widens a narrow generic vector of 8- or 16-bit integers lane
// by lane through scalar registers: on AVX2 the processor's own widening conversions, integers
// through 32 bits.

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "simd/native_vector.h"

#if defined(__AVX2__)
#include <immintrin.h>
#endif

namespace QZ_Korvcore_V3::widened_lanes {

using Doubles = NativeVector<double>::type;
inline constexpr std::int32_t kLanes = static_cast<std::int32_t>(NativeVector<double>::kLanes);

// Doubles from p[0 .. kLanes).
template <class T>
[[gnu::always_inline]] inline Doubles Widened(const T* p) {
    Doubles v;
#if defined(__AVX2__)
    if constexpr (kLanes == 4) {
        if constexpr (std::is_same_v<T, double>) {
            std::memcpy(&v, p, sizeof v);
        } else if constexpr (std::is_same_v<T, float>) {
            v = Doubles(_mm256_cvtps_pd(_mm_loadu_ps(p)));
        } else {
            static_assert(std::is_integral_v<T> && sizeof(T) <= 4);
            __m128i ints;
            if constexpr (sizeof(T) == 4) {
                ints = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            } else if constexpr (sizeof(T) == 2) {
                ints = std::is_signed_v<T> ? _mm_cvtepi16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)))
                                           : _mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
            } else {
                std::int32_t four;
                std::memcpy(&four, p, sizeof four);
                ints = std::is_signed_v<T> ? _mm_cvtepi8_epi32(_mm_cvtsi32_si128(four))
                                           : _mm_cvtepu8_epi32(_mm_cvtsi32_si128(four));
            }
            v = Doubles(_mm256_cvtepi32_pd(ints));
        }
        return v;
    }
#endif
    typedef T Pixels __attribute__((vector_size(kLanes * sizeof(T))));
    Pixels pixels;
    std::memcpy(&pixels, p, sizeof pixels);
    v = __builtin_convertvector(pixels, Doubles);
    return v;
}

}  // namespace QZ_Korvcore_V3::widened_lanes
