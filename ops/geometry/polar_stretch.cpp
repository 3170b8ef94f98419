#include "ops/geometry/polar_stretch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/error.h"
#include "core/image_size.h"
#include "core/pixel_type_lists.h"
#include "ops/geometry/polar_runs.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"

namespace QZ_Korvcore_V3 {

namespace {
constexpr double kTwoPi = 6.283185307179586;
}  // namespace

template <class T>
void PolarStretch(const OrdImage<T>& src, OrdImage<T>& dest, const Coord2D& centre, double beginAngle,
                  double endAngle, int angleSteps, int maxRadius, T borderValue, PixelInterpolation interpolation) {
    using polar_detail::kPolarRun;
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
    // A thread takes its rows a run of angles at a time: the arcs of neighbouring radii read
    // neighbouring source lines, still in the cache from the radius before.
    ParallelRanges(parallel, maxRadius, [&](std::int64_t begin, std::int64_t end) {
        polar_detail::PolarRow<T> row = base;
        for (std::int64_t i = 0; i < angleSteps; i += kPolarRun) {
            const std::int64_t n = std::min<std::int64_t>(kPolarRun, angleSteps - i);
            for (std::int64_t r = begin; r < end; ++r) {
                row.radius = static_cast<double>(r);
                T* out = to + r * angleSteps + i;
                if (nearest) polar_detail::NearestRun(row, s + i, c + i, n, out);
                else polar_detail::BilinearRun(row, s + i, c + i, n, out);
            }
        }
    });
}

#define KORV_INSTANTIATE(T)                                                                                  \
    template void PolarStretch(const OrdImage<T>&, OrdImage<T>&, const Coord2D&, double, double, int, int, T, \
                               PixelInterpolation);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
