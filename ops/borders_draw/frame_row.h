#pragma once
// One row of a framed image: a run of one value, a block of source pixels, a run of another value.
// Pixels whose size divides 8 are written in 64-byte vectors, the border runs first (a vector may
// reach into the middle) and the middle last, its loads on the source's 64-byte boundaries, not in
// three separate pieces (two short fills and a memcpy call). Rows of a result too large for the
// caches are written one 64-byte line of memory at a time instead, each line made in a vector from
// the two values and a masked load of the source and streamed past the caches whole (the row's
// first and last lines stored under a mask, as neighbouring rows share them); a frame in the caches
// keeps the overlapping vectors, which are faster there.

#include <cstdint>
#include <cstring>

#include "ops/borders_draw/pixel_fill.h"

#ifdef KORV_PIXEL_FILL_VECTORS
#define KORV_FRAME_ROW_VECTORS 1
#elif defined(KORV_PIXEL_FILL_VECTORS_256)
#define KORV_FRAME_ROW_VECTORS_256 1
#endif

namespace QZ_Korvcore_V3::fill_detail {

#ifdef KORV_FRAME_ROW_VECTORS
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
    // The middle: its first vector, the whole vectors from the source's first 64-byte boundary
    // on, and a last vector ending with it (the three may overlap). Loads on the source's lines
    // and stores across the row's, rather than stores on the row's lines and every load split
    // over two.
    char* mid = out + leftEnd;
    _mm512_storeu_si512(mid, _mm512_loadu_si512(in));
    std::int64_t o = 64 - static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(in) % 64);
    for (; o + 64 <= middleBytes; o += 64) _mm512_storeu_si512(mid + o, _mm512_load_si512(in + o));
    _mm512_storeu_si512(mid + middleBytes - 64, _mm512_loadu_si512(in + middleBytes - 64));
}

// The row in 64-byte lines, the whole ones streamed; its address is a whole number of pixels from
// a line's start, so the repeated values fall on the line in the row's own phase.
template <WordPixel T>
inline void FrameRowInLines(T* row, const T* src, std::int64_t left, std::int64_t middle, std::int64_t right,
                            const T& leftValue, const T& rightValue) {
    constexpr auto kSize = static_cast<std::int64_t>(sizeof(T));
    const std::int64_t midBegin = left * kSize, midEnd = midBegin + middle * kSize;
    const std::int64_t total = midEnd + right * kSize;
    auto* out = reinterpret_cast<char*>(row);
    const auto in = reinterpret_cast<std::uintptr_t>(src);
    const __m512i leftLine = Repeated(leftValue), rightLine = Repeated(rightValue);
    // Bytes [o, o + 64) of the row, o relative to the row's first byte; lanes outside the row are
    // neither loaded nor stored (a masked load does not touch the memory of masked-off lanes).
    const auto line = [&](std::int64_t o) {
        __m512i v = _mm512_mask_mov_epi8(leftLine, Lanes(midEnd - o, 64), rightLine);
        v = _mm512_mask_loadu_epi8(v, Lanes(midBegin - o, midEnd - o),
                                   reinterpret_cast<const void*>(in + static_cast<std::uintptr_t>(o - midBegin)));
        if (o >= 0 && o + 64 <= total) {
            _mm512_stream_si512(reinterpret_cast<__m512i*>(out + o), v);
        } else {
            _mm512_mask_storeu_epi8(out + o, Lanes(-o, total - o), v);
        }
    };
    std::int64_t o = -static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(out) % 64);
    for (; o < total && o < midBegin; o += 64) line(o);
    // The lines wholly inside the middle: plain copies.
    for (; o + 64 <= midEnd; o += 64) {
        const __m512i v = _mm512_loadu_si512(reinterpret_cast<const void*>(in + static_cast<std::uintptr_t>(o - midBegin)));
        _mm512_stream_si512(reinterpret_cast<__m512i*>(out + o), v);
    }
    for (; o < total; o += 64) line(o);
}
#endif

#ifdef KORV_FRAME_ROW_VECTORS_256
// FrameRowInVectors in 32-byte vectors; the middle holds at least one.
template <WordPixel T>
inline void FrameRowInVectors256(T* row, const T* src, std::int64_t left, std::int64_t middle, std::int64_t right,
                                 const T& leftValue, const T& rightValue) {
    constexpr auto kSize = static_cast<std::int64_t>(sizeof(T));
    const std::int64_t leftEnd = left * kSize, middleBytes = middle * kSize;
    const std::int64_t rightBegin = leftEnd + middleBytes, total = rightBegin + right * kSize;
    auto* out = reinterpret_cast<char*>(row);
    const auto* in = reinterpret_cast<const char*>(src);
    const auto store = [](char* at, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), v); };
    const auto load = [](const char* at) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)); };
    if (leftEnd > 0) {
        const __m256i v = Repeated256(leftValue);
        for (std::int64_t o = 0; o < leftEnd; o += 32) store(out + o, v);
    }
    if (rightBegin < total) {
        const __m256i v = Repeated256(rightValue);
        for (std::int64_t o = total - 32; o + 32 > rightBegin; o -= 32) store(out + o, v);
    }
    char* mid = out + leftEnd;
    store(mid, load(in));
    std::int64_t o = 32 - static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(in) % 32);
    for (; o + 32 <= middleBytes; o += 32)
        store(mid + o, _mm256_load_si256(reinterpret_cast<const __m256i*>(in + o)));
    store(mid + middleBytes - 32, load(in + middleBytes - 32));
}
#endif

// row[0, left) = leftValue, row[left, left + middle) = src[0, middle),
// row[left + middle, left + middle + right) = rightValue; src and row do not overlap. kStream
// (for a result too large for the caches) may leave stores unordered: the caller fences.
template <bool kStream = false, class T>
inline void FrameRow(T* row, const T* src, std::int64_t left, std::int64_t middle, std::int64_t right,
                     const T& leftValue, const T& rightValue) {
#ifdef KORV_FRAME_ROW_VECTORS
    if constexpr (WordPixel<T>) {
        if (kStream && reinterpret_cast<std::uintptr_t>(row) % sizeof(T) == 0)
            return FrameRowInLines(row, src, left, middle, right, leftValue, rightValue);
        if (!kStream && middle * static_cast<std::int64_t>(sizeof(T)) >= 64)
            return FrameRowInVectors(row, src, left, middle, right, leftValue, rightValue);
    }
#elif defined(KORV_FRAME_ROW_VECTORS_256)
    if constexpr (WordPixel<T>) {
        if (!kStream && middle * static_cast<std::int64_t>(sizeof(T)) >= 32)
            return FrameRowInVectors256(row, src, left, middle, right, leftValue, rightValue);
    }
#endif
    FillPixels(row, left, leftValue);
    std::memcpy(static_cast<void*>(row + left), src, static_cast<std::size_t>(middle) * sizeof(T));
    FillPixels(row + left + middle, right, rightValue);
}

// Makes the streamed stores of FrameRow<true> visible to other threads.
inline void FrameRowFence() {
#ifdef KORV_FRAME_ROW_VECTORS
    _mm_sfence();
#endif
}

}  // namespace QZ_Korvcore_V3::fill_detail
