/*
 * Samples an image at points along a line and stores the values in a one-row image or a vector.
 * Every entry point reads its points through SampleLineAt. Two of them fill the caller's
 * coordinate table through PrepareLine first, while the third takes each point from LinePoints and
 * keeps no table. An uninitialised source is reported through RaiseOrDefer, and the work goes on
 * if that call returns.
 */
#include "ops/geometry/line_resampling.h"

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "base/error.h"
#include "base/numeric_cast.h"
#include "core/line_geometry.h"
#include "core/pixel_type_lists.h"

namespace QZ_Korvcore_V3 {

namespace {
// Neighbour differences in the pixel arithmetic: int (64 bits, so no 32-bit pixel overflows) for
// the integer types, the pixel type for the real ones.
template <class T>
using NeighbourDiff = std::conditional_t<std::is_floating_point_v<T>, T, std::int64_t>;

template <class T>
T SampleLineAt(const OrdImage<T>& src, const Coord2D& c) {
    // Reached when RaiseOrDefer returned for an uninitialised source: each sample is then T{}.
    if (!src.IsInitialised()) return T{};
    // Floor, not truncation: x = -0.5 becomes -1 and is rejected below, where truncation would let
    // it in as column 0.
    const double fx0 = std::floor(c.x), fy0 = std::floor(c.y);
    // Far outside points (and NaN) give 0 without converting them.
    if (!(fx0 >= 0.0 && fx0 < src.GetWidth() && fy0 >= 0.0 && fy0 < src.GetHeight())) return T{};
    const auto x0 = static_cast<std::int32_t>(fx0), y0 = static_cast<std::int32_t>(fy0);
    // Interpolation needs a right and a lower neighbour. With a point on the last row or column,
    // both fractions are dropped: in a 4 x 4 image (1.5, 3.0) gives pixel (1, 3) unchanged.
    if (x0 < src.GetWidth() - 1 && y0 < src.GetHeight() - 1) {
        const double fx = c.x - x0, fy = c.y - y0;
        const NeighbourDiff<T> a = src.PixelAt(x0, y0), b = src.PixelAt(x0 + 1, y0);
        const NeighbourDiff<T> cc = src.PixelAt(x0, y0 + 1), d = src.PixelAt(x0 + 1, y0 + 1);
        // Bilinear form built on differences from a. With a, b, cc, d = 10, 20, 30, 60 and both
        // fractions 0.5 it is 10 + 5 + 10 + 20 * 0.25 = 30.
        const double v = static_cast<double>(a) + static_cast<double>(b - a) * fx + static_cast<double>(cc - a) * fy +
                         static_cast<double>(d - cc - b + a) * (fx * fy);
        return NumericCast<T>(v);
    }
    return src.PixelAt(x0, y0);
}

// Returns false when no points came back, and the callers then leave their output untouched.
template <class T>
bool PrepareLine(const char* name, const OrdImage<T>& src, const Coord2D& start, const Coord2D& end, int nrOfPixels,
             Coord2DTab& coords) {
    if (!src.IsInitialised()) RaiseOrDefer(name, "image is not initialised");
    Line2DToCoords(start, end, nrOfPixels, coords);
    return !coords.empty();
}

// dest becomes one row of n samples, point i from pointAt(i).
template <class T, class Points>
void SampleLineInto(const OrdImage<T>& src, OrdImage<T>& dest, std::int32_t n, const Points& pointAt) {
    // Equal first-pixel pointers mean dest shares the source's pixels, so they are copied before
    // Resize and the writes below can disturb them.
    const OrdImage<T> copy = src.GetFirstPixelPtr() == dest.GetFirstPixelPtr() ? OrdImage<T>(src) : OrdImage<T>();
    const OrdImage<T>& from = copy.IsInitialised() ? copy : src;
    dest.Resize(HeightWidth(1, n));
    if (!dest.IsInitialised()) return;
    T* out = dest.GetFirstPixelPtr();
    for (std::int32_t i = 0; i < n; ++i) out[i] = SampleLineAt(from, pointAt(i));
}
}  // namespace

template <class T>
void ResampleLineToImage(const OrdImage<T>& src, OrdImage<T>& dest, const Coord2D& start, const Coord2D& end,
                         int nrOfPixels, Coord2DTab& coords) {
    if (!PrepareLine("ResampleLineToImage", src, start, end, nrOfPixels, coords)) return;
    SampleLineInto(src, dest, static_cast<std::int32_t>(coords.size()), [&](std::int32_t i) { return coords[i]; });
}

template <class T>
void ResampleLineToImage(const OrdImage<T>& src, OrdImage<T>& dest, const Coord2D& start, const Coord2D& end,
                         int nrOfPixels) {
    if (!src.IsInitialised()) RaiseOrDefer("ResampleLineToImage", "image is not initialised");
    // Checked here because this form never calls Line2DToCoords, whose name the report carries.
    // dest stays as it was.
    if (nrOfPixels < 2) return RaiseOrDefer("Line2DToCoords", "nrCoords must be >= 2");
    const LinePoints points(start, end, nrOfPixels);
    SampleLineInto(src, dest, nrOfPixels, [&](std::int32_t i) { return points[i]; });
}

template <class T>
void ResampleLineToTab(const OrdImage<T>& src, const Coord2D& start, const Coord2D& end, int nrOfPixels,
                       Coord2DTab& coords, std::vector<T>& values) {
    if (!PrepareLine("ResampleLineToTab", src, start, end, nrOfPixels, coords)) return;
    values.resize(coords.size());
    for (std::size_t i = 0; i < coords.size(); ++i) values[i] = SampleLineAt(src, coords[i]);
}

#define KORV_INSTANTIATE(T)                                                                                    \
    template void ResampleLineToImage(const OrdImage<T>&, OrdImage<T>&, const Coord2D&, const Coord2D&, int,   \
                                      Coord2DTab&);                                                            \
    template void ResampleLineToImage(const OrdImage<T>&, OrdImage<T>&, const Coord2D&, const Coord2D&, int);  \
    template void ResampleLineToTab(const OrdImage<T>&, const Coord2D&, const Coord2D&, int, Coord2DTab&,      \
                                    std::vector<T>&);
// The templates are defined in this source, so other sources can link only against the pixel types
// instantiated here.
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
