#include "ops/integer/hysteresis_isodata.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/integer/hysteresis_isodata.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <omp.h>

#include <algorithm>
#include <bit>
#include <limits>
#include <utility>
#include <vector>

#include "core/pixel_type_lists.h"
#include "ops/integer/histogram_calculation.h"
#include "ops/integer/value_set_thresholds.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"
#include "simd/lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// 1 where lo <= v <= hi, else 0, in place.
template <class T>
[[KORV_LINE_ALIGNED_LOOPS]]
void MarkClosedSpan(T* px, std::int64_t begin, std::int64_t end, T lo, T hi) {
#pragma omp simd
    for (std::int64_t i = begin; i < end; ++i) px[i] = static_cast<T>((px[i] >= lo) & (px[i] <= hi));
}

// The first column from `from` on whose state is 3 (a seed not yet reached), else width: most
// of a row holds none. A vector's worth of columns is compared at once and the first match
// found from the bits of the comparison.
template <class T>
std::int32_t NextSeed(const T* row, std::int32_t from, std::int32_t width) {
    std::int32_t x = from;
#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128
    // Equal or not, whatever the sign: the lanes of the pixel's unsigned form.
    using Lane = hwy::UnsignedFromSize<sizeof(T)>;
    const hn::ScalableTag<Lane> d;
    const auto* lanesOf = reinterpret_cast<const Lane*>(row);
    const auto lanes = static_cast<std::int32_t>(hn::Lanes(d));
    const auto seed = hn::Set(d, Lane{3});
    for (; x + lanes <= width; x += lanes) {
        const std::intptr_t first = hn::FindFirstTrue(d, hn::Eq(hn::LoadU(d, lanesOf + x), seed));
        if (first >= 0) return x + static_cast<std::int32_t>(first);
    }
#else
    constexpr std::int32_t kBlock = 64;
    for (; x + kBlock <= width; x += kBlock) {
        int any = 0;
#pragma omp simd reduction(| : any)
        for (std::int32_t k = 0; k < kBlock; ++k) any |= static_cast<int>(row[x + k] == T(3));
        if (any) break;
    }
#endif
    for (; x < width; ++x)
        if (row[x] == T(3)) return x;
    return width;
}

// The states of the flood, held in the image itself: 0 not weak, 1 weak, 3 strong (a strong
// pixel is weak too, whichever the brightness), for the n pixels from st on.
template <class T>
[[KORV_LINE_ALIGNED_LOOPS]]
void MarkStates(T* st, std::int64_t n, T low, T high, bool bright) {
    if (bright) {
#pragma omp simd
        for (std::int64_t i = 0; i < n; ++i)
            st[i] = static_cast<T>(static_cast<int>(st[i] >= low) + 2 * static_cast<int>(st[i] >= high));
    } else {
#pragma omp simd
        for (std::int64_t i = 0; i < n; ++i)
            st[i] = static_cast<T>(static_cast<int>(st[i] <= low) + 2 * static_cast<int>(st[i] <= high));
    }
}

// Grows kept regions through weak pixels within the rows [top, bottom): every weak pixel that
// a pushed pixel reaches there becomes kept. The stack holds coordinates: no division per pixel
// taken from it.
template <class T>
class RegionFlood {
public:
    struct Point {
        std::int32_t y, x;
    };

    RegionFlood(T* st, std::int32_t width, bool eight) : st_(st), width_(width), eight_(eight) {}

    // Keeps the weak pixel (y, x) if it is not kept yet and grows from it.
    void From(std::int32_t y, std::int32_t x, std::int32_t top, std::int32_t bottom) {
        T& s = st_[static_cast<std::int64_t>(y) * width_ + x];
        if ((s & T(1)) == 0) return;  // 1 or 3: weak and not yet kept
        s = T(2);
        stack_.push_back({y, x});
        Grow(top, bottom);
    }

private:
    void Grow(std::int32_t top, std::int32_t bottom) {
        while (!stack_.empty()) {
            const Point p = stack_.back();
            stack_.pop_back();
            for (int dy = -1; dy <= 1; ++dy) {
                const std::int32_t ny = p.y + dy;
                if (ny < top || ny >= bottom) continue;
                for (int dx = -1; dx <= 1; ++dx) {
                    if ((dx == 0 && dy == 0) || (!eight_ && dx != 0 && dy != 0)) continue;
                    const std::int32_t nx = p.x + dx;
                    if (nx < 0 || nx >= width_) continue;
                    T& q = st_[static_cast<std::int64_t>(ny) * width_ + nx];
                    if ((q & T(1)) == 0) continue;
                    q = T(2);
                    stack_.push_back({ny, nx});
                }
            }
        }
    }

    T* st_;
    std::int32_t width_;
    bool eight_;
    std::vector<Point> stack_;
};

