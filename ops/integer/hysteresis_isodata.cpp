#include "ops/integer/hysteresis_isodata.h"

#include <limits>
#include <vector>

#include "core/base/parallel_loop.h"
#include "core/pixel_type_lists.h"
#include "ops/integer/histogram_calculation.h"
#include "ops/integer/value_set_thresholds.h"
#include "parallel/mcp_calib.h"

namespace QZ_Korvcore_V3 {

namespace {

// 1 where lo <= v <= hi, else 0, in place.
template <class T>
void MarkClosedRange(IntImage<T>& image, T lo, T hi) {
    const std::int64_t n = image.NrPixels();
    T* pixels = image.GetFirstPixelPtr();
    ParallelRanges(UseParallel(OpCode::LUT, n), n, [=](std::int64_t begin, std::int64_t end) {
        for (std::int64_t i = begin; i < end; ++i) pixels[i] = static_cast<T>(pixels[i] >= lo && pixels[i] <= hi);
    });
}

}  // namespace

template <class T>
void ThresholdHysteresis(IntImage<T>& image, T low, T high, Connected connected) {
    if (!image.IsInitialised()) return RaiseOrDefer("ThresholdHysteresis", "image is not initialised");
    const bool bright = low <= high;
    auto weak = [=](T v) { return bright ? v >= low : v <= low; };
    auto strong = [=](T v) { return bright ? v >= high : v <= high; };

    // Grows the weak regions from their strong pixels; a region without one is never reached,
    // which is what labelling the weak regions and keeping those with a seed gives.
    const std::int32_t height = image.GetHeight(), width = image.GetWidth();
    const std::int64_t n = image.NrPixels();
    T* pixels = image.GetFirstPixelPtr();
    std::vector<std::uint8_t> state(static_cast<std::size_t>(n));  // 0 not weak, 1 weak, 2 kept
    std::vector<std::int64_t> stack;
    for (std::int64_t i = 0; i < n; ++i) {
        if (!weak(pixels[i])) continue;
        state[i] = 1;
    }
    const bool eight = connected == Connected::EightConnected;
    for (std::int64_t start = 0; start < n; ++start) {
        if (state[start] != 1 || !strong(pixels[start])) continue;
        state[start] = 2;
        stack.push_back(start);
        while (!stack.empty()) {
            const std::int64_t p = stack.back();
            stack.pop_back();
            const std::int32_t y = static_cast<std::int32_t>(p / width), x = static_cast<std::int32_t>(p % width);
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if ((dx == 0 && dy == 0) || (!eight && dx != 0 && dy != 0)) continue;
                    const std::int32_t ny = y + dy, nx = x + dx;
                    if (ny < 0 || ny >= height || nx < 0 || nx >= width) continue;
                    const std::int64_t q = static_cast<std::int64_t>(ny) * width + nx;
                    if (state[q] != 1) continue;
                    state[q] = 2;
                    stack.push_back(q);
                }
            }
        }
    }
    for (std::int64_t i = 0; i < n; ++i) pixels[i] = static_cast<T>(state[i] == 2);
}

template <class T>
std::int32_t ThresholdIsoData(IntImage<T>& image, ObjectBrightness brightness) {
    if (!image.IsInitialised()) {
        RaiseOrDefer("ThresholdIsoData", "image is not initialised");
        return 0;
    }
    const Histogram histogram = CalcHistogram(image, HistogramFrequency);
    const std::int32_t t = histogram.IsoData();
    const T threshold = static_cast<T>(t), min = static_cast<T>(histogram.min), max = static_cast<T>(histogram.max);
    if (brightness == ObjectBrightness::BrightObject) ThresholdFast(image, threshold, max, min, max);
    else ThresholdFast(image, min, threshold, min, max);
    return t;
}

template <class T>
std::int32_t ThresholdIsoData(IntImage<T>& image, const IntImage<T>& mask, ObjectBrightness brightness) {
    if (!image.IsInitialised()) {
        RaiseOrDefer("ThresholdIsoData", "image is not initialised");
        return 0;
    }
    const Histogram histogram = CalcHistogram(image, mask, HistogramFrequency);
    const std::int32_t t = histogram.IsoData();
    const T threshold = static_cast<T>(t), min = static_cast<T>(histogram.min), max = static_cast<T>(histogram.max);
    if (brightness == ObjectBrightness::BrightObject) MarkClosedRange(image, threshold, max);
    else MarkClosedRange(image, min, threshold);
    return t;
}

#define KORV_INSTANTIATE(T)                                                                     \
    template void ThresholdHysteresis(IntImage<T>&, T, T, Connected);                            \
    template std::int32_t ThresholdIsoData(IntImage<T>&, ObjectBrightness);                      \
    template std::int32_t ThresholdIsoData(IntImage<T>&, const IntImage<T>&, ObjectBrightness);
KORV_FOR_EACH_INT_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
