#include "ops/geometry/optical_correction.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/geometry/optical_correction.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <algorithm>
#include <cstdint>

#include "base/error.h"
#include "core/image_classes.h"
#include "ops/geometry/lens_positions-inl.h"
#include "ops/geometry/offset_gather-inl.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {

namespace {
constexpr std::int64_t kRun = 256;

// The source offsets of n positions, -1 where a position truncates outside 0 .. lastColumn - 1
// or 0 .. lastRow - 1 (NaN and huge values included). Selects rather than branches, and only
// a position inside is converted, so the loop runs in vector lanes.
void NearestOffsets(const double* __restrict xs, const double* __restrict ys, std::int64_t n, std::int32_t lastColumn,
                    std::int32_t lastRow, std::int32_t width, std::int32_t* __restrict offset) {
#pragma omp simd
    for (std::int64_t k = 0; k < n; ++k) {
        const double x = xs[k], y = ys[k];
        const bool inside = (x > -1.0) & (x < lastColumn) & (y > -1.0) & (y < lastRow);
        const auto col = static_cast<std::int32_t>(inside ? x : 0.0), row = static_cast<std::int32_t>(inside ? y : 0.0);
        offset[k] = inside ? row * width + col : -1;
    }
}

// One destination row: the positions and offsets in vector lanes, then the reads. The last row
// and column are never read, so with two of each a 4-byte read at any pixel read stays inside.
template <class T>
void CorrectRow(const lens_detail::LensTerms& lens, const T* __restrict from, T* __restrict out, std::int64_t i,
                std::int32_t height, std::int32_t width, const T border) {
    alignas(64) double xs[kRun], ys[kRun];
    alignas(64) std::int32_t offset[kRun];
    const bool wideReads = height >= 2 && width >= 2;
    for (std::int32_t j0 = 0; j0 < width; j0 += kRun) {
        const std::int64_t n = std::min<std::int64_t>(kRun, width - j0);
        lens_detail::HWY_NAMESPACE::LensPositions(lens, i, j0, n, xs, ys);
        NearestOffsets(xs, ys, n, width - 1, height - 1, width, offset);
        HWY_NAMESPACE::GatherPixels(from, offset, n, border, wideReads, out + j0);
    }
}
}  // namespace

// Destination rows begin .. end - 1.
template <class T>
void CorrectRows(const lens_detail::LensTerms& lens, const T* from, T* to, std::int64_t begin, std::int64_t end,
                 std::int32_t height, std::int32_t width, T border) {
    for (std::int64_t i = begin; i < end; ++i) CorrectRow(lens, from, to + i * width, i, height, width, border);
}

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

template <class T>
void OpticalCorrection(const NumImage<T>& src, NumImage<T>& dest, double k1, double k2, double k3, const T& border) {
    static constexpr const char* kName = "OpticalCorrection";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised");
    if (src.GetFirstPixelPtr() == dest.GetFirstPixelPtr())
        return RaiseOrDefer(kName, "src and dest are the same image");
    const std::int32_t height = src.GetHeight(), width = src.GetWidth();
    dest.ResizeUninitialised(src.GetHeightWidth());
    if (!dest.IsInitialised()) return;  // allocation failure, already reported

    const lens_detail::LensTerms lens = lens_detail::MakeLensTerms(height, width, k1, k2, k3);
    const T* from = src.GetFirstPixelPtr();
    T* to = dest.GetFirstPixelPtr();
    ParallelRanges(UseParallel(OpCode::OpticalCorrectionNearest, dest.NrPixels()), height,
                   [&](std::int64_t begin, std::int64_t end) {
        KORV_DISPATCH(CorrectRows<T>)(lens, from, to, begin, end, height, width, border);
    });
}

#define KORV_INSTANTIATE(T) \
    template void OpticalCorrection(const NumImage<T>&, NumImage<T>&, double, double, double, const T&);
KORV_FOR_EACH_PIXEL_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3

#endif
