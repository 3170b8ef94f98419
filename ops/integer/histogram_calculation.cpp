#include "ops/integer/histogram_calculation.h"
#include "ops/ordinal/min_max_pixel.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

#include "core/base/error.h"
#include "core/base/parallel_loop.h"
#include "core/pixel_type_lists.h"
#include "parallel/mcp_calib.h"

namespace QZ_Korvcore_V3 {

namespace {
constexpr const char* kName = "CalcHistogram";
// The widest value range a histogram is made for (1 GiB of bins).
constexpr std::int64_t kMaxBins = std::int64_t{1} << 27;
// Threads count into private bins only up to this range; wider ranges are counted on one
// thread, which gives the same counts without a copy of the range per thread.
constexpr std::int64_t kMaxPrivateBins = std::int64_t{1} << 20;
constexpr const char* kNoMemory = "malloc failed, not enough memory available";

// Adds 1.0 to the bin of every pixel of the image (of those whose mask pixel is 1 when a mask is
// given) into `result`, whose range covers every pixel value.
template <class T>
void CountValues(const IntImage<T>& image, const T* mask, Histogram& result) {
    const std::int64_t n = image.NrPixels();
    const T* pixels = image.GetFirstPixelPtr();
    const std::int64_t first = result.min;
    const auto size = static_cast<std::int64_t>(result.bins.size());
    auto countRange = [&](std::vector<double>& bins, std::int64_t begin, std::int64_t end) {
        for (std::int64_t i = begin; i < end; ++i)
            if (mask == nullptr || mask[i] == T{1}) bins[static_cast<std::size_t>(pixels[i] - first)] += 1.0;
    };
    if (!UseParallel(OpCode::CalcHistogram, n) || size > kMaxPrivateBins) {
        countRange(result.bins, 0, n);
        return;
    }
    ParallelRanges(true, n, [&](std::int64_t begin, std::int64_t end) {
        std::vector<double> own(static_cast<std::size_t>(size), 0.0);
        countRange(own, begin, end);
#pragma omp critical(korv_CalcHistogram)
        for (std::int64_t i = 0; i < size; ++i) result.bins[static_cast<std::size_t>(i)] += own[static_cast<std::size_t>(i)];
    });
}

// The frequency histogram for the image's value range, counting the pixels the mask selects;
// false when it could not be made (the error is raised or deferred).
template <class T>
bool CountedHistogram(const IntImage<T>& image, const T* mask, Histogram& out) {
    T min{}, max{};
    MinMaxPixel(image, min, max);
    if (std::int64_t{max} - min + 1 > kMaxBins) {
        RaiseOrDefer(kName, "value range too wide for a histogram");
        return false;
    }
    try {
        out = Histogram(min, max, HistogramFrequency);
    } catch (const std::bad_alloc&) {
        RaiseOrDefer(kName, kNoMemory);
        return false;
    }
    CountValues(image, mask, out);
    return true;
}

void ConvertTo(Histogram& h, HistogramType type) {
    switch (type) {
        case HistogramPartialSum: h.ToPartialSum(); break;
        case HistogramOpticalDensity: h.ToOpticalDensity(); break;
        case HistogramIOD: h.ToIOD(); break;
        case HistogramFrequency: break;
    }
}
}  // namespace

template <class T>
Histogram CalcHistogram(const IntImage<T>& image, HistogramType type) {
    Histogram result(0, 0, HistogramFrequency);
    if (!image.IsInitialised()) {
        RaiseOrDefer(kName, "image is not initialised");
        return result;
    }
    if (!CountedHistogram(image, static_cast<const T*>(nullptr), result)) return result;
    ConvertTo(result, type);
    return result;
}

template <class T>
Histogram CalcHistogram(const IntImage<T>& image, const IntImage<T>& mask, HistogramType type) {
    Histogram counted(0, 0, HistogramFrequency);
    if (!image.IsInitialised()) {
        RaiseOrDefer(kName, "image is not initialised");
        return counted;
    }
    if (!mask.IsInitialised()) {
        RaiseOrDefer(kName, "mask is not initialised");
        return counted;
    }
    if (!image.SameHeightWidth(mask)) {
        RaiseOrDefer(kName, "height and/or width of image and mask are different");
        return counted;
    }
    if (!CountedHistogram(image, mask.GetFirstPixelPtr(), counted)) return counted;

    // Trim to the values that occur; nothing selected leaves the one empty bin at the maximum.
    const auto& bins = counted.bins;
    std::size_t first = 0, last = bins.size() - 1;
    while (first < last && bins[first] == 0.0) ++first;
    while (last > first && bins[last] == 0.0) --last;
    Histogram result(counted.min + static_cast<std::int32_t>(first), counted.min + static_cast<std::int32_t>(last),
                     HistogramFrequency);
    std::copy(bins.begin() + static_cast<std::ptrdiff_t>(first), bins.begin() + static_cast<std::ptrdiff_t>(last) + 1,
              result.bins.begin());
    ConvertTo(result, type);
    return result;
}

template <class T>
void CalcHistogram0(const IntImage<T>& image, int hisSize, int* counts) {
    if (!image.IsInitialised()) return RaiseOrDefer("CalcHistogram0", "image is not initialised");
    if (hisSize < 1) return;
    const auto size = static_cast<std::size_t>(hisSize);
    std::fill_n(counts, size, 0);
    const std::int64_t n = image.NrPixels();
    const T* pixels = image.GetFirstPixelPtr();
    auto countRange = [&](int* into, std::int64_t begin, std::int64_t end) {
        for (std::int64_t i = begin; i < end; ++i) {
            const std::int64_t v = pixels[i];
            if (v >= 0 && v < hisSize) ++into[v];
        }
    };
    if (!UseParallel(OpCode::CalcHistogram0, n) || hisSize > kMaxPrivateBins) {
        countRange(counts, 0, n);
        return;
    }
    ParallelRanges(true, n, [&](std::int64_t begin, std::int64_t end) {
        std::vector<int> own(size, 0);
        countRange(own.data(), begin, end);
#pragma omp critical(korv_CalcHistogram0)
        for (std::size_t i = 0; i < size; ++i) counts[i] += own[i];
    });
}

#define KORV_INSTANTIATE(T)                                                                   \
    template Histogram CalcHistogram(const IntImage<T>&, HistogramType);                      \
    template Histogram CalcHistogram(const IntImage<T>&, const IntImage<T>&, HistogramType); \
    template void CalcHistogram0(const IntImage<T>&, int, int*);
KORV_FOR_EACH_INT_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
