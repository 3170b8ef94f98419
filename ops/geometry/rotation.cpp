#include "ops/geometry/rotation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/error.h"
#include "base/numeric_cast.h"
#include "core/image_classes.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"

namespace QZ_Korvcore_V3 {

namespace geometry_detail {

namespace {
constexpr std::int64_t kBlockRows = 32, kBlockColumns = 128;

// The source offsets of n destination pixels of one row, -1 outside the source. Every value
// comes in as an argument, so nothing in the loop may alias the offsets and it vectorises.
void RotationSourceOffsets(const double* dxC, const double* dxS, double dyS, double dyC, double shiftX, double shiftY,
                   std::uint32_t srcWidth, std::uint32_t srcHeight, std::int32_t* offset, std::int64_t n) {
#pragma omp simd
    for (std::int64_t x = 0; x < n; ++x) {
        // Truncation toward zero; NaN and values beyond 32 bits give a position outside.
        const auto xs = static_cast<std::uint32_t>(TruncToInt32(((dxC[x] - dyS) + shiftX) + 0.5));
        const auto ys = static_cast<std::uint32_t>(TruncToInt32(((dxS[x] + dyC) + shiftY) + 0.5));
        offset[x] = xs < srcWidth && ys < srcHeight ? static_cast<std::int32_t>(ys * srcWidth + xs) : -1;
    }
}

template <class T>
void CopyFromOffsets(const T* from, const std::int32_t* offset, T* row, std::int64_t n, T border) {
    for (std::int64_t x = 0; x < n; ++x) row[x] = offset[x] >= 0 ? from[offset[x]] : border;
}
}  // namespace

template <class T>
void RotatePixels(const NumImage<T>& src, NumImage<T>& dest, const XYCoord& origin, const XYCoord& shift, double phi,
                  T border, int op) {
    const double c = std::cos(-phi), s = std::sin(-phi);
    const std::int64_t height = dest.GetHeight(), width = dest.GetWidth();
    const auto srcWidth = static_cast<std::uint32_t>(src.GetWidth());
    const auto srcHeight = static_cast<std::uint32_t>(src.GetHeight());
    const double shiftX = shift.x, shiftY = shift.y;

    // dx·c and dx·s are the same in every row.
    std::vector<double> colC(static_cast<std::size_t>(width)), colS(static_cast<std::size_t>(width));
    for (std::int64_t x = 0; x < width; ++x) {
        const auto dx = static_cast<double>(x - origin.x);
        colC[x] = dx * c;
        colS[x] = dx * s;
    }

    const T* from = src.GetFirstPixelPtr();
    T* to = dest.GetFirstPixelPtr();
    ParallelRanges(UseParallel(static_cast<OpCode>(op), dest.NrPixels()), height, [&](std::int64_t begin, std::int64_t end) {
        std::int32_t offset[kBlockColumns];
        ForTurnedBlocks(begin, end, width, kBlockRows, kBlockColumns, [&](std::int64_t y, std::int64_t x0, std::int64_t n) {
            const auto dy = static_cast<double>(y - origin.y);
            RotationSourceOffsets(colC.data() + x0, colS.data() + x0, dy * s, dy * c, shiftX, shiftY, srcWidth,
                                  srcHeight, offset, n);
            CopyFromOffsets(from, offset, to + y * width + x0, n, border);
        });
    });
}

}  // namespace geometry_detail

template <class T>
void Rotate(const NumImage<T>& src, NumImage<T>& dest, const XYCoord& centre, double phi, T border) {
    static constexpr const char* kName = "Rotate";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised");
    if (src.GetFirstPixelPtr() == dest.GetFirstPixelPtr())
        return RaiseOrDefer(kName, "src and dest are the same image");
    dest.ResizeUninitialised(src.GetHeightWidth());  // every pixel is written
    if (!dest.IsInitialised()) return;               // allocation failure, already reported
    geometry_detail::RotatePixels(src, dest, centre, centre, phi, border, OpCode::RotateNearest);
}

#define KORV_INSTANTIATE(T)                                                                                  \
    template void Rotate(const NumImage<T>&, NumImage<T>&, const XYCoord&, double, T);                      \
    template void geometry_detail::RotatePixels(const NumImage<T>&, NumImage<T>&, const XYCoord&, const XYCoord&, \
                                                double, T, int);
KORV_FOR_EACH_PIXEL_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
