/*
 * Fills in, record by record, the measures that need a blob's finished sums or another look at its
 * pixels. One pass turns the moment sums, which must already be complete, into seven invariants on
 * a logarithmic scale. The other walks each blob's bounding box for its grey extremes, then builds
 * a histogram from which the statistics are read. Neither pass uses results of the other, so they
 * can run in either order.
 */
#include "ops/blob_analysis/blob_feature_passes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "base/error.h"
#include "core/pixel_type_lists.h"
#include "ops/integer/histogram.h"
#include "parallel/parallel_loop.h"

namespace QZ_Korvcore_V3::blob_passes {

namespace {

constexpr std::int64_t kMaxGreyRange = std::int64_t{1} << 24;

// The logarithmic scale of the invariants, with its bounds near 0.
double HuScale(double v) {
    if (std::isnan(v) || v == 0.0) return 0.0;
    // The sign of the value is kept as a factor: 0.001 gives -3 and -0.001 gives 3. Closer to 0
    // than 1e-100 the result stays at the value reached there, -100 or 100.
    if (std::fabs(v) > 1e-100) return (v > 0 ? 1.0 : -1.0) * std::log10(std::fabs(v));
    return v > 0 ? -100.0 : 100.0;
}

// Needs an area above 0. The sums are moved to the centroid, then divided by N squared for the
// second order and by N to the 2.5 for the third, which takes out position and scale. Two pixels
// side by side have e20 = 0.5 / 4 = 0.125, so hu1 is log10(0.125), about -0.903.
void HuOf(BlobAnalyseResult& r) {
    const double N = r.area;
    const double xm = r.sumX / N, ym = r.sumY / N;
    const double n2 = N * N, n25 = std::pow(N, 2.5);
    const double e20 = (r.sumXX - r.sumX * xm) / n2;
    const double e02 = (r.sumYY - r.sumY * ym) / n2;
    const double e11 = (r.sumXY - r.sumY * xm) / n2;
    const double e30 = (r.sumXXX - 3 * xm * r.sumXX + 2 * xm * xm * r.sumX) / n25;
    const double e03 = (r.sumYYY - 3 * ym * r.sumYY + 2 * ym * ym * r.sumY) / n25;
    const double e21 = (r.sumXXY - 2 * xm * r.sumXY - ym * r.sumXX + 2 * xm * xm * r.sumY) / n25;
    const double e12 = (r.sumXYY - 2 * ym * r.sumXY - xm * r.sumYY + 2 * ym * ym * r.sumX) / n25;
    const double a = e30 + e12, b = e21 + e03, p = e30 - 3 * e12, q = 3 * e21 - e03;
    const double d = e20 - e02;
    r.hu1 = HuScale(e20 + e02);
    r.hu2 = HuScale(4 * e11 * e11 + d * d);
    r.hu3 = HuScale(q * q + p * p);
    r.hu4 = HuScale(a * a + b * b);
    r.hu5 = HuScale(b * q * (3 * a * a - b * b) + a * p * (a * a - 3 * b * b));
    r.hu6 = HuScale(4 * e11 * a * b + (a * a - b * b) * d);
    r.hu7 = HuScale(a * q * (a * a - 3 * b * b) - b * p * (3 * a * a - b * b));
}

}  // namespace

void CalcHuMoments(BlobAnalyseTab& W) {
    ParallelFor(true, static_cast<std::int64_t>(W.size()), [&](std::int64_t i) {
        BlobAnalyseResult& r = W[static_cast<std::size_t>(i)];
        if (r.area >= 2) HuOf(r);
    });
}

template <class T>
void CalcGrayStatistics(const IntImage<T>& labelled, const IntImage<T>& gray, BlobAnalyseTab& W) {
    // Row offsets are computed from this width for both images, so gray must have the same layout
    // as labelled.
    const std::int32_t width = labelled.GetWidth();
    ParallelFor(true, static_cast<std::int64_t>(W.size()), [&](std::int64_t i) {
        BlobAnalyseResult& r = W[static_cast<std::size_t>(i)];
        if (r.area < 1) return;
        // The blob's pixels are those equal to its label in the pixel type, as a cut of the
        // labelled image thresholded at the label would mark them.
        const T label = static_cast<T>(r.label);
        auto forBlobPixels = [&](auto&& use) {
            for (std::int32_t y = r.top; y <= r.bottom; ++y) {
                // Widened before the multiplication: row 32768 of an image 65536 wide already
                // starts at 2^31, beyond int32.
                const std::int64_t offset = static_cast<std::int64_t>(y) * width;
                const T* lrow = labelled.GetFirstPixelPtr() + offset;
                const T* grow = gray.GetFirstPixelPtr() + offset;
                for (std::int32_t x = r.left; x <= r.right; ++x) {
                    if (lrow[x] == label) use(static_cast<std::int32_t>(grow[x]));
                }
            }
        };
        // Starting the wrong way round lets the first pixel set both; if no pixel carries the
        // label, lo stays above hi and the record is left as it was.
        std::int32_t lo = std::numeric_limits<std::int32_t>::max(), hi = std::numeric_limits<std::int32_t>::min();
        forBlobPixels([&](std::int32_t g) {
            lo = std::min(lo, g);
            hi = std::max(hi, g);
        });
        if (lo > hi) return;
        // One bin per value between the extremes: refuse a range no histogram should allocate.
        if (std::int64_t{hi} - lo >= kMaxGreyRange) {
            RaiseOrDefer("BACalcGrayStatistics", "range of grey values too large");
            return;
        }
        Histogram h(lo, hi, HistogramFrequency);
        forBlobPixels([&](std::int32_t g) { h.bins[static_cast<std::size_t>(g - lo)] += 1.0; });
        r.minPixel = h.min;
        r.maxPixel = h.max;
        r.averagePixel = h.Mean();
        r.medianPixel = h.Median();
        r.modalPixel = h.Modal();
        r.standardDeviation = h.StdDev();
        r.isoData = h.IsoData();
    });
}

#define KORV_INSTANTIATE(T) \
    template void CalcGrayStatistics(const IntImage<T>&, const IntImage<T>&, BlobAnalyseTab&);
KORV_FOR_EACH_INT_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3::blob_passes
