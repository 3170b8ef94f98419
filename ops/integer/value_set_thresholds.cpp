/*
 * Marks or replaces pixel values of an integer image in place. The band threshold compares pixels
 * directly, in a loop compiled per SIMD target and run over parallel ranges. The two operations on
 * a set of values map the image's value range instead, except that membership in 8-bit images uses
 * a full 256-entry table.
 */
#include "ops/integer/value_set_thresholds.h"

#undef HWY_TARGET_INCLUDE
// foreach_target.h includes the file named here again for each further SIMD target, so the path
// must stay this file's own.
#define HWY_TARGET_INCLUDE "ops/integer/value_set_thresholds.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "core/pixel_type_lists.h"
#include "ops/integer/value_range_map.h"
#include "ops/ordinal/min_max_pixel.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"
#include "simd/lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {

// 1 where min <= v <= max and v lies in the band [low, high] (low <= high) or outside the open
// one (high, low) (low > high), else 0, in place.
template <class T>
[[KORV_LINE_ALIGNED_LOOPS]]
void MarkBand(T* px, std::int64_t begin, std::int64_t end, T low, T high, T min, T max) {
    if (low <= high) {
#pragma omp simd
        for (std::int64_t i = begin; i < end; ++i) {
            const T v = px[i];
            px[i] = static_cast<T>((v >= min) & (v <= max) & (v >= low) & (v <= high));
        }
    } else {
#pragma omp simd
        for (std::int64_t i = begin; i < end; ++i) {
            const T v = px[i];
            // The min and max tests decide results here: with min 0, max 200, high 50 and low 150
            // a pixel of 250 passes v >= low, and only v <= max turns it into 0.
            px[i] = static_cast<T>((v >= min) & (v <= max) & ((v <= high) | (v >= low)));
        }
    }
}

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

using integer_detail::MapValueRange;

template <class T>
void ThresholdFast(IntImage<T>& image, T low, T high, T min, T max) {
    static constexpr const char* kName = "ThresholdFast";
    if (!image.IsInitialised()) return RaiseOrDefer(kName, "image is not initialised");
    if (max < min) return RaiseOrDefer(kName, "min > max");
    if (low < min || low > max || high < min || high > max)
        return RaiseOrDefer(kName, "low and/or high not in range min..max");

    // The band's table holds only 0 and 1, so comparing gives the same entries without one and
    // vectorises; values outside min..max, which have no entry, become 0.
    const std::int64_t n = image.NrPixels();
    T* pixels = image.GetFirstPixelPtr();
    ParallelRanges(UseParallel(OpCode::LUT, n), n, [=](std::int64_t begin, std::int64_t end) {
        KORV_DISPATCH(MarkBand<T>)(pixels, begin, end, low, high, min, max);
    });
}

template <class T>
void ThresholdMulti(IntImage<T>& image, const std::set<T>& selected) {
    if (!image.IsInitialised()) return RaiseOrDefer("ThresholdMulti", "image is not initialised");
    if constexpr (sizeof(T) == 1) {
        // A table of every value costs less than finding the image's range first.
        std::vector<T> table(256);
        // Index v stands for pixel value min() + v, so the same minimum is passed to LUTVector
        // below: for a signed type index 130 holds the entry of -128 + 130 = 2. The counter is an
        // int because an 8-bit one could not reach 256 to end the loop.
        for (int v = 0; v < 256; ++v)
            table[static_cast<std::size_t>(v)] =
                static_cast<T>(selected.count(static_cast<T>(std::numeric_limits<T>::min() + v)) != 0);
        return LUTVector(image, std::numeric_limits<T>::min(), table);
    }
    T lo, hi;
    MinMaxPixel(image, lo, hi);
    MapValueRange(image, lo, hi, [&](std::int64_t v) { return static_cast<T>(selected.count(static_cast<T>(v)) != 0); });
}

template <class T>
void SetMultiToValueLUT(IntImage<T>& image, const std::set<T>& selected, T value) {
    if (!image.IsInitialised()) return RaiseOrDefer("SetMultiToValueLUT", "image is not initialised");
    T lo, hi;
    MinMaxPixel(image, lo, hi);
    // Entries are indexed by old values, so value itself may lie outside lo..hi. With pixels from
    // 1 to 7, selected {2, 7} and value 9, the entries are 1, 9, 3, 4, 5, 6, 9.
    MapValueRange(image, lo, hi, [&](std::int64_t v) {
        const T old = static_cast<T>(v);
        return selected.count(old) != 0 ? value : old;
    });
}

#define KORV_INSTANTIATE(T)                                                  \
    template void ThresholdFast(IntImage<T>&, T, T, T, T);                   \
    template void ThresholdMulti(IntImage<T>&, const std::set<T>&);          \
    template void SetMultiToValueLUT(IntImage<T>&, const std::set<T>&, T);
KORV_FOR_EACH_INT_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
#endif
