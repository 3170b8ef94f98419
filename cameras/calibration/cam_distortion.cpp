#include "cameras/calibration/cam_distortion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "cameras/calibration/cam_calibration.h"
#include "core/base/error.h"
#include "core/base/numeric_cast.h"
#include "core/image_size.h"
#include "ops/borders_draw/fill_and_count.h"
#include "ops/filters/interpolate_marked.h"
#include "platform/physical_memory.h"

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

// Every source pixel in scan order onto its rounded target, the frame's top-left subtracted;
// targets outside the work image are dropped.
template <class T>
void Scatter(const NumImage<T>& src, const CamCalibration& m, const Frame& frame, NumImage<T>& work) {
    const std::int32_t h = src.GetHeight();
    const std::int32_t w = src.GetWidth();
    const std::int64_t workHeight = work.GetHeight();
    const std::int64_t workWidth = work.GetWidth();
    const T* from = src.GetFirstPixelPtr();
    T* to = work.GetFirstPixelPtr();
    for (std::int32_t y = 0; y < h; ++y) {
        for (std::int32_t x = 0; x < w; ++x) {
            double xu = 0;
            double yu = 0;
            m.Undistort(x, y, xu, yu);
            const std::int64_t col = std::int64_t{TruncToInt32(m.CorrectedX(xu) + 0.5)} - frame.left;
            const std::int64_t row = std::int64_t{TruncToInt32(m.CorrectedY(yu) + 0.5)} - frame.top;
            if (col >= 0 && col < workWidth && row >= 0 && row < workHeight) {
                to[row * workWidth + col] = from[std::int64_t{y} * w + x];
            }
        }
    }
}
}  // namespace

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
        work.Resize({static_cast<std::int32_t>(frame.height), static_cast<std::int32_t>(frame.width)});
        SetAllPixels(work, T{});
        Scatter(src, m, frame, work);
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
