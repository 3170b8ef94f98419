#include "ops/geometry/polar_stretch.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/geometry/polar_stretch.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/error.h"
#include "core/image_size.h"
#include "core/pixel_type_lists.h"
#include "ops/geometry/polar_runs-inl.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::polar_detail::HWY_NAMESPACE {

// Destination rows (radii) begin .. end - 1, a run of angles at a time: the arcs of neighbouring
// radii read neighbouring source lines, still in the cache from the radius before.
template <class T>
void PolarRows(const PolarRow<T>& base, const double* sines, const double* cosines, std::int64_t angleSteps,
               std::int64_t begin, std::int64_t end, bool nearest, T* to) {
    PolarRow<T> row = base;
    for (std::int64_t i = 0; i < angleSteps; i += kPolarRun) {
        const std::int64_t n = std::min<std::int64_t>(kPolarRun, angleSteps - i);
        for (std::int64_t r = begin; r < end; ++r) {
            row.radius = static_cast<double>(r);
            T* out = to + r * angleSteps + i;
            if (nearest) NearestRun(row, sines + i, cosines + i, n, out);
            else BilinearRun(row, sines + i, cosines + i, n, out);
        }
    }
}

}  // namespace QZ_Korvcore_V3::polar_detail::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

namespace {
constexpr double kTwoPi = 6.283185307179586;
}  // namespace

template <class T>
void PolarStretch(const OrdImage<T>& src, OrdImage<T>& dest, const Coord2D& centre, double beginAngle,
                  double endAngle, int angleSteps, int maxRadius, T borderValue, PixelInterpolation interpolation) {
    if (angleSteps < 1 || maxRadius < 1) return dest.Resize(HeightWidth(maxRadius, angleSteps));
    if (!ImageSizeAllowed(maxRadius, angleSteps, sizeof(T)))
        return RaiseOrDefer("PolarStretch", ImageTooLargeMessage(maxRadius, angleSteps));
    // Resizing dest must not take the pixels away from a source that is the same image.
    const OrdImage<T> copy = src.IsInitialised() && src.GetFirstPixelPtr() == dest.GetFirstPixelPtr()
                                 ? OrdImage<T>(src) : OrdImage<T>();
    const OrdImage<T>& from = copy.IsInitialised() ? copy : src;
    // A source without pixels reads the border value in their place; no position lies inside it.
    const T border = borderValue;
    const polar_detail::PolarRow<T> base{from.IsInitialised() ? from.GetFirstPixelPtr() : &border,
                                         from.IsInitialised() ? from.GetWidth() : 0,
                                         from.IsInitialised() ? from.GetHeight() : 0,
                                         centre.x, centre.y, 0.0, border};

    dest.ResizeUninitialised(HeightWidth(maxRadius, angleSteps));
    if (!dest.IsInitialised()) return;  // allocation failure, already reported
    const bool parallel = UseParallel(OpCode::PolarStretch, dest.NrPixels());

    // One sine and cosine per angle. The samples are then taken row by row, so that every thread
    // writes whole destination rows; each sample is the same expression as along its column.
    const double range = beginAngle < endAngle ? endAngle - beginAngle : endAngle + kTwoPi - beginAngle;
    std::vector<double> sines(static_cast<std::size_t>(angleSteps)), cosines(sines.size());
    ParallelFor(parallel, angleSteps, [&](std::int64_t i) {
        const double theta = beginAngle + static_cast<double>(i) / angleSteps * range;
        sines[i] = std::sin(theta);
        cosines[i] = std::cos(theta);
    });

    T* to = dest.GetFirstPixelPtr();
    const double* s = sines.data();
    const double* c = cosines.data();
    const bool nearest = interpolation == PixelInterpolation::NearestPixelInterpolation;
    // A thread takes its rows a run of angles at a time.
    ParallelRanges(parallel, maxRadius, [&](std::int64_t begin, std::int64_t end) {
        KORV_DISPATCH_IN(polar_detail::, PolarRows<T>)(base, s, c, angleSteps, begin, end, nearest, to);
    });
}

#define KORV_INSTANTIATE(T)                                                                                  \
    template void PolarStretch(const OrdImage<T>&, OrdImage<T>&, const Coord2D&, double, double, int, int, T, \
                               PixelInterpolation);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3

#endif
