/*
 * Reduces an image to one number: a mean, a count, a number of distinct values or an extreme.
 * Counts in a range and extremes are worked out over pieces of the pixel array, whose partial
 * results ParallelReduce joins, while CountLabels walks the pixels in one thread because it has to
 * remember which values it met. CountInRange is compiled once per Highway target and reached
 * through KORV_DISPATCH; the code under HWY_ONCE is compiled a single time. The images are only
 * read, and no state outlives a call.
 */
#include "ops/ordinal/image_statistics.h"

#undef HWY_TARGET_INCLUDE
// foreach_target.h includes this path again for each further target, so it has to follow the file
// when that is moved or renamed.
#define HWY_TARGET_INCLUDE "ops/ordinal/image_statistics.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <type_traits>
#include <vector>

#include "base/error.h"
#include "base/numeric_cast.h"
#include "core/pixel_type_lists.h"
#include "ops/ordinal/span_extremes.h"
#include "ops/ordinal/statistics_kernels.h"
#include "parallel/mcp_calib.h"
#include "parallel/reduction.h"
#include "simd/cache_line.h"
#include "simd/lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {

// The pixels of px[begin, end) in [lo, hi], one block of a reduction: added, not branched on,
// into lane-wide counters that one block cannot overflow. The pixels before the first cache line
// one by one.
template <class T>
[[KORV_LINE_ALIGNED_LOOPS]]
std::int64_t CountInRange(const T* px, std::int64_t begin, std::int64_t end, T lo, T hi) {
    using Counter = std::conditional_t<sizeof(T) <= 2, std::uint16_t, std::uint32_t>;
    // A block whose pixels all lie in the range counts up to its own length, so a kReductionBlock
    // above 65535 could wrap the 16-bit counter; the build stops instead.
    static_assert(kReductionBlock <= std::numeric_limits<std::uint16_t>::max());
    Counter count = 0;
    const std::int64_t line = FirstOnLine(px, begin, end);
    if constexpr (std::is_integral_v<T>) {
        // An integer lies in [lo, hi] exactly when its distance above lo, wrapped to unsigned,
        // is at most hi - lo: one unsigned compare instead of two.
        if (hi < lo) return 0;
        using U = std::make_unsigned_t<T>;
        // For 8-bit signed lo = -3 and hi = 5, base is 253 and span is 8. A pixel 0 gives 0 - 253
        // = 3 after wrapping and is in; -4 gives 255 and is out. The outer cast to U is needed
        // because narrow types are subtracted as int, where -4 would give -1 and pass. The return
        // above keeps reversed bounds away, whose span would wrap to a large one.
        const U base = static_cast<U>(lo), span = static_cast<U>(static_cast<U>(hi) - base);
        const auto in = [base, span](T v) { return static_cast<U>(static_cast<U>(v) - base) <= span; };
        for (std::int64_t i = begin; i < line; ++i) count = static_cast<Counter>(count + in(px[i]));
#pragma omp simd reduction(+ : count)
        for (std::int64_t i = line; i < end; ++i) count = static_cast<Counter>(count + in(px[i]));
    } else {
        // The single & evaluates both compares without a branch. A NaN pixel or bound makes a
        // compare false, so it adds nothing.
        for (std::int64_t i = begin; i < line; ++i) count = static_cast<Counter>(count + ((lo <= px[i]) & (px[i] <= hi)));
#pragma omp simd reduction(+ : count)
        for (std::int64_t i = line; i < end; ++i) count = static_cast<Counter>(count + ((lo <= px[i]) & (px[i] <= hi)));
    }
    return std::int64_t{count};
}

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

namespace {
// Up to this many candidate values CountLabels flags them in a table; wider integer ranges
// sort the values found instead, which gives the same count without a table of the range.
constexpr std::int64_t kMaxLabelTable = std::int64_t{1} << 24;

// Reorders the caller's vector. Values must be free of NaN, which has no place in the sort order;
// CountLabels drops them beforehand. Since -0 equals +0, -0.5 and 0.5, both cut to zero, make one
// label.
template <class T>
int CountDistinct(std::vector<T>& values) {
    std::sort(values.begin(), values.end());
    return static_cast<int>(std::unique(values.begin(), values.end()) - values.begin());
}

// One flag per value from low to high, so the caller must ensure low <= high and a range that fits
// in memory. With low = 10 and high = 12, the pixels 12, 10, 12, 40 set flags 2 and 0, and the
// count is 2.
template <class T>
int CountLabelsByTable(const T* pixels, std::int64_t n, T low, T high) {
    std::vector<bool> seen(static_cast<std::size_t>(std::int64_t{high} - low + 1), false);
    int count = 0;
    for (std::int64_t i = 0; i < n; ++i) {
        const T v = pixels[i];
        if (v < low || v > high) continue;
        // For std::vector<bool> this auto is a proxy to the stored bit, so the assignment below
        // writes into seen. Declared as bool it would be a copy, and every repeat would be counted
        // again.
        auto flag = seen[static_cast<std::size_t>(std::int64_t{v} - low)];
        if (!flag) {
            flag = true;
            ++count;
        }
    }
    return count;
}
}  // namespace

