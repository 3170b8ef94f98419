/*
 * Rotates an image by looking up, for each destination pixel, the nearest source pixel, or the
 * border value where there is none. Rotate checks and sizes the images, then RotatePixels prepares
 * per-column tables and shares the rows out to RotateRows, which first computes a run of source
 * offsets and then copies through them. The row kernels are compiled once per SIMD target because
 * foreach_target includes this file again; the part under HWY_ONCE is compiled a single time and
 * picks the kernel at run time.
 */
#include "ops/geometry/rotation.h"

#undef HWY_TARGET_INCLUDE
// Must be this file's own path, as foreach_target includes it by this name.
#define HWY_TARGET_INCLUDE "ops/geometry/rotation.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/error.h"
#include "base/numeric_cast.h"
#include "core/image_classes.h"
#include "core/pixel_bits.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"

#ifndef KORV_OPS_GEOMETRY_ROTATION_SHARED_
#define KORV_OPS_GEOMETRY_ROTATION_SHARED_
namespace QZ_Korvcore_V3::geometry_detail {
// Defined under an include guard because the file is read once per target and a second definition
// would not compile. The column count also sizes the offset buffer in RotateRows.
inline constexpr std::int64_t kRotationBlockRows = 32, kRotationBlockColumns = 128;
}  // namespace QZ_Korvcore_V3::geometry_detail
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {

namespace {
using geometry_detail::kRotationBlockColumns;
using geometry_detail::kRotationBlockRows;

// The source offsets of n destination pixels of one row, -1 outside the source. Every value
// comes in as an argument, so nothing in the loop may alias the offsets and it vectorises.
void RotationSourceOffsets(const double* dxC, const double* dxS, double dyS, double dyC, double shiftX, double shiftY,
                   std::uint32_t srcWidth, std::uint32_t srcHeight, std::int32_t* offset, std::int64_t n) {
#pragma omp simd
    for (std::int64_t x = 0; x < n; ++x) {
        // Truncation toward zero; NaN and values beyond 32 bits give a position outside.
        const auto xs = static_cast<std::uint32_t>(TruncToInt32(((dxC[x] - dyS) + shiftX) + 0.5));
        // A negative position turns into a huge unsigned number, so one comparison rejects both
        // sides. A position of 4.6 becomes 5.1 and truncates to 5.
        const auto ys = static_cast<std::uint32_t>(TruncToInt32(((dxS[x] + dyC) + shiftY) + 0.5));
        // Offsets are signed 32-bit, which limits the source to 2^31 pixels. With width 100, xs 7
        // and ys 3 give 307.
        offset[x] = xs < srcWidth && ys < srcHeight ? static_cast<std::int32_t>(ys * srcWidth + xs) : -1;
    }
}

template <class T>
void CopyFromOffsets(const T* from, const std::int32_t* offset, T* row, std::int64_t n, T border) {
    for (std::int64_t x = 0; x < n; ++x) row[x] = offset[x] >= 0 ? from[offset[x]] : border;
}
}  // namespace

// Destination rows [begin, end) of `width` pixels, block by block. colC and colS hold dx·c and
// dx·s of each column.
template <class T>
void RotateRows(const T* from, std::uint32_t srcWidth, std::uint32_t srcHeight, const double* colC,
                const double* colS, double c, double s, std::int64_t originY, double shiftX, double shiftY, T border,
                T* to, std::int64_t width, std::int64_t begin, std::int64_t end) {
    // Local to each call, so threads do not share it; a run must not be longer than this buffer.
    std::int32_t offset[kRotationBlockColumns];
    geometry_detail::ForTurnedBlocks(begin, end, width, kRotationBlockRows, kRotationBlockColumns,
                                     [&](std::int64_t y, std::int64_t x0, std::int64_t n) {
        // y is the absolute row, so the result does not depend on how the rows were split.
        const auto dy = static_cast<double>(y - originY);
        RotationSourceOffsets(colC + x0, colS + x0, dy * s, dy * c, shiftX, shiftY, srcWidth, srcHeight, offset, n);
        CopyFromOffsets(from, offset, to + y * width + x0, n, border);
    });
}

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

namespace geometry_detail {

template <class T>
void RotatePixels(const NumImage<T>& src, NumImage<T>& dest, const XYCoord& origin, const XYCoord& shift, double phi,
                  T border, int op) {
    // The inverse turn: each destination pixel asks where it came from. For a phi of pi/2, c is
    // about 0 and s is -1, so the pixel right of origin reads the one above shift.
    const double c = std::cos(-phi), s = std::sin(-phi);
    const std::int64_t height = dest.GetHeight(), width = dest.GetWidth();
    const auto srcWidth = static_cast<std::uint32_t>(src.GetWidth());
    const auto srcHeight = static_cast<std::uint32_t>(src.GetHeight());
    const double shiftX = shift.x, shiftY = shift.y;

    // dx·c and dx·s are the same in every row.
    std::vector<double> colC(static_cast<std::size_t>(width)), colS(static_cast<std::size_t>(width));
    // Filled before the rows are shared out; the threads only read the tables.
    for (std::int64_t x = 0; x < width; ++x) {
        const auto dx = static_cast<double>(x - origin.x);
        colC[x] = dx * c;
        colS[x] = dx * s;
    }

    // The pixels move as bits: one kernel per pixel size.
    using P = pixel_bits::BitsOf<T>;
    const P* from = pixel_bits::AsBits(src.GetFirstPixelPtr());
    P* to = pixel_bits::AsBits(dest.GetFirstPixelPtr());
    const P fill = *pixel_bits::AsBits(&border);
    const auto rotateRows = KORV_DISPATCH(RotateRows<P>);
    ParallelRanges(UseParallel(static_cast<OpCode>(op), dest.NrPixels()), height, [&](std::int64_t begin, std::int64_t end) {
        rotateRows(from, srcWidth, srcHeight, colC.data(), colS.data(), c, s, origin.y, shiftX, shiftY, fill, to, width,
                   begin, end);
    });
}

}  // namespace geometry_detail

template <class T>
void Rotate(const NumImage<T>& src, NumImage<T>& dest, const XYCoord& centre, double phi, T border) {
    static constexpr const char* kName = "Rotate";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised");
    // Writing into the source would overwrite pixels that other rows still need.
    if (src.GetFirstPixelPtr() == dest.GetFirstPixelPtr())
        return RaiseOrDefer(kName, "src and dest are the same image");
    dest.ResizeUninitialised(src.GetHeightWidth());  // every pixel is written
    if (!dest.IsInitialised()) return;               // allocation failure, already reported
    // With centre as both origin and shift, the centre pixel maps onto itself. Different points
    // would also move the picture: dest's origin pixel shows the source pixel at shift.
    geometry_detail::RotatePixels(src, dest, centre, centre, phi, border, OpCode::RotateNearest);
}

#define KORV_INSTANTIATE(T)                                                                                  \
    template void Rotate(const NumImage<T>&, NumImage<T>&, const XYCoord&, double, T);                      \
    template void geometry_detail::RotatePixels(const NumImage<T>&, NumImage<T>&, const XYCoord&, const XYCoord&, \
                                                double, T, int);
KORV_FOR_EACH_PIXEL_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3

#endif
