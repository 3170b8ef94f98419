#include "ops/rats/robust_threshold.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/rats/robust_threshold.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <cstdint>
#include <type_traits>

#include "base/error.h"
#include "base/numeric_cast.h"
#include "core/pixel_type_lists.h"
#include "ops/ordinal/pixel_sums.h"
#include "ops/ordinal/thresholds.h"
#include "ops/rats/rats_byte_sums.h"
#include "ops/rats/rats_edges.h"
#include "parallel/mcp_calib.h"
#include "parallel/reduction.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {

// The sum of pixel x magnitude over [begin, end), each product and the sum in double, in four
// partial sums (element i in part i % 4, the last few in part 0), added in order at the end:
// the vectoriser keeps the order, so every target gives the same bits.
template <class T>
double WeightedPart(const T* p, const T* e, std::int64_t begin, std::int64_t end) {
    double part[4] = {0.0, 0.0, 0.0, 0.0};
    std::int64_t i = begin;
    for (; i + 4 <= end; i += 4)
        for (int k = 0; k < 4; ++k) part[k] += static_cast<double>(p[i + k]) * static_cast<double>(e[i + k]);
    for (; i < end; ++i) part[0] += static_cast<double>(p[i]) * static_cast<double>(e[i]);
    return 0.0 + part[0] + part[1] + part[2] + part[3];
}

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

using rats_detail::EdgeImage;
using rats_detail::ErrorRecorded;

namespace {
// The sum of pixel x magnitude; the block reduction gives the same sum at every thread count. It
// is a pass like the edge sum's and shares its rule.
template <class T>
double WeightedSum(const OrdImage<T>& image, const OrdImage<T>& edges) {
    const T* p = image.GetFirstPixelPtr();
    const T* e = edges.GetFirstPixelPtr();
    const std::int64_t n = image.NrPixels();
    return ParallelReduce(
        UseParallel(OpCode::SumFloatPixels, n), n, 0.0,
        [p, e](std::int64_t begin, std::int64_t end) { return KORV_DISPATCH(WeightedPart<T>)(p, e, begin, end); },
        [](double a, double b) { return a + b; });
}

// RATS and RATSROI; the working images go with the stack frame on every path.
template <class T>
double Select(const char* name, const OrdImage<T>& image, const std::type_identity_t<OrdImage<T>>* roi, T minEdge,
              T& threshold) {
    if (!image.IsInitialised()) {
        RaiseOrDefer(name, "image is not initialised");
        return 0.0;
    }
    double weighted = 0.0, edgeSum = 0.0;
    if constexpr (sizeof(T) == 1) {
        if (roi == nullptr && minEdge >= T(0)) {
            const rats_detail::EdgeSums sums = rats_detail::ByteEdgeSums(image, minEdge);
            weighted = static_cast<double>(sums.weighted);
            edgeSum = static_cast<double>(sums.edges);
        }
    }
    if (!(sizeof(T) == 1 && roi == nullptr && minEdge >= T(0))) {
        OrdImage<T> edges;
        if (!EdgeImage(image, roi, minEdge, edges)) return 0.0;
        weighted = WeightedSum(image, edges);
        edgeSum = SumFloatPixels(edges);
    }
    if (!(edgeSum > 0.0)) {
        RaiseOrDefer(name, "can not find specified edges");
        return 0.0;
    }
    threshold = NumericCast<T>(weighted / edgeSum);
    return edgeSum;
}

// Select, then the image binarised in place with the threshold found.
template <class T>
double SelectAndThreshold(const char* name, const char* selectName, OrdImage<T>& image,
                          const std::type_identity_t<OrdImage<T>>* roi, T minEdge, ObjectBrightness brightness,
                          T& threshold) {
    if (!image.IsInitialised()) {
        RaiseOrDefer(name, "image is not initialised");
        return 0.0;
    }
    T found{};
    const double edgeSum = Select(selectName, image, roi, minEdge, found);
    if (ErrorRecorded()) return 0.0;
    ThresholdSimple(image, found, brightness);
    threshold = found;
    return edgeSum;
}
}  // namespace

template <class T>
double RATS(const OrdImage<T>& image, T minEdge, T& threshold) {
    return Select("RATS", image, nullptr, minEdge, threshold);
}

template <class T>
double RATSROI(const OrdImage<T>& image, const OrdImage<T>& roi, T minEdge, T& threshold) {
    return Select("RATSROI", image, &roi, minEdge, threshold);
}

template <class T>
double ThresholdRATS(OrdImage<T>& image, T minEdge, ObjectBrightness brightness, T& threshold) {
    return SelectAndThreshold("ThresholdRATS", "RATS", image, nullptr, minEdge, brightness, threshold);
}

template <class T>
double ThresholdRATSROI(OrdImage<T>& image, const OrdImage<T>& roi, T minEdge, ObjectBrightness brightness,
                        T& threshold) {
    return SelectAndThreshold("ThresholdRATSROI", "RATSROI", image, &roi, minEdge, brightness, threshold);
}

#define KORV_INSTANTIATE(T)                                                                               \
    template double RATS(const OrdImage<T>&, T, T&);                                                      \
    template double RATSROI(const OrdImage<T>&, const OrdImage<T>&, T, T&);                               \
    template double ThresholdRATS(OrdImage<T>&, T, ObjectBrightness, T&);                                 \
    template double ThresholdRATSROI(OrdImage<T>&, const OrdImage<T>&, T, ObjectBrightness, T&);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3

#endif