template <class T>
T AveragePixelT(const OrdImage<T>& image) {
    if (!image.IsInitialised()) {
        RaiseOrDefer("AveragePixelT", "image is not initialised");
        return T{};
    }
    const std::int64_t n = image.NrPixels();
    const T* pixels = image.GetFirstPixelPtr();
    const double total = detail::PixelSum(pixels, n, UseParallel(OpCode::AveragePixel, n));
    return NumericCast<T>(total / static_cast<double>(n));
}

template <class T>
int CountPixelTs(const OrdImage<T>& image, T low, T high) {
    if (!image.IsInitialised()) {
        RaiseOrDefer("CountPixelTs", "image is not initialised");
        return 0;
    }
    const std::int64_t n = image.NrPixels();
    const T* pixels = image.GetFirstPixelPtr();
    // The block counts are added as 64-bit integers and narrowed to int only once, at the end.
    return static_cast<int>(ParallelReduce(
        UseParallel(OpCode::CountPixels, n), n, std::int64_t{0},
        [pixels, low, high](std::int64_t begin, std::int64_t end) {
            return KORV_DISPATCH(CountInRange<T>)(pixels, begin, end, low, high);
        },
        std::plus<std::int64_t>()));
}

template <class T>
int CountLabels(const OrdImage<T>& image, T low, T high) {
    static constexpr const char* kName = "CountLabels";
    if (!image.IsInitialised()) {
        RaiseOrDefer(kName, "image is not initialised");
        return 0;
    }
    // A NaN bound passes this test, but then no pixel passes the range test below and the result
    // is 0.
    if (low > high) {
        RaiseOrDefer(kName, "low > high");
        return 0;
    }
    const std::int64_t n = image.NrPixels();
    const T* pixels = image.GetFirstPixelPtr();
    if constexpr (std::is_integral_v<T>) {
        // The range is formed in 64 bits because high - low + 1 can exceed a 32-bit type. Any 8-
        // or 16-bit range has at most 65536 values and so takes the table.
        if (std::int64_t{high} - low + 1 <= kMaxLabelTable) return CountLabelsByTable(pixels, n, low, high);
    }
    // Real values are one label per integer part; the integer part is kept as a real, so values
    // beyond the 32-bit range stay apart.
    std::vector<T> found;
    for (std::int64_t i = 0; i < n; ++i) {
        const T v = pixels[i];
        // Written as a negated "inside" test so that NaN is skipped too; v < low || v > high would
        // let it through to the sort. The test sees the value before it is cut: with low = 0.5, a
        // pixel 0.7 counts, as label 0.
        if (!(low <= v && v <= high)) continue;
        if constexpr (std::is_floating_point_v<T>) found.push_back(std::trunc(v));
        else found.push_back(v);
    }
    return CountDistinct(found);
}

template <class T>
T LowestButZeroPixel(const OrdImage<T>& image) {
    // Serves as the start value of the reduction and as the answer when no pixel qualifies, so a
    // caller cannot tell that case from an image whose smallest non-zero pixel is this value.
    constexpr T kStart = std::numeric_limits<T>::max();
    if (!image.IsInitialised()) {
        RaiseOrDefer("LowestButZeroPixel", "image is not initialised");
        return kStart;
    }
    const std::int64_t n = image.NrPixels();
    const T* pixels = image.GetFirstPixelPtr();
    return ParallelReduce(
        UseParallel(OpCode::LowestButZeroPixel, n), n, kStart,
        [pixels](std::int64_t begin, std::int64_t end) {
            return detail::SpanExtremes<detail::LowerOf::NonZero>(pixels, begin, end).first;
        },
        [](T a, T b) { return b < a ? b : a; });
}

template <class T>
T MaxPixel(const OrdImage<T>& image) {
    constexpr T kStart = std::numeric_limits<T>::lowest();
    if (!image.IsInitialised()) {
        RaiseOrDefer("MaxPixel", "image is not initialised");
        return kStart;
    }
    const std::int64_t n = image.NrPixels();
    const T* pixels = image.GetFirstPixelPtr();
    const T highest = ParallelReduce(
        UseParallel(OpCode::MaxPixel, n), n, kStart,
        [pixels](std::int64_t begin, std::int64_t end) {
            return detail::SpanExtremes<detail::LowerOf::AllPixels>(pixels, begin, end).second;
        },
        [](T a, T b) { return b > a ? b : a; });
    // The compares above treat -0 and +0 as equal and so do not settle the sign of a zero maximum;
    // this step gets the whole image, not one block.
    return detail::FirstZeroAs(pixels, n, highest);
}

template <class T>
T MaxLabel(const OrdImage<T>& image) {
    return MaxPixel(image);
}

#define KORV_INSTANTIATE(T)                                           \
    template T AveragePixelT(const OrdImage<T>&);                     \
    template int CountPixelTs(const OrdImage<T>&, T, T);              \
    template int CountLabels(const OrdImage<T>&, T, T);               \
    template T LowestButZeroPixel(const OrdImage<T>&);                \
    template T MaxPixel(const OrdImage<T>&);                          \
    template T MaxLabel(const OrdImage<T>&);
// The template bodies are visible in this source alone, so a pixel type outside the list compiles
// for a caller but fails to link.
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3

#endif
