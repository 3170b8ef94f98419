#include "cameras/calibration/cam_distortion.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "cameras/calibration/cam_distortion.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cameras/calibration/cam_calibration.h"
#include "base/error.h"
#include "base/numeric_cast.h"
#include "core/image_size.h"
#include "ops/borders_draw/fill_and_count.h"
#include "ops/filters/interpolate_marked.h"
#include "platform/physical_memory.h"
#include "simd/dispatch.h"
#include "simd/lanes-inl.h"

// What the kernels and the operation share: defined once, not once per target.
#ifndef KORV_CAMERAS_CALIBRATION_CAM_DISTORTION_SHARED_
#define KORV_CAMERAS_CALIBRATION_CAM_DISTORTION_SHARED_
namespace QZ_Korvcore_V3 {

namespace {
constexpr const char* kDistortionOperation = "CamDistortion";

// Where the work image lies in the corrected positions: its top-left target and its size.
struct Frame {
    std::int64_t top = 0;
    std::int64_t left = 0;
    std::int64_t height = 0;
    std::int64_t width = 0;
};

Coord2D Corrected(const CamCalibration& m, double x, double y) { return m.CorrectCoord2D({x, y}); }

template <class T>
void CheckWorkSize(const Frame& frame) {
    if (frame.height < 1 || frame.width < 1) return;  // an empty work image: the filling refuses it
    if (!ImageSizeAllowed(frame.height, frame.width, sizeof(T))) {
        throw Error(kDistortionOperation, ImageTooLargeMessage(frame.height, frame.width));
    }
    const double bytes = static_cast<double>(frame.height) * static_cast<double>(frame.width) * sizeof(T);
    if (bytes > static_cast<double>(QZ_OS_Specific::PhysicalMemoryBytes())) {
        throw Error(kDistortionOperation, "not enough memory for an image of " + std::to_string(frame.height) + " x " +
                                    std::to_string(frame.width));
    }
}

// The bounding box of the four corners' unrounded corrected positions; false when a corner is
// not a finite position. A box of 2^31 rows or columns or more is refused as too large.
template <class T>
bool EnlargedFrame(const CamCalibration& m, std::int32_t h, std::int32_t w, Frame& frame) {
    const Coord2D topLeft = Corrected(m, 0, 0);
    const Coord2D topRight = Corrected(m, w, 0);
    const Coord2D bottomLeft = Corrected(m, 0, h);
    const Coord2D bottomRight = Corrected(m, w, h);
    for (const Coord2D& c : {topLeft, topRight, bottomLeft, bottomRight}) {
        if (!std::isfinite(c.x) || !std::isfinite(c.y)) return false;
    }
    const double top = std::floor(std::min(topLeft.y, topRight.y));
    const double bottom = std::ceil(std::max(bottomLeft.y, bottomRight.y));
    const double left = std::floor(std::min(topLeft.x, bottomLeft.x));
    const double right = std::ceil(std::max(topRight.x, bottomRight.x));
    constexpr double kLimit = 2147483648.0;
    const double height = bottom - top;
    const double width = right - left;
    if (std::fabs(top) >= kLimit || std::fabs(left) >= kLimit || height >= kLimit || width >= kLimit) {
        throw Error(kDistortionOperation, ImageTooLargeMessage(static_cast<std::int64_t>(std::min(height, 9e18)),
                                                     static_cast<std::int64_t>(std::min(width, 9e18))));
    }
    frame = {static_cast<std::int64_t>(top), static_cast<std::int64_t>(left), static_cast<std::int64_t>(height),
             static_cast<std::int64_t>(width)};
    CheckWorkSize<T>(frame);
    return true;
}
}  // namespace
}  // namespace QZ_Korvcore_V3
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {

// The mapping of one row of source pixels to positions in the work image: the arithmetic of
// CamCalibration::Undistort and its correction, term by term, then the rounding (int)(v + 0.5)
// toward zero less the frame's corner. A position beyond the int range or not a number lands
// nowhere (-1), as does one outside the work image.
struct RowTargets {
    double sxdx, dx, dy, xp, yp, cx, cy, k1, k2, k3;
    double left, top, workWidth, workHeight;
    static constexpr double kBelowInt = -2147483649.0;
    static constexpr double kAboveInt = 2147483648.0;

    explicit RowTargets(const CamCalibration& m, const Frame& frame, std::int32_t workHeight, std::int32_t workWidth)
        : sxdx(m.sx * m.dx), dx(m.dx), dy(m.dy), xp(m.xp), yp(m.yp), cx(m.Cx), cy(m.Cy), k1(m.kappa1),
          k2(m.kappa2), k3(m.kappa3), left(static_cast<double>(frame.left)), top(static_cast<double>(frame.top)),
          workWidth(workWidth), workHeight(workHeight) {}

    // Lanes of x for one row y: the same operations on vectors of doubles, compared and selected
    // lane by lane, so that no lane converts a value outside the int range.
    template <class V>
    V Index(V x, double yd, double ey, double ey2) const {
        using Mask = decltype(x < x);
        using Ints = typename simd::HWY_NAMESPACE::NativeVector<std::int32_t, sizeof(V) / 2>::type;
        const V xd = sxdx * (x - cx);
        const V ex = xd - xp;
        const V rho = ex * ex + ey2;
        const V d = k1 * rho + k2 * (rho * rho) + k3 * (rho * rho * rho);
        const V tx = (xd + d * ex) / dx + cx + 0.5;
        const V ty = cy - (yd + d * ey) / dy + 0.5;
        const Mask inRange = (tx > kBelowInt) & (tx < kAboveInt) & (ty > kBelowInt) & (ty < kAboveInt);
        const V zero = V{} + 0.0;
        const V col = __builtin_convertvector(__builtin_convertvector(inRange ? tx : zero, Ints), V) - left;
        const V row = __builtin_convertvector(__builtin_convertvector(inRange ? ty : zero, Ints), V) - top;
        const Mask inside = inRange & (col >= 0.0) & (col < workWidth) & (row >= 0.0) & (row < workHeight);
        return inside ? row * workWidth + col : zero - 1.0;
    }
};

// Every source pixel in scan order onto its target; targets outside the work image are
// dropped. A row's targets are computed first, several pixels at once, then its pixels are
// stored in order, so a later pixel still wins a shared target.
template <class T>
void Scatter(const NumImage<T>& src, const CamCalibration& m, const Frame& frame, NumImage<T>& work) {
    using Lanes = simd::HWY_NAMESPACE::NativeVector<double>::type;
    using Indices = simd::HWY_NAMESPACE::NativeVector<std::int32_t, sizeof(Lanes) / 2>::type;
    constexpr std::int32_t kLanes = static_cast<std::int32_t>(simd::HWY_NAMESPACE::NativeVector<double>::kLanes);
    const std::int32_t h = src.GetHeight();
    const std::int32_t w = src.GetWidth();
    const RowTargets map(m, frame, work.GetHeight(), work.GetWidth());
    Lanes iota{};
    for (std::int32_t k = 0; k < kLanes; ++k) iota[k] = k;
    const std::int32_t padded = (w + kLanes - 1) / kLanes * kLanes;
    std::vector<std::int32_t> target(static_cast<std::size_t>(padded));
    const T* from = src.GetFirstPixelPtr();
    T* to = work.GetFirstPixelPtr();
    for (std::int32_t y = 0; y < h; ++y) {
        const double yd = -(y - map.cy) * map.dy;
        const double ey = yd - map.yp;
        const double ey2 = ey * ey;
        for (std::int32_t x = 0; x < padded; x += kLanes) {
            const Indices lanes = __builtin_convertvector(map.Index(iota + static_cast<double>(x), yd, ey, ey2), Indices);
            std::memcpy(target.data() + x, &lanes, sizeof lanes);
        }
        const T* sourceRow = from + std::int64_t{y} * w;
        for (std::int32_t x = 0; x < w; ++x) {
            if (target[static_cast<std::size_t>(x)] >= 0) to[target[static_cast<std::size_t>(x)]] = sourceRow[x];
        }
    }
}

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace QZ_Korvcore_V3 {

template <class T>
void CamDistortion(const NumImage<T>& src, NumImage<T>& dest, const Coord2D& pp, double sx, double dx, double dy,
                   double kappa1, double kappa2, double kappa3) {
    if (!src.IsInitialised()) return RaiseOrDefer(kDistortionOperation, "src is not initialised");
    if (src.GetBuf() == dest.GetBuf()) return RaiseOrDefer(kDistortionOperation, "src and dest are the same image");
    if (dx == 0 || dy == 0) return RaiseOrDefer(kDistortionOperation, "dx and dy should not be 0");
    const std::int32_t h = src.GetHeight();
    const std::int32_t w = src.GetWidth();
    const CamCalibration m(h, w, pp, sx, dx, dy, kappa1, kappa2, kappa3);
    Frame frame{0, 0, h, w};
    if (kappa1 >= 0 && kappa2 >= 0 && kappa3 >= 0) {
        try {
            if (!EnlargedFrame<T>(m, h, w, frame)) {
                return RaiseOrDefer(kDistortionOperation, "corrected image corners are not finite");
            }
        } catch (const Error& e) {
            return RaiseOrDefer(e);
        }
    }
    NumImage<T> work;
    if (frame.height >= 1 && frame.width >= 1) {
        // Every pixel is written by the clearing: a buffer kept from an earlier image will do.
        work.ResizeUninitialised({static_cast<std::int32_t>(frame.height), static_cast<std::int32_t>(frame.width)});
        SetAllPixels(work, T{});
        KORV_DISPATCH(Scatter<T>)(src, m, frame, work);
    }
    InterpolateAtSpecificPixel(work, dest, T{});
}

template void CamDistortion(const NumImage<char>&, NumImage<char>&, const Coord2D&, double, double, double, double,
                            double, double);
template void CamDistortion(const NumImage<unsigned char>&, NumImage<unsigned char>&, const Coord2D&, double, double,
                            double, double, double, double);
template void CamDistortion(const NumImage<short>&, NumImage<short>&, const Coord2D&, double, double, double, double,
                            double, double);
template void CamDistortion(const NumImage<int>&, NumImage<int>&, const Coord2D&, double, double, double, double,
                            double, double);
template void CamDistortion(const NumImage<float>&, NumImage<float>&, const Coord2D&, double, double, double, double,
                            double, double);
template void CamDistortion(const NumImage<double>&, NumImage<double>&, const Coord2D&, double, double, double,
                            double, double, double);

}  // namespace QZ_Korvcore_V3
#endif