// Marks the states of the rows [top, bottom), then floods from every strong pixel of them,
// staying within them.
template <class T>
void FloodStrip(T* st, std::int32_t width, bool eight, std::int32_t top, std::int32_t bottom, T low, T high,
                bool bright) {
    MarkStates(st + static_cast<std::int64_t>(top) * width, static_cast<std::int64_t>(bottom - top) * width, low, high,
               bright);
    RegionFlood<T> flood(st, width, eight);
    for (std::int32_t y = top; y < bottom; ++y) {
        const T* row = st + static_cast<std::int64_t>(y) * width;
        for (std::int32_t x = NextSeed(row, 0, width); x < width; x = NextSeed(row, x + 1, width))
            flood.From(y, x, top, bottom);
    }
}

// After every strip was flooded on its own: where a kept pixel touches a weak one across the
// border between rows b - 1 and b, the flood goes on over the whole image. A weak pixel joined
// to a strong one is reached either within its strip or through the first border its path
// crosses, so the kept pixels are those of one flood over the whole image.
template <class T>
void JoinAcross(T* st, std::int32_t height, std::int32_t width, bool eight, std::int32_t b) {
    RegionFlood<T> flood(st, width, eight);
    const int reach = eight ? 1 : 0;
    for (const auto& [from, to] : {std::pair{b - 1, b}, std::pair{b, b - 1}}) {
        const T* row = st + static_cast<std::int64_t>(from) * width;
        for (std::int32_t x = 0; x < width; ++x) {
            if (row[x] != T(2)) continue;
            for (std::int32_t nx = std::max(x - reach, 0); nx <= std::min(x + reach, width - 1); ++nx)
                flood.From(to, nx, 0, height);
        }
    }
}

// 1 for every kept pixel (state 2), 0 elsewhere.
template <class T>
[[KORV_LINE_ALIGNED_LOOPS]]
void KeptSpan(T* st, std::int64_t begin, std::int64_t end) {
#pragma omp simd
    for (std::int64_t i = begin; i < end; ++i) st[i] = static_cast<T>(st[i] == T(2));
}

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

namespace {

// Rows of a strip at least: a strip's flood stops at its borders, so narrower ones only add
// joins.
constexpr std::int32_t kMinStripRows = 64;

// 1 where lo <= v <= hi, else 0, in place.
template <class T>
void MarkClosedRange(IntImage<T>& image, T lo, T hi) {
    const std::int64_t n = image.NrPixels();
    T* pixels = image.GetFirstPixelPtr();
    ParallelRanges(UseParallel(OpCode::LUT, n), n, [=](std::int64_t begin, std::int64_t end) {
        KORV_DISPATCH(MarkClosedSpan<T>)(pixels, begin, end, lo, hi);
    });
}

}  // namespace

template <class T>
void ThresholdHysteresis(IntImage<T>& image, T low, T high, Connected connected) {
    if (!image.IsInitialised()) return RaiseOrDefer("ThresholdHysteresis", "image is not initialised");
    // Bright objects lie at or above the thresholds, dark ones (low > high) at or below them.
    const bool bright = low <= high;

    // Grows the weak regions from their strong pixels (3 becomes 2 once reached); a region
    // without one is never reached, which is what labelling the weak regions and keeping those
    // with a seed gives. Then 1 for every kept pixel, 0 elsewhere.
    const std::int32_t height = image.GetHeight(), width = image.GetWidth();
    const std::int64_t n = image.NrPixels();
    T* st = image.GetFirstPixelPtr();
    const bool eight = connected == Connected::EightConnected;
    const bool parallel = UseParallel(OpCode::ThresholdHysteresis, n);
    // On several threads: strips of rows marked and flooded apart, then joined across their
    // borders.
    const std::int32_t most =
        std::max(omp_get_max_threads(), 1) * static_cast<std::int32_t>(parallel_detail::kPiecesPerThread);
    const std::int32_t strips = parallel ? std::min(height / kMinStripRows, most) : 1;
    auto top = [=](std::int64_t k) { return static_cast<std::int32_t>(height * k / std::max(strips, 1)); };
    auto strip = [=](std::int64_t k) {
        KORV_DISPATCH(FloodStrip<T>)(st, width, eight, top(k), top(k + 1), low, high, bright);
    };
    if (strips <= 1) {
        strip(0);
    } else {
        ParallelFor(true, strips, strip);
        for (std::int32_t k = 1; k < strips; ++k) KORV_DISPATCH(JoinAcross<T>)(st, height, width, eight, top(k));
    }
    ParallelRanges(parallel, n, 1, [=](std::int64_t begin, std::int64_t end) {
        KORV_DISPATCH(KeptSpan<T>)(st, begin, end);
    }, LoopCost::Steady);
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
#endif
