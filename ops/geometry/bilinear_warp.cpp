// The bilinear perspective warp of the ordinal images. The mapping is built and evaluated in
// single precision, the sampling in double.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/geometry/bilinear_warp.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "base/error.h"
#include "core/image_classes.h"
#include "core/image_size.h"
#include "core/pixel_type_lists.h"
#include "ops/geometry/bilinear.h"
#include "ops/geometry/bilinear_run-inl.h"
#include "ops/geometry/warp.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"

#ifndef KORV_OPS_GEOMETRY_BILINEAR_WARP_SHARED_
#define KORV_OPS_GEOMETRY_BILINEAR_WARP_SHARED_
namespace QZ_Korvcore_V3::bilinear_detail {
// Destination (col, row) samples the source at ((a·col + b·row + c) / w, (d·col + e·row + f) / w),
// w = g·col + h·row + 1.
struct Projective {
    float a, b, c, d, e, f, g, h;
};

}  // namespace QZ_Korvcore_V3::bilinear_detail
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {

namespace {
using bilinear_detail::Cross;
using bilinear_detail::kSampleRun;
using bilinear_detail::Projective;
using bilinear_detail::HWY_NAMESPACE::SampleRun;

// The source positions of destination pixels j0 .. j0 + n - 1 of row `row`, in single
// precision. Everything arrives by value, so the loop runs in vector lanes.
void WarpPositions(const Projective m, float row, std::int32_t j0, std::int64_t n, double* __restrict xs,
                   double* __restrict ys) {
    const float rowX = m.b * row, rowY = m.e * row, rowW = m.h * row;
#pragma omp simd
    for (std::int64_t k = 0; k < n; ++k) {
        const auto col = static_cast<float>(j0 + static_cast<std::int32_t>(k));
        const float w = (m.g * col + rowW) + 1.0f;
        xs[k] = ((m.a * col + rowX) + m.c) / w;
        ys[k] = ((m.d * col + rowY) + m.f) / w;
    }
}
}  // namespace

// Destination rows [begin, end) of `width` pixels, a run at a time.
// aheadRows: how many source rows down (up, when negative) the rows two rows on sample.
template <class T>
void WarpRows(const T* from, std::int32_t srcWidth, std::int32_t srcHeight, const bilinear_detail::Projective m,
              T border, T* to, std::int32_t width, std::int32_t aheadRows, std::int64_t begin, std::int64_t end) {
    alignas(64) double xs[kSampleRun], ys[kSampleRun];
    for (std::int64_t i = begin; i < end; ++i)
        for (std::int32_t j0 = 0; j0 < width; j0 += kSampleRun) {
            const std::int64_t n = std::min<std::int64_t>(kSampleRun, width - j0);
            WarpPositions(m, static_cast<float>(i), j0, n, xs, ys);
            SampleRun<Cross::DiagonalFirst>(from, srcWidth, srcHeight, xs, ys, n, border, to + i * width + j0, aheadRows);
        }
}

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

namespace {
using bilinear_detail::Projective;

constexpr float kDegenerate = 100.0f * std::numeric_limits<float>::epsilon();

// The map of the unit square onto the quadrilateral lt, rt, lb, rb; false when rt, lb and rb lie
// on one line.
bool UnitSquareToQuad(const Coord2D& lt, const Coord2D& rt, const Coord2D& lb, const Coord2D& rb, Projective& q) {
    const auto x0 = static_cast<float>(lt.x), y0 = static_cast<float>(lt.y);
    const auto x1 = static_cast<float>(rt.x), y1 = static_cast<float>(rt.y);
    const auto x2 = static_cast<float>(lb.x), y2 = static_cast<float>(lb.y);
    const auto x3 = static_cast<float>(rb.x), y3 = static_cast<float>(rb.y);
    const float den = (x3 - x1) * (y3 - y2) - (y3 - y1) * (x3 - x2);
    if (std::fabs(den) < kDegenerate) return false;
    const float px = (x1 - x0) + x2 - x3, py = (y1 - y0) + y2 - y3;
    const float g = ((y3 - y2) * px - (x3 - x2) * py) / den;
    const float h = ((x3 - x1) * py - (y3 - y1) * px) / den;
    q = {g * x1 + (x1 - x0), h * x2 + (x2 - x0), x0, g * y1 + (y1 - y0), h * y2 + (y2 - y0), y0, g, h};
    return true;
}

// ForwardT: destination pixels spread over the unit square. ReverseT: source pixels do, and the
// destination needs the inverse, the adjugate over its top-left minor.
Projective PixelMap(const Projective& q, TransformDirection dir, int height, int width, const Image& src) {
    if (dir == TransformDirection::ForwardT) {
        // In 64 bits: a width or height of -2^31 has no int predecessor.
        const auto sw = static_cast<float>(std::int64_t{width} - 1), sh = static_cast<float>(std::int64_t{height} - 1);
        return {q.a / sw, q.b / sh, q.c, q.d / sw, q.e / sh, q.f, q.g / sw, q.h / sh};
    }
    const auto sw = static_cast<float>(src.GetWidth() - 1), sh = static_cast<float>(src.GetHeight() - 1);
    const float m11 = q.a / sw, m12 = q.b / sh, m13 = q.c;
    const float m21 = q.d / sw, m22 = q.e / sh, m23 = q.f;
    const float m31 = q.g / sw, m32 = q.h / sh;
    const float k = m11 * m22 - m21 * m12;
    return {(m22 - m32 * m23) / k, (m32 * m13 - m12) / k, (m12 * m23 - m22 * m13) / k,
            (m31 * m23 - m21) / k, (m11 - m31 * m13) / k, (m21 * m13 - m11 * m23) / k,
            (m21 * m32 - m22 * m31) / k, (m12 * m31 - m11 * m32) / k};
}
// The source rows two destination rows further on read, about the middle of the destination: what
// the sampling asks for in advance. 0 where that step is tiny (the rows to come read what is in the
// cache already) or not a number.
std::int32_t AheadRows(const Projective& m, int height, int width) {
    auto sourceRow = [&m](double col, double row) {
        return (m.d * col + m.e * row + m.f) / (m.g * col + m.h * row + 1.0);
    };
    const double col = 0.5 * width, row = 0.5 * height;
    const double step = sourceRow(col, row + 2.0) - sourceRow(col, row);
    if (!(std::fabs(step) >= 0.5)) return 0;
    return static_cast<std::int32_t>(std::lround(std::clamp(step, -64.0, 64.0)));
}
}  // namespace

template <class T>
bool Warp(const NumImage<T>& src, NumImage<T>& dest, TransformDirection dir, const Coord2D& leftTop,
          const Coord2D& rightTop, const Coord2D& leftBottom, const Coord2D& rightBottom, int height, int width,
          T borderValue, PixelInterpolation interpolation) {
    static constexpr const char* kName = "Warp";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised"), false;
    if (src.GetFirstPixelPtr() == dest.GetFirstPixelPtr())
        return RaiseOrDefer(kName, "src and dest are the same image"), false;
    if (interpolation == PixelInterpolation::NearestPixelInterpolation)
        return Warp(src, dest, dir, leftTop, rightTop, leftBottom, rightBottom, height, width, borderValue);

    Projective quad{};
    if (!UnitSquareToQuad(leftTop, rightTop, leftBottom, rightBottom, quad)) return false;
    const Projective m = PixelMap(quad, dir, height, width, src);

    if (height < 1 || width < 1) {
        dest.Resize(HeightWidth(0, 0));  // empty, whatever sign the size had
        return true;
    }
    if (!ImageSizeAllowed(height, width, sizeof(T)))
        return RaiseOrDefer(kName, ImageTooLargeMessage(height, width)), false;
    dest.ResizeUninitialised(HeightWidth(height, width));  // every pixel is written
    if (!dest.IsInitialised()) return false;               // allocation failure, already reported

    const std::int32_t srcWidth = src.GetWidth(), srcHeight = src.GetHeight();
    const T* from = src.GetFirstPixelPtr();
    T* to = dest.GetFirstPixelPtr();
    const std::int32_t aheadRows = AheadRows(m, height, width);
    const auto warpRows = KORV_DISPATCH(WarpRows<T>);
    ParallelRanges(UseParallel(OpCode::WarpBilinear, dest.NrPixels()), height, [&](std::int64_t begin, std::int64_t end) {
        warpRows(from, srcWidth, srcHeight, m, borderValue, to, width, aheadRows, begin, end);
    });
    return true;
}

#define KORV_INSTANTIATE(T)                                                                                      \
    template bool Warp(const NumImage<T>&, NumImage<T>&, TransformDirection, const Coord2D&, const Coord2D&,   \
                       const Coord2D&, const Coord2D&, int, int, T, PixelInterpolation);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3

#endif
