#include "ops/integer/lut_contrast.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/base/numeric_cast.h"
#include "core/base/parallel_loop.h"
#include "core/pixel_type_lists.h"
#include "ops/integer/histogram_calculation.h"
#include "ops/integer/lut.h"
#include "ops/integer/value_range_map.h"
#include "ops/ordinal/min_max_pixel.h"
#include "parallel/mcp_calib.h"

namespace QZ_Korvcore_V3 {

using integer_detail::MapValueRange;

template <class T>
void ContrastStretchLUT(IntImage<T>& image, T low, T high) {
    if (!image.IsInitialised()) return RaiseOrDefer("ContrastStretch", "image is not initialised");
    T min, max;
    MinMaxPixel(image, min, max);
    if (min == max) return;

    // Differences in 64 bits: exact for every Int32 range too.
    const std::int64_t lo = low, first = min;
    const double s = static_cast<double>(static_cast<std::int64_t>(high) - lo) /
                     static_cast<double>(static_cast<std::int64_t>(max) - first);
    MapValueRange(image, min, max, [=](std::int64_t v) {
        return CastToInt<T>((static_cast<double>(v - first) * s + 0.5) + static_cast<double>(lo));
    });
}

template <class T>
void GammaLUT(IntImage<T>& image, double gamma) {
    if (!image.IsInitialised()) return RaiseOrDefer("Gamma", "image is not initialised");
    T min, max;
    MinMaxPixel(image, min, max);
    if (min == max) return;

    const std::int64_t first = min;
    const double range = static_cast<double>(static_cast<std::int64_t>(max) - first);
    MapValueRange(image, min, max, [=](std::int64_t v) {
        const double curved = std::pow(static_cast<double>(v - first) / range, gamma);
        return CastToInt<T>((curved * range + static_cast<double>(first)) + 0.5);
    });
}

template <class T>
void HistogramEqualize(IntImage<T>& image) {
    if (!image.IsInitialised()) return RaiseOrDefer("HistogramEqualize", "image is not initialised");
    Histogram cumulative = CalcHistogram(image, HistogramPartialSum);
    if (DeferredErrorPending()) return;  // no histogram inside a parallel region

    const double min = cumulative.min;
    const double s = (static_cast<double>(cumulative.max) - min) / static_cast<double>(image.NrPixels());
    std::vector<T> table(cumulative.bins.size());
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = CastToInt<T>(s * cumulative.bins[i] + min);
    LUTVector(image, static_cast<T>(cumulative.min), table);
}

template <class T>
void InvertLUT(IntImage<T>& image) {
    if (!image.IsInitialised()) return RaiseOrDefer("Invert", "image is not initialised");
    T min, max;
    MinMaxPixel(image, min, max);
    if (min == max) return;

    // min + max - v lies in [min, max]; 64 bits keep the sum of two Int32 values exact.
    const std::int64_t sum = static_cast<std::int64_t>(min) + static_cast<std::int64_t>(max);
    MapValueRange(image, min, max, [=](std::int64_t v) { return static_cast<T>(sum - v); });
}

#define KORV_INSTANTIATE(T)                                 \
    template void ContrastStretchLUT(IntImage<T>&, T, T);   \
    template void GammaLUT(IntImage<T>&, double);           \
    template void HistogramEqualize(IntImage<T>&);          \
    template void InvertLUT(IntImage<T>&);
KORV_FOR_EACH_INT_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
