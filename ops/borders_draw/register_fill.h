#pragma once
// Whole images set to one value without 512-bit vectors: the pixel repeated over a period of
// whole vectors is kept in registers and stored in aligned vectors, the bytes before the first
// vector boundary and after the last whole period copied from it. A fill too large for the
// caches stores past them (non-temporal stores), so its lines are not read from memory first.
// On a processor with 256-bit vectors (AVX2) the 6- and 16-byte pixels, which have no string
// store, are slower as copies of a block of whole pixels, and slower still past the caches as
// one copy call per 64-byte line; from registers they fill at memset's speed, and the pixels
// whose size divides 8 no slower than by the string store.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <type_traits>

#if defined(__x86_64__) && !defined(__AVX512F__)
#include <immintrin.h>
#define KORV_REGISTER_FILL 1
#endif

namespace QZ_Korvcore_V3::fill_detail {

#ifdef KORV_REGISTER_FILL
#if defined(__AVX2__)
using FillVector = __m256i;
inline FillVector LoadFillVector(const unsigned char* p) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(p));
}
inline void StoreFillVector(unsigned char* p, FillVector v) { _mm256_store_si256(reinterpret_cast<__m256i*>(p), v); }
inline void StreamFillVector(unsigned char* p, FillVector v) { _mm256_stream_si256(reinterpret_cast<__m256i*>(p), v); }
#else
using FillVector = __m128i;
inline FillVector LoadFillVector(const unsigned char* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); }
inline void StoreFillVector(unsigned char* p, FillVector v) { _mm_store_si128(reinterpret_cast<__m128i*>(p), v); }
inline void StreamFillVector(unsigned char* p, FillVector v) { _mm_stream_si128(reinterpret_cast<__m128i*>(p), v); }
#endif

inline constexpr std::int64_t kFillVectorBytes = sizeof(FillVector);

// The `periods` whole periods of kVectors vectors from the aligned `at` on, stored plainly or
// past the caches.
template <bool kStream, std::int64_t kVectors>
inline void StorePeriods(unsigned char* at, std::int64_t periods, const FillVector (&period)[kVectors]) {
#pragma GCC unroll 4
    for (std::int64_t k = 0; k < periods; ++k, at += kVectors * kFillVectorBytes) {
        for (std::int64_t j = 0; j < kVectors; ++j) {
            if constexpr (kStream) StreamFillVector(at + j * kFillVectorBytes, period[j]);
            else StoreFillVector(at + j * kFillVectorBytes, period[j]);
        }
    }
}

// p[0, n) = value, p on a pixel boundary; `pastCaches`: the fill is too large for the caches.
template <class T>
void FillFromRegisters(T* p, std::int64_t n, const T value, bool pastCaches) {
    static_assert(std::is_trivially_copyable_v<T>);
    // The period: whole pixels and whole vectors (a vector, or three for 6-byte pixels).
    constexpr auto kPeriodBytes = static_cast<std::int64_t>(std::lcm(sizeof(T), sizeof(FillVector)));
    constexpr std::int64_t kVectors = kPeriodBytes / kFillVectorBytes;
    constexpr auto kSize = static_cast<std::int64_t>(sizeof(T));
    auto* bytes = reinterpret_cast<unsigned char*>(p);
    const std::int64_t count = n * kSize;
    // The pixels as they fall from the first vector boundary on, and the bytes before it.
    const auto offset = static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(p) % kFillVectorBytes);
    const std::int64_t head = (kFillVectorBytes - offset) % kFillVectorBytes;
    unsigned char pixel[sizeof(T)];
    std::memcpy(pixel, &value, sizeof(T));
    alignas(FillVector) unsigned char pattern[kPeriodBytes];
    for (std::int64_t k = 0; k < kPeriodBytes; ++k) pattern[k] = pixel[(head + k) % kSize];
    if (count < head + kPeriodBytes) {
        for (std::int64_t i = 0; i < n; ++i) std::memcpy(bytes + i * kSize, &value, sizeof(T));
        return;
    }
    for (std::int64_t i = 0; i < head; i += kSize)
        std::memcpy(bytes + i, &value, static_cast<std::size_t>(std::min(kSize, head - i)));
    FillVector period[kVectors];
    for (std::int64_t j = 0; j < kVectors; ++j) period[j] = LoadFillVector(pattern + j * kFillVectorBytes);
    unsigned char* at = bytes + head;
    const std::int64_t periods = (count - head) / kPeriodBytes;
    if (pastCaches) {
        StorePeriods<true>(at, periods, period);
        // Other threads may read the pixels once the loop ends: the streamed stores are made
        // visible first.
        _mm_sfence();
    } else {
        StorePeriods<false>(at, periods, period);
    }
    at += periods * kPeriodBytes;
    std::memcpy(at, pattern, static_cast<std::size_t>(bytes + count - at));
}
#endif

}  // namespace QZ_Korvcore_V3::fill_detail
