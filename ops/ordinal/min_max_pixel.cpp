#include "ops/ordinal/min_max_pixel.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/ordinal/min_max_pixel.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

#include "core/pixel_type_lists.h"
#include "parallel/mcp_calib.h"
#include "parallel/reduction.h"
#include "simd/cache_line.h"
#include "simd/lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {

// {smallest, largest} of pixels[begin, end). v < lo ? v : lo is exactly the processor's min
// instruction: a NaN pixel keeps lo. The pixels before the first cache line one by one, by the
// same rule.
template <class T>
[[KORV_LINE_ALIGNED_LOOPS]]
std::pair<T, T> ScanMinMax(const T* px, std::int64_t begin, std::int64_t end) {
    T lo = std::numeric_limits<T>::max(), hi = std::numeric_limits<T>::lowest();
    const std::int64_t line = FirstOnLine(px, begin, end);
    for (std::int64_t i = begin; i < line; ++i) {
        const T v = px[i];
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
    }
#pragma omp simd reduction(min : lo) reduction(max : hi)
    for (std::int64_t i = line; i < end; ++i) {
        const T v = px[i];
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
    }
    return {lo, hi};
}

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

namespace {
// Pixels a piece of the parallel form takes at least.
constexpr std::int64_t kMinPiece = 65536;

// The first pixel equal to v (-0 and +0 are equal): which zero a floating minimum or maximum
// is when it is zero.
template <class T>
T FirstEqual(const T* pixels, std::int64_t n, T v) {
    for (std::int64_t i = 0; i < n; ++i)
        if (pixels[i] == v) return pixels[i];
    return v;
}
}  // namespace

template <class T>
void MinMaxPixel(const OrdImage<T>& image, T& min, T& max) {
    constexpr T kMinStart = std::numeric_limits<T>::max();
    constexpr T kMaxStart = std::numeric_limits<T>::lowest();
    min = kMinStart;
    max = kMaxStart;
    if (!image.IsInitialised()) return RaiseOrDefer("MinMaxPixel", "image is not initialised");

    const std::int64_t n = image.NrPixels();
    const T* pixels = image.GetFirstPixelPtr();
    using Extremes = std::pair<T, T>;
    auto scan = [pixels](std::int64_t begin, std::int64_t end) {
        return KORV_DISPATCH(ScanMinMax<T>)(pixels, begin, end);
    };
    // Few long pieces: a piece's vector loop ends in a fold of its lanes that short pieces would
    // pay again and again. Which pixels a piece takes does not change its share of the extremes.
    auto [lowest, highest] = ParallelCombine(
        UseParallel(OpCode::MinMaxPixel, n), n, kMinPiece, Extremes{kMinStart, kMaxStart}, scan,
        [](const Extremes& a, const Extremes& b) {
            return Extremes{b.first < a.first ? b.first : a.first, b.second > a.second ? b.second : a.second};
        });
    // The pixel loop keeps the first of equal pixels; lanes and threads only see their share, so
    // for a zero extreme the sign is the one of the first zero pixel.
    if constexpr (std::is_floating_point_v<T>) {
        if (lowest == 0) lowest = FirstEqual(pixels, n, lowest);
        if (highest == 0) highest = FirstEqual(pixels, n, highest);
    }
    min = lowest;
    max = highest;
}

#define KORV_INSTANTIATE(T) template void MinMaxPixel(const OrdImage<T>&, T&, T&);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3

#endif
