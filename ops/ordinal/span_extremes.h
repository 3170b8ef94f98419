#pragma once
// The smallest and the largest pixel value of a span, the loop every extremes scan of an
// ordinal image shares (ops/ordinal/span_extremes-inl.h, in the vectors of the target chosen at
// run time). A pixel replaces a running extreme only when strictly beyond it, so a NaN pixel
// changes nothing; lanes see only their share, so a zero extreme of a real image may carry
// either sign and the caller picks the first zero pixel's.

#include <cstdint>
#include <utility>

namespace QZ_Korvcore_V3::detail {

// Which pixels take part in the smallest value; the largest is over every pixel.
enum class LowerOf { AllPixels, AboveZero, NonZero };

// {smallest, largest} of pixels[begin, end); the type's largest and lowest value where no pixel
// qualifies. kLaneBytes: 64 for pixels in the caches; 32 for an image too large for them, where
// 512-bit lanes are slower (vectors are never wider than the target's). For the ordinal pixel
// types.
template <LowerOf lower, int kLaneBytes = 64, class T>
std::pair<T, T> SpanExtremes(const T* pixels, std::int64_t begin, std::int64_t end);

}  // namespace QZ_Korvcore_V3::detail
