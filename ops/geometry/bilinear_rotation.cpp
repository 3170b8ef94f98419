// The bilinear rotations of the ordinal images: about a centre into the source's size, and about
// the origin into an image that holds the whole turned source.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/geometry/bilinear_rotation.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/error.h"
#include "core/image_classes.h"
#include "core/image_size.h"
#include "core/pixel_type_lists.h"
#include "ops/geometry/bilinear.h"
#include "ops/geometry/bilinear_run-inl.h"
#include "ops/geometry/rotation.h"
#include "ops/geometry/rotation_full.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {

namespace {
using bilinear_detail::Cross;
using bilinear_detail::kSampleRun;
using bilinear_detail::HWY_NAMESPACE::SampleRun;

// Rows of a block of the walk over the destination (ForTurnedBlocks).
constexpr std::int64_t kBlockRows = 32;

// The source positions of n destination pixels of one row: (dx·c - dy·s, dx·s + dy·c), the
// origin added back when `addOrigin`. Every value comes in as an argument, so the loop runs in
// vector lanes.
template <bool addOrigin>
void TurnPositions(const double* __restrict dxC, const double* __restrict dxS, double dyS, double dyC, double ox,
                   double oy, std::int64_t n, double* __restrict xs, double* __restrict ys) {
#pragma omp simd
    for (std::int64_t x = 0; x < n; ++x) {
        double px = dxC[x] - dyS, py = dxS[x] + dyC;
        if constexpr (addOrigin) {
            px += ox;
            py += oy;
        }
        xs[x] = px;
        ys[x] = py;
    }
}

}  // namespace

// Destination rows [begin, end) of `width` pixels, block by block. colC and colS hold dx·c and
// dx·s of each column.
// The sampling is the same with or without the origin: one kernel for both.
template <class T>
void TurnRows(bool addOrigin, const T* from, std::int32_t srcWidth, std::int32_t srcHeight, const double* colC,
              const double* colS, double c, double s, double ox, double oy, std::int64_t originY, T border, T* to,
              std::int64_t width, std::int64_t begin, std::int64_t end) {
    alignas(64) double xs[kSampleRun], ys[kSampleRun];
    geometry_detail::ForTurnedBlocks(begin, end, width, kBlockRows, kSampleRun,
                                     [&](std::int64_t y, std::int64_t x0, std::int64_t n) {
        const auto dy = static_cast<double>(y - originY);
        if (addOrigin) TurnPositions<true>(colC + x0, colS + x0, dy * s, dy * c, ox, oy, n, xs, ys);
        else TurnPositions<false>(colC + x0, colS + x0, dy * s, dy * c, ox, oy, n, xs, ys);
        SampleRun<Cross::DownFirst>(from, srcWidth, srcHeight, xs, ys, n, border, to + y * width + x0);
    });
}

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

namespace {
// dest (x, y), with dx = x - origin.x and dy = y - origin.y, samples src at (dx·c - dy·s,
// dx·s + dy·c), the origin added back when `addOrigin` (the rotation about a centre).
template <bool addOrigin, class T>
void TurnPixels(const NumImage<T>& src, NumImage<T>& dest, const XYCoord& origin, double phi, T border, OpCode op) {
    const double c = std::cos(-phi), s = std::sin(-phi);
    const std::int64_t height = dest.GetHeight(), width = dest.GetWidth();
    const std::int32_t srcWidth = src.GetWidth(), srcHeight = src.GetHeight();
    const double ox = origin.x, oy = origin.y;

    // dx·c and dx·s are the same in every row.
    std::vector<double> colC(static_cast<std::size_t>(width)), colS(static_cast<std::size_t>(width));
    for (std::int64_t x = 0; x < width; ++x) {
        const auto dx = static_cast<double>(x - origin.x);
        colC[x] = dx * c;
        colS[x] = dx * s;
    }
    const T* from = src.GetFirstPixelPtr();
    T* to = dest.GetFirstPixelPtr();
    const auto turnRows = KORV_DISPATCH(TurnRows<T>);
    ParallelRanges(UseParallel(op, dest.NrPixels()), height, [&](std::int64_t begin, std::int64_t end) {
        turnRows(addOrigin, from, srcWidth, srcHeight, colC.data(), colS.data(), c, s, ox, oy, origin.y, border, to, width, begin,
                 end);
    });
}
}  // namespace

template <class T>
void Rotate(const NumImage<T>& src, NumImage<T>& dest, const XYCoord& centre, double phi, T border,
            PixelInterpolation interpolation) {
    static constexpr const char* kName = "Rotate";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised");
    if (src.GetFirstPixelPtr() == dest.GetFirstPixelPtr())
        return RaiseOrDefer(kName, "src and dest are the same image");
    if (interpolation == PixelInterpolation::NearestPixelInterpolation) return Rotate(src, dest, centre, phi, border);
    dest.ResizeUninitialised(src.GetHeightWidth());  // every pixel is written
    if (!dest.IsInitialised()) return;               // allocation failure, already reported
    TurnPixels<true>(src, dest, centre, phi, border, OpCode::RotateBilinear);
}

template <class T>
XYCoord RotateFull(const NumImage<T>& src, NumImage<T>& dest, double phi, T border,
                   PixelInterpolation interpolation) {
    static constexpr const char* kName = "RotateFull";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised"), XYCoord{};
    if (src.GetFirstPixelPtr() == dest.GetFirstPixelPtr())
        return RaiseOrDefer(kName, "src and dest are the same image"), XYCoord{};
    if (interpolation == PixelInterpolation::NearestPixelInterpolation) return RotateFull(src, dest, phi, border);

    XYCoord offset{0, 0};
    const HeightWidth size = RotateFullHW(src, phi, offset);
    // Sizes past 32 bits come back as the largest 32-bit value, which no image may have.
    if (!ImageSizeAllowed(size.height, size.width, sizeof(T)))
        return RaiseOrDefer(kName, ImageTooLargeMessage(size.height, size.width)), XYCoord{};
    dest.ResizeUninitialised(size);
    if (!dest.IsInitialised()) return offset;  // allocation failure, already reported
    TurnPixels<false>(src, dest, offset, phi, border, OpCode::RotateFullBilinear);
    return offset;
}

#define KORV_INSTANTIATE(T)                                                                               \
    template void Rotate(const NumImage<T>&, NumImage<T>&, const XYCoord&, double, T, PixelInterpolation); \
    template XYCoord RotateFull(const NumImage<T>&, NumImage<T>&, double, T, PixelInterpolation);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3

#endif
