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

// The first column from `from` on whose state is 3 (a seed not yet reached), else width: most
// of a row holds none, and blocks of it are passed over in vector lanes.
template <class T>
std::int32_t NextSeed(const T* row, std::int32_t from, std::int32_t width) {
    constexpr std::int32_t kBlock = 64;
    std::int32_t x = from;
    for (; x + kBlock <= width; x += kBlock) {
        int any = 0;
#pragma omp simd reduction(| : any)
        for (std::int32_t k = 0; k < kBlock; ++k) any |= static_cast<int>(row[x + k] == T(3));
        if (any) break;
    }
    for (; x < width; ++x)
        if (row[x] == T(3)) return x;
    return width;
}

}  // namespace

template <class T>
void ThresholdHysteresis(IntImage<T>& image, T low, T high, Connected connected) {
    if (!image.IsInitialised()) return RaiseOrDefer("ThresholdHysteresis", "image is not initialised");
    // Bright objects lie at or above the thresholds, dark ones (low > high) at or below them.
    const bool bright = low <= high;

    // Grows the weak regions from their strong pixels; a region without one is never reached,
    // which is what labelling the weak regions and keeping those with a seed gives. The image
    // itself holds each pixel's state (a strong pixel is weak too, whichever the brightness):
    // 0 not weak, 1 weak, 3 strong and not yet reached, 2 kept.
    const std::int32_t height = image.GetHeight(), width = image.GetWidth();
    const std::int64_t n = image.NrPixels();
    T* st = image.GetFirstPixelPtr();
    if (bright) {
#pragma omp simd
        for (std::int64_t i = 0; i < n; ++i)
            st[i] = static_cast<T>(static_cast<int>(st[i] >= low) + 2 * static_cast<int>(st[i] >= high));
    } else {
#pragma omp simd
        for (std::int64_t i = 0; i < n; ++i)
            st[i] = static_cast<T>(static_cast<int>(st[i] <= low) + 2 * static_cast<int>(st[i] <= high));
    }
    // The stack holds coordinates: no division per pixel taken from it.
    struct Point {
        std::int32_t y, x;
    };
    std::vector<Point> stack;
    const bool eight = connected == Connected::EightConnected;
    for (std::int32_t sy = 0; sy < height; ++sy) {
        const T* row = st + static_cast<std::int64_t>(sy) * width;
        for (std::int32_t sx = NextSeed(row, 0, width); sx < width; sx = NextSeed(row, sx + 1, width)) {
            const std::int64_t start = static_cast<std::int64_t>(sy) * width + sx;
            st[start] = T(2);
            stack.push_back({sy, sx});
            while (!stack.empty()) {
                const Point p = stack.back();
                stack.pop_back();
                for (int dy = -1; dy <= 1; ++dy) {
                    const std::int32_t ny = p.y + dy;
                    if (ny < 0 || ny >= height) continue;
                    for (int dx = -1; dx <= 1; ++dx) {
                        if ((dx == 0 && dy == 0) || (!eight && dx != 0 && dy != 0)) continue;
                        const std::int32_t nx = p.x + dx;
                        if (nx < 0 || nx >= width) continue;
                        const std::int64_t q = static_cast<std::int64_t>(ny) * width + nx;
                        if ((st[q] & T(1)) == 0) continue;  // 1 or 3: weak and not yet kept
                        st[q] = T(2);
                        stack.push_back({ny, nx});
                    }
                }
            }
        }
    }
#pragma omp simd
    for (std::int64_t i = 0; i < n; ++i) st[i] = static_cast<T>(st[i] == T(2));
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
