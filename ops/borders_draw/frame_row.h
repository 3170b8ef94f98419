#pragma once
// One row of a framed image: a run of one value, a block of source pixels, a run of another
// value. Pixels whose size divides 8 are written in 64-byte vectors, the border runs first (a
// vector may reach into the middle) and the middle last, its stores on the row's 64-byte
// boundaries. Three separate pieces (two short fills and a memcpy call) made a 512-pixel Byte
// or Int16 row a fifth slower, and a 4096-pixel Byte row a tenth slower (measured).

#include <cstdint>
#include <cstring>

#include "ops/borders_draw/pixel_fill.h"

#if defined(__AVX512F__) && defined(__AVX512BW__)
#include <immintrin.h>
#define KORV_FRAME_ROW_VECTORS 1
#endif

namespace QZ_Korvcore_V3::fill_detail {

#ifdef KORV_FRAME_ROW_VECTORS
// A vector of copies of a pixel whose size divides 8.
template <WordPixel T>
inline __m512i Repeated(const T& value) {
    typename WordOf<sizeof(T)>::Type word;
    std::memcpy(&word, &value, sizeof(T));
    if constexpr (sizeof(T) == 1) return _mm512_set1_epi8(static_cast<char>(word));
    else if constexpr (sizeof(T) == 2) return _mm512_set1_epi16(static_cast<short>(word));
    else if constexpr (sizeof(T) == 4) return _mm512_set1_epi32(static_cast<int>(word));
    else return _mm512_set1_epi64(static_cast<long long>(word));
}

// The row in vectors; the middle holds at least one vector, so no store leaves the row.
template <WordPixel T>
inline void FrameRowInVectors(T* row, const T* src, std::int64_t left, std::int64_t middle, std::int64_t right,
                              const T& leftValue, const T& rightValue) {
    constexpr auto kSize = static_cast<std::int64_t>(sizeof(T));
    const std::int64_t leftEnd = left * kSize, middleBytes = middle * kSize;
    const std::int64_t rightBegin = leftEnd + middleBytes, total = rightBegin + right * kSize;
    auto* out = reinterpret_cast<char*>(row);
    const auto* in = reinterpret_cast<const char*>(src);
    if (leftEnd > 0) {
        const __m512i v = Repeated(leftValue);
        for (std::int64_t o = 0; o < leftEnd; o += 64) _mm512_storeu_si512(out + o, v);
    }
    if (rightBegin < total) {
        const __m512i v = Repeated(rightValue);
        for (std::int64_t o = total - 64; o + 64 > rightBegin; o -= 64) _mm512_storeu_si512(out + o, v);
    }
    // The middle: its first vector, the whole vectors from its first 64-byte boundary on, and a
    // last vector ending with it (the three may overlap).
    char* mid = out + leftEnd;
    _mm512_storeu_si512(mid, _mm512_loadu_si512(in));
    std::int64_t o = 64 - static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(mid) % 64);
    for (; o + 64 <= middleBytes; o += 64) _mm512_store_si512(mid + o, _mm512_loadu_si512(in + o));
    _mm512_storeu_si512(mid + middleBytes - 64, _mm512_loadu_si512(in + middleBytes - 64));
}
#endif

// row[0, left) = leftValue, row[left, left + middle) = src[0, middle),
// row[left + middle, left + middle + right) = rightValue; src and row do not overlap.
template <class T>
inline void FrameRow(T* row, const T* src, std::int64_t left, std::int64_t middle, std::int64_t right,
                     const T& leftValue, const T& rightValue) {
#ifdef KORV_FRAME_ROW_VECTORS
    if constexpr (WordPixel<T>) {
        if (middle * static_cast<std::int64_t>(sizeof(T)) >= 64)
            return FrameRowInVectors(row, src, left, middle, right, leftValue, rightValue);
    }
#endif
    FillPixels(row, left, leftValue);
    std::memcpy(static_cast<void*>(row + left), src, static_cast<std::size_t>(middle) * sizeof(T));
    FillPixels(row + left + middle, right, rightValue);
}

}  // namespace QZ_Korvcore_V3::fill_detail
