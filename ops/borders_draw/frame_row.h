#pragma once
// The framed rows of frame_row-inl.h, for callers outside a per-target region.

#include <cstdint>

namespace QZ_Korvcore_V3::fill_detail {

// row[0, left) = leftValue, row[left, left + middle) = src[0, middle),
// row[left + middle, left + middle + right) = rightValue; src and row do not overlap. kStream
// (for a result too large for the caches) makes its streamed stores visible before it returns.
template <bool kStream = false, class T>
void FrameRow(T* row, const T* src, std::int64_t left, std::int64_t middle, std::int64_t right, const T& leftValue,
              const T& rightValue);

}  // namespace QZ_Korvcore_V3::fill_detail
