#include "ops/integer/lut_contrast.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/base/numeric_cast.h"
#include "core/base/parallel_loop.h"
#include "core/pixel_type_lists.h"
#include "ops/integer/histogram_calculation.h"
#include "ops/integer/lut.h"
#include "ops/ordinal/min_max_pixel.h"
#include "parallel/mcp_calib.h"

namespace QZ_Korvcore_V3 {

namespace {

// Ranges up to this many values always get a table (every 8- and 16-bit range does).
constexpr std::int64_t kAlwaysTabled = 65536;

// Every pixel v (min <= v <= max) becomes entry(v). The formula is evaluated once per value of
// the range and applied with LUT; only where that table would hold more entries than the image
// has pixels (a sparse, wide Int32 range) is it evaluated per pixel instead, with the same
// results and no table that could outgrow the image.
template <class T, class Entry>
void MapValueRange(IntImage<T>& image, T min, T max, Entry entry) {
    const std::int64_t entries = static_cast<std::int64_t>(max) - static_cast<std::int64_t>(min) + 1;
    const std::int64_t n = image.NrPixels();
    if (entries <= kAlwaysTabled || entries <= n) {
        std::vector<T> table(static_cast<std::size_t>(entries));
        for (std::int64_t i = 0; i < entries; ++i) table[i] = entry(static_cast<std::int64_t>(min) + i);
        LUTVector(image, min, table);
        return;
    }
    T* pixels = image.GetFirstPixelPtr();
    ParallelFor(UseParallel(OpCode::LUT, n), n, [&](std::int64_t i) { pixels[i] = entry(pixels[i]); });
}

}  // namespace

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
