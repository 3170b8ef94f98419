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

// ---- 8- and 16-bit images: one pass counts every value of the type into integer counters; the
// image's minimum and maximum are the first and last value that occurs, so no pass of its own.

template <class T>
inline constexpr bool kWholeRange = sizeof(T) <= 2;
template <class T>
inline constexpr std::int64_t kValues = std::int64_t{1} << (8 * sizeof(T));
// Sub-histograms: neighbouring pixels of equal value go to different counters, so one counter's
// increment does not wait for the previous one.
template <class T>
inline constexpr int kSubTables = sizeof(T) == 1 ? 4 : 2;

template <class T>
std::uint32_t ValueIndex(T v) {
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(v) - std::numeric_limits<T>::min());
}

// counts[kSubTables][tableSize]: the counts of [begin, end). With a mask the table holds the
// unselected values first and the selected ones (mask pixel 1) after them.
template <class T, class Index>
void CountIndices(std::int64_t begin, std::int64_t end, std::int64_t tableSize, std::uint32_t* counts, Index index) {
    static_assert(kSubTables<T> == 2 || kSubTables<T> == 4);
    std::uint32_t* c0 = counts;
    std::uint32_t* c1 = counts + tableSize;
    std::uint32_t* c2 = counts + (kSubTables<T> == 4 ? 2 : 0) * tableSize;
    std::uint32_t* c3 = counts + (kSubTables<T> == 4 ? 3 : 1) * tableSize;
    std::int64_t i = begin;
    for (; i + 4 <= end; i += 4) {
        ++c0[index(i)];
        ++c1[index(i + 1)];
        ++c2[index(i + 2)];
        ++c3[index(i + 3)];
    }
    for (; i < end; ++i) ++c0[index(i)];
}

template <class T>
void CountWholeRange(const T* pixels, const T* mask, std::int64_t begin, std::int64_t end, std::uint32_t* counts) {
    // The mask test stays outside the pixel loop.
    if (mask == nullptr) {
        CountIndices<T>(begin, end, kValues<T>, counts, [pixels](std::int64_t i) { return ValueIndex(pixels[i]); });
    } else {
        CountIndices<T>(begin, end, 2 * kValues<T>, counts, [pixels, mask](std::int64_t i) {
            return ValueIndex(pixels[i]) + (mask[i] == T{1} ? static_cast<std::uint32_t>(kValues<T>) : 0u);
        });
    }
}

// The counts of the whole image, the sub-histograms and the threads' tables added up (integers:
// the same sums in any order). Index v - lowest(T); with a mask, selected counts follow.
template <class T>
std::vector<std::uint32_t> WholeRangeCounts(const IntImage<T>& image, const T* mask) {
    const std::int64_t n = image.NrPixels();
    const T* pixels = image.GetFirstPixelPtr();
    const std::int64_t tableSize = mask == nullptr ? kValues<T> : 2 * kValues<T>;
    std::vector<std::uint32_t> total(static_cast<std::size_t>(tableSize), 0);
    ParallelRanges(UseParallel(OpCode::CalcHistogram, n), n, [&](std::int64_t begin, std::int64_t end) {
        std::vector<std::uint32_t> own(static_cast<std::size_t>(kSubTables<T> * tableSize), 0);
        CountWholeRange(pixels, mask, begin, end, own.data());
#pragma omp critical(korv_CalcHistogram)
        for (std::int64_t k = 0; k < kSubTables<T>; ++k)
            for (std::int64_t v = 0; v < tableSize; ++v)
                total[static_cast<std::size_t>(v)] += own[static_cast<std::size_t>(k * tableSize + v)];
    });
    return total;
}

template <class T>
bool CountedHistogramWholeRange(const IntImage<T>& image, const T* mask, Histogram& out) {
    const std::vector<std::uint32_t> counts = WholeRangeCounts(image, mask);
    const std::int64_t selected = mask == nullptr ? 0 : kValues<T>;
    auto occurs = [&](std::int64_t v) {
        return counts[static_cast<std::size_t>(v)] + (mask == nullptr ? 0u : counts[static_cast<std::size_t>(v + selected)]);
    };
    std::int64_t first = 0, last = kValues<T> - 1;
    while (first < last && occurs(first) == 0) ++first;
    while (last > first && occurs(last) == 0) --last;
    const std::int64_t offset = std::numeric_limits<T>::min();
    try {
        out = Histogram(static_cast<std::int32_t>(first + offset), static_cast<std::int32_t>(last + offset),
                        HistogramFrequency);
    } catch (const std::bad_alloc&) {
        RaiseOrDefer(kName, kNoMemory);
        return false;
    }
    for (std::int64_t v = first; v <= last; ++v)
        out.bins[static_cast<std::size_t>(v - first)] = counts[static_cast<std::size_t>(v + selected)];
    return true;
}

