// One row of a framed image: a run of one value, a block of source pixels, a run of another value.
// Pixels whose size divides 8 are written in vectors of the target's width (32 bytes or more),
// the border runs first (a vector may reach into the middle) and the middle last, its loads on the
// source's vector boundaries, not in three separate pieces (two short fills and a memcpy call).
// With 64-byte vectors, rows of a result too large for the caches are written one 64-byte line of
// memory at a time instead, each line made in a vector from the two values and a masked load of
// the source and streamed past the caches whole (the row's first and last lines stored under a
// mask, as neighbouring rows share them); a frame in the caches keeps the overlapping vectors,
// which are faster there.
// Included once per target (no include guard of its own).

#include <cstdint>
#include <cstring>

#include <hwy/cache_control.h>
#include <hwy/highway.h>

#include "ops/borders_draw/pixel_fill-inl.h"

#if defined(KORV_OPS_BORDERS_DRAW_FRAME_ROW_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_OPS_BORDERS_DRAW_FRAME_ROW_INL_H_
#undef KORV_OPS_BORDERS_DRAW_FRAME_ROW_INL_H_
#else
#define KORV_OPS_BORDERS_DRAW_FRAME_ROW_INL_H_
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::fill_detail::HWY_NAMESPACE {

// The row in vectors; the middle holds at least one vector, so no store leaves the row.
template <WordPixel T>
inline void FrameRowInVectors(T* row, const T* src, std::int64_t left, std::int64_t middle, std::int64_t right,
                                  const T& leftValue, const T& rightValue) {
    const ByteTag d;
    constexpr auto kLanes = static_cast<std::int64_t>(hn::MaxLanes(ByteTag()));
    constexpr auto kSize = static_cast<std::int64_t>(sizeof(T));
    const std::int64_t leftEnd = left * kSize, middleBytes = middle * kSize;
    const std::int64_t rightBegin = leftEnd + middleBytes, total = rightBegin + right * kSize;
    auto* out = reinterpret_cast<std::uint8_t*>(row);
    const auto* in = reinterpret_cast<const std::uint8_t*>(src);
    if (leftEnd > 0) {
        const auto v = Repeated(leftValue);
        for (std::int64_t o = 0; o < leftEnd; o += kLanes) hn::StoreU(v, d, out + o);
    }
    if (rightBegin < total) {
        const auto v = Repeated(rightValue);
        for (std::int64_t o = total - kLanes; o + kLanes > rightBegin; o -= kLanes) hn::StoreU(v, d, out + o);
    }
    // The middle: its first vector, the whole vectors from the source's first vector boundary
    // on, and a last vector ending with it (the three may overlap). Loads on the source's lines
    // and stores across the row's, rather than stores on the row's lines and every load split
    // over two.
    std::uint8_t* mid = out + leftEnd;
    hn::StoreU(hn::LoadU(d, in), d, mid);
    std::int64_t o = kLanes - static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(in) % kLanes);
    for (; o + kLanes <= middleBytes; o += kLanes) hn::StoreU(hn::Load(d, in + o), d, mid + o);
    hn::StoreU(hn::LoadU(d, in + middleBytes - kLanes), d, mid + middleBytes - kLanes);
}

// The row in 64-byte lines, the whole ones streamed; its address is a whole number of pixels from
// a line's start, so the repeated values fall on the line in the row's own phase. Only with
// 64-byte vectors, whose masked loads and stores leave the memory of the other lanes alone.
template <WordPixel T>
inline void FrameRowInLines(T* row, const T* src, std::int64_t left, std::int64_t middle, std::int64_t right,
                                const T& leftValue, const T& rightValue) {
    const ByteTag d;
    constexpr auto kSize = static_cast<std::int64_t>(sizeof(T));
    const std::int64_t midBegin = left * kSize, midEnd = midBegin + middle * kSize;
    const std::int64_t total = midEnd + right * kSize;
    auto* out = reinterpret_cast<std::uint8_t*>(row);
    const auto in = reinterpret_cast<std::uintptr_t>(src);
    const auto leftLine = Repeated(leftValue), rightLine = Repeated(rightValue);
    const auto at = [in, midBegin](std::int64_t o) {
        return reinterpret_cast<const std::uint8_t*>(in + static_cast<std::uintptr_t>(o - midBegin));
    };
    // Bytes [o, o + 64) of the row, o relative to the row's first byte; lanes outside the row are
    // neither loaded nor stored.
    const auto line = [&](std::int64_t o) {
        auto v = hn::IfThenElse(LanesBetween(midEnd - o, 64), rightLine, leftLine);
        const auto source = LanesBetween(midBegin - o, midEnd - o);
        v = hn::IfThenElse(source, hn::MaskedLoad(source, d, at(o)), v);
        if (o >= 0 && o + 64 <= total) hn::Stream(v, d, out + o);
        else hn::BlendedStore(v, LanesBetween(-o, total - o), d, out + o);
    };
    std::int64_t o = -static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(out) % 64);
    for (; o < total && o < midBegin; o += 64) line(o);
    // The lines wholly inside the middle: plain copies.
    for (; o + 64 <= midEnd; o += 64) hn::Stream(hn::LoadU(d, at(o)), d, out + o);
    for (; o < total; o += 64) line(o);
}

// row[0, left) = leftValue, row[left, left + middle) = src[0, middle),
// row[left + middle, left + middle + right) = rightValue; src and row do not overlap. kStream
// (for a result too large for the caches) may leave stores unordered: the caller fences.
template <bool kStream = false, class T>
inline void FrameRow(T* row, const T* src, std::int64_t left, std::int64_t middle, std::int64_t right,
                         const T& leftValue, const T& rightValue) {
    if constexpr (WordPixel<T> && kWideVectors) {
        if constexpr (kLineVectors && kStream) {
            if (reinterpret_cast<std::uintptr_t>(row) % sizeof(T) == 0)
                return FrameRowInLines(row, src, left, middle, right, leftValue, rightValue);
        }
        if (!kStream && middle * static_cast<std::int64_t>(sizeof(T)) >= static_cast<std::int64_t>(hn::MaxLanes(ByteTag())))
            return FrameRowInVectors(row, src, left, middle, right, leftValue, rightValue);
    }
    FillPixels(row, left, leftValue);
    std::memcpy(static_cast<void*>(row + left), src, static_cast<std::size_t>(middle) * sizeof(T));
    FillPixels(row + left + middle, right, rightValue);
}

// Makes the streamed stores of FrameRow<true> visible to other threads.
HWY_INLINE void FrameRowFence() {
    if constexpr (kLineVectors) hwy::FlushStream();
}

}  // namespace QZ_Korvcore_V3::fill_detail::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
