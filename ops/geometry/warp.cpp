#include "ops/geometry/warp.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/geometry/warp.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "base/error.h"
#include "base/numeric_cast.h"
#include "core/image_classes.h"
#include "core/pixel_bits.h"
#include "core/image_size.h"
#include "ops/geometry/lane_select.h"
#include "ops/geometry/offset_gather-inl.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"

#ifndef KORV_OPS_GEOMETRY_WARP_SHARED_
#define KORV_OPS_GEOMETRY_WARP_SHARED_
namespace QZ_Korvcore_V3::warp_detail {

// Source position (X, Y) of destination (j, i): X = (m11·j + m12·i + m13) / q,
// Y = (m21·j + m22·i + m23) / q, q = m31·j + m32·i + 1.
struct Mapping {
    float m11, m12, m13, m21, m22, m23, m31, m32;
};

// Rounds a source position to a pixel index: X + 0.5 in double, truncated toward zero; NaN and
// values beyond 32 bits give an index outside every image.
inline std::uint32_t PixelIndex(float v) {
    return static_cast<std::uint32_t>(TruncToInt32(static_cast<double>(v) + 0.5));
}

inline constexpr std::int64_t kChunk = 256;

}  // namespace QZ_Korvcore_V3::warp_detail
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {

// The source offsets of destination pixels j0 .. j0+n-1 of row i, -1 where the position falls
// outside the sampled part of the source. Every value comes in as an argument, so nothing in
// the loop may alias the offsets and it vectorises.
void WarpSourceOffsets(warp_detail::Mapping m, float fi, std::int64_t j0, std::uint32_t lastCol, std::uint32_t lastRow,
                       std::uint32_t srcWidth, std::int32_t* offset, std::int64_t n) {
    const float rowX = m.m12 * fi, rowY = m.m22 * fi, rowQ = m.m32 * fi;
#pragma omp simd
    for (std::int64_t k = 0; k < n; ++k) {
        // Without AVX-512 from 32 bits, the same value (j0 + k < width < 2^31): there is no vector
        // conversion from 64.
        const auto fj = KORV_TARGET_HAS_MASKS ? static_cast<float>(j0 + k)
                                              : static_cast<float>(static_cast<std::int32_t>(j0 + k));
        const float q = m.m31 * fj + rowQ + 1.0f;
        const std::uint32_t col = warp_detail::PixelIndex((m.m11 * fj + rowX + m.m13) / q);
        const std::uint32_t r = warp_detail::PixelIndex((m.m21 * fj + rowY + m.m23) / q);
        offset[k] = col < lastCol && r < lastRow ? static_cast<std::int32_t>(r * srcWidth + col) : -1;
    }
}

// Row i of the result, sampled a chunk at a time. A sampled pixel lies above the source's last
// row, so the gathers' 4-byte reads of 1- and 2-byte pixels stay inside it.
template <class T>
void WarpRow(const T* from, warp_detail::Mapping m, std::uint32_t lastCol, std::uint32_t lastRow,
             std::uint32_t srcWidth, T borderValue, std::int64_t i, std::int64_t width, T* row) {
    using warp_detail::kChunk;
    std::int32_t offset[kChunk];
    for (std::int64_t j0 = 0; j0 < width; j0 += kChunk) {
        const std::int64_t n = std::min(width - j0, kChunk);
        WarpSourceOffsets(m, static_cast<float>(i), j0, lastCol, lastRow, srcWidth, offset, n);
        HWY_NAMESPACE::GatherPixels(from, offset, n, borderValue, true, row + j0);
    }
}

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

namespace {
using warp_detail::Mapping;

constexpr float kEpsilon = 100.0f * std::numeric_limits<float>::epsilon();

struct Corners {
    float x0, y0, x1, y1, x2, y2, x3, y3;
    Corners(const Coord2D& lt, const Coord2D& rt, const Coord2D& lb, const Coord2D& rb)
        : x0(static_cast<float>(lt.x)), y0(static_cast<float>(lt.y)), x1(static_cast<float>(rt.x)),
          y1(static_cast<float>(rt.y)), x2(static_cast<float>(lb.x)), y2(static_cast<float>(lb.y)),
          x3(static_cast<float>(rb.x)), y3(static_cast<float>(rb.y)) {}
    float Determinant() const { return (x3 - x1) * (y3 - y2) - (y3 - y1) * (x3 - x2); }
};

// The mapping of the unit square onto the quadrilateral, (u, v) -> ((a·u + b·v + c) / w,
// (d·u + e·v + f) / w) with w = g·u + h·v + 1.
struct UnitSquareMap {
    float a, b, c, d, e, f, g, h;
};

UnitSquareMap SquareToQuad(const Corners& q, float det) {
    const float sx = q.x1 - q.x0 + q.x2 - q.x3, sy = q.y1 - q.y0 + q.y2 - q.y3;
    const float g = (sx * (q.y3 - q.y2) - sy * (q.x3 - q.x2)) / det;
    const float h = (sy * (q.x3 - q.x1) - sx * (q.y3 - q.y1)) / det;
    return {q.x1 - q.x0 + g * q.x1, q.x2 - q.x0 + h * q.x2, q.x0, q.y1 - q.y0 + g * q.y1,
            q.y2 - q.y0 + h * q.y2, q.y0, g, h};
}

}  // namespace

bool WarpCoordsValid(const Coord2D& leftTop, const Coord2D& rightTop, const Coord2D& leftBottom,
                     const Coord2D& rightBottom) {
    return !(std::fabs(Corners(leftTop, rightTop, leftBottom, rightBottom).Determinant()) < kEpsilon);
}

template <class T>
bool Warp(const NumImage<T>& src, NumImage<T>& dest, TransformDirection dir, const Coord2D& leftTop,
          const Coord2D& rightTop, const Coord2D& leftBottom, const Coord2D& rightBottom, int height, int width,
          T borderValue) {
    static constexpr const char* kName = "Warp";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised"), false;
    if (src.GetFirstPixelPtr() == dest.GetFirstPixelPtr())
        return RaiseOrDefer(kName, "src and dest are the same image"), false;
    if (height < 2 || width < 2) return RaiseOrDefer(kName, "height and width should be >= 2"), false;

    const Corners corners(leftTop, rightTop, leftBottom, rightBottom);
    const float det = corners.Determinant();
    if (std::fabs(det) < kEpsilon) return false;
    const UnitSquareMap sq = SquareToQuad(corners, det);

    Mapping m{};
    if (dir == TransformDirection::ForwardT) {
        const auto w1 = static_cast<float>(width - 1), h1 = static_cast<float>(height - 1);
        m = {sq.a / w1, sq.b / h1, sq.c, sq.d / w1, sq.e / h1, sq.f, sq.g / w1, sq.h / h1};
    } else {
        // The source's pixels spread over the unit square; dest needs the inverse mapping: the
        // adjugate divided by its bottom-right element k.
        const auto sw1 = static_cast<float>(src.GetWidth() - 1), sh1 = static_cast<float>(src.GetHeight() - 1);
        const float a = sq.a / sw1, d = sq.d / sw1, g = sq.g / sw1;
        const float b = sq.b / sh1, e = sq.e / sh1, h = sq.h / sh1;
        const float c = sq.c, f = sq.f;
        const float k = a * e - b * d;
        if (std::fabs(k) < kEpsilon) return false;
        m = {(e - h * f) / k, (h * c - b) / k, (b * f - e * c) / k, (g * f - d) / k,
             (a - g * c) / k, (d * c - a * f) / k, (d * h - e * g) / k, (b * g - a * h) / k};
    }

    if (!ImageSizeAllowed(height, width, sizeof(T)))
        return RaiseOrDefer(kName, ImageTooLargeMessage(height, width)), false;
    dest.ResizeUninitialised(HeightWidth(height, width));  // every pixel is written
    if (!dest.IsInitialised()) return false;               // allocation failure, already reported

    // The last source row and column are never sampled.
    const auto lastCol = static_cast<std::uint32_t>(src.GetWidth() - 1);
    const auto lastRow = static_cast<std::uint32_t>(src.GetHeight() - 1);
    const auto srcWidth = static_cast<std::uint32_t>(src.GetWidth());
    // The pixels move as bits: one kernel per pixel size.
    using P = pixel_bits::BitsOf<T>;
    const P* from = pixel_bits::AsBits(src.GetFirstPixelPtr());
    P* to = pixel_bits::AsBits(dest.GetFirstPixelPtr());
    const P fill = *pixel_bits::AsBits(&borderValue);
    const auto warpRow = KORV_DISPATCH(WarpRow<P>);
    ParallelFor(UseParallel(OpCode::WarpNearest, dest.NrPixels()), height, [&](std::int64_t i) {
        warpRow(from, m, lastCol, lastRow, srcWidth, fill, i, width, to + i * width);
    });
    return true;
}

#define KORV_INSTANTIATE(T)                                                                                    \
    template bool Warp(const NumImage<T>&, NumImage<T>&, TransformDirection, const Coord2D&, const Coord2D&, \
                       const Coord2D&, const Coord2D&, int, int, T);
KORV_FOR_EACH_PIXEL_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3

#endif