// ---- 32-bit images: the range from the image's extremes, then integer counters over it.

// Adds 1 to the counter of every pixel (of those whose mask pixel is 1 when a mask is given).
template <class T>
void CountValues(const IntImage<T>& image, const T* mask, std::int64_t first, std::vector<std::uint32_t>& counts) {
    const std::int64_t n = image.NrPixels();
    const T* pixels = image.GetFirstPixelPtr();
    const auto size = static_cast<std::int64_t>(counts.size());
    auto countRange = [&](std::uint32_t* into, std::int64_t begin, std::int64_t end) {
        for (std::int64_t i = begin; i < end; ++i)
            into[pixels[i] - first] += (mask == nullptr || mask[i] == T{1}) ? 1u : 0u;
    };
    if (!UseParallel(OpCode::CalcHistogram, n) || size > kMaxPrivateBins) {
        countRange(counts.data(), 0, n);
        return;
    }
    ParallelRanges(true, n, [&](std::int64_t begin, std::int64_t end) {
        std::vector<std::uint32_t> own(static_cast<std::size_t>(size), 0);
        countRange(own.data(), begin, end);
#pragma omp critical(korv_CalcHistogram)
        for (std::int64_t i = 0; i < size; ++i) counts[static_cast<std::size_t>(i)] += own[static_cast<std::size_t>(i)];
    });
}

// The frequency histogram for the image's value range, counting the pixels the mask selects;
// false when it could not be made (the error is raised or deferred).
template <class T>
bool CountedHistogram(const IntImage<T>& image, const T* mask, Histogram& out) {
    if constexpr (kWholeRange<T>) {
        return CountedHistogramWholeRange(image, mask, out);
    } else {
        T min{}, max{};
        MinMaxPixel(image, min, max);
        if (std::int64_t{max} - min + 1 > kMaxBins) {
            RaiseOrDefer(kName, "value range too wide for a histogram");
            return false;
        }
        try {
            out = Histogram(min, max, HistogramFrequency);
            std::vector<std::uint32_t> counts(out.bins.size(), 0);
            CountValues(image, mask, min, counts);
            for (std::size_t i = 0; i < counts.size(); ++i) out.bins[i] = counts[i];
        } catch (const std::bad_alloc&) {
            RaiseOrDefer(kName, kNoMemory);
            return false;
        }
        return true;
    }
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
    if constexpr (kWholeRange<T>) {
        // Every value counted, then the part 0 .. hisSize - 1 handed out.
        const std::vector<std::uint32_t> all = WholeRangeCounts(image, static_cast<const T*>(nullptr));
        const std::int64_t offset = std::numeric_limits<T>::min();
        for (std::int64_t v = std::max<std::int64_t>(0, offset); v < std::min<std::int64_t>(hisSize, offset + kValues<T>); ++v)
            counts[v] = static_cast<int>(all[static_cast<std::size_t>(v - offset)]);
        return;
    }
    const std::int64_t n = image.NrPixels();
    const T* pixels = image.GetFirstPixelPtr();
    // Values outside 0 .. hisSize - 1 go to one extra counter that is dropped: no branch.
    auto countRange = [&](int* into, std::int64_t begin, std::int64_t end) {
        for (std::int64_t i = begin; i < end; ++i) {
            const std::int64_t v = pixels[i];
            ++into[(v >= 0 && v < hisSize) ? v : hisSize];
        }
    };
    if (hisSize > kMaxPrivateBins) {
        // No copy of a range this wide: counted in place, on one thread.
        for (std::int64_t i = 0; i < n; ++i) {
            const std::int64_t v = pixels[i];
            if (v >= 0 && v < hisSize) ++counts[v];
        }
        return;
    }
    if (!UseParallel(OpCode::CalcHistogram0, n)) {
        std::vector<int> own(size + 1, 0);
        countRange(own.data(), 0, n);
        std::copy_n(own.data(), size, counts);
        return;
    }
    ParallelRanges(true, n, [&](std::int64_t begin, std::int64_t end) {
        std::vector<int> mine(size + 1, 0);
        countRange(mine.data(), begin, end);
#pragma omp critical(korv_CalcHistogram0)
        for (std::size_t i = 0; i < size; ++i) counts[i] += mine[i];
    });
}

#define KORV_INSTANTIATE(T)                                                                   \
    template Histogram CalcHistogram(const IntImage<T>&, HistogramType);                      \
    template Histogram CalcHistogram(const IntImage<T>&, const IntImage<T>&, HistogramType); \
    template void CalcHistogram0(const IntImage<T>&, int, int*);
KORV_FOR_EACH_INT_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
