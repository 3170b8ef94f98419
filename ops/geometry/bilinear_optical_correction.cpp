// The bilinear optical correction of the ordinal images.

#undef HWY_TARGET_INCLUDE
// foreach_target.h includes the file named here once for each SIMD target, so the path has to
// follow the file if it moves. The kernel is compiled on each pass, the HWY_ONCE part on one.
#define HWY_TARGET_INCLUDE "ops/geometry/bilinear_optical_correction.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <algorithm>
#include <cstdint>

#include "base/error.h"
#include "core/image_classes.h"
#include "core/pixel_type_lists.h"
#include "ops/geometry/bilinear.h"
#include "ops/geometry/bilinear_run-inl.h"
#include "ops/geometry/lens_positions.h"
#include "ops/geometry/optical_correction.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {

// Destination rows [begin, end), a run at a time.
template <class T>
void CorrectRows(const T* from, const lens_detail::LensTerms& lens, std::int32_t height, std::int32_t width, T border,
                 T* to, std::int64_t begin, std::int64_t end) {
    using bilinear_detail::kSampleRun;
    // Scratch local to the call, so row ranges running at the same time share no positions.
    alignas(64) double xs[kSampleRun], ys[kSampleRun];
    for (std::int64_t y = begin; y < end; ++y)
        for (std::int32_t x0 = 0; x0 < width; x0 += kSampleRun) {
            // The last run of a row may be short: a width of 600 gives runs of 256, 256 and 88.
            const std::int64_t n = std::min<std::int64_t>(kSampleRun, width - x0);
            lens_detail::LensPositions(lens, y, x0, n, xs, ys);
            // The final 2 is the prefetch distance in source rows: with a weak lens, two
            // destination rows down reads about two source rows down. It affects speed only, not
            // the pixels.
            bilinear_detail::HWY_NAMESPACE::SampleRun<bilinear_detail::Cross::DiagonalFirst>(
                from, width, height, xs, ys, n, border, to + y * width + x0, 2);
        }
}

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

template <class T>
void OpticalCorrection(const NumImage<T>& src, NumImage<T>& dest, double k1, double k2, double k3, T border,
                       PixelInterpolation interpolation) {
    static constexpr const char* kName = "OpticalCorrection";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised");
    // Rows are written while others still read src, so shared pixels would mix corrected values
    // into later samples.
    if (src.GetFirstPixelPtr() == dest.GetFirstPixelPtr())
        return RaiseOrDefer(kName, "src and dest are the same image");
    // Without the interpolation argument this resolves to the nearest-pixel overload. It leaves
    // before dest is resized here.
    if (interpolation == PixelInterpolation::NearestPixelInterpolation)
        return OpticalCorrection(src, dest, k1, k2, k3, border);

    const std::int32_t height = src.GetHeight(), width = src.GetWidth();
    dest.ResizeUninitialised(src.GetHeightWidth());  // every pixel is written
    if (!dest.IsInitialised()) return;               // allocation failure, already reported

    const lens_detail::LensTerms lens = lens_detail::MakeLensTerms(height, width, k1, k2, k3);
    const T* from = src.GetFirstPixelPtr();
    T* to = dest.GetFirstPixelPtr();
    // The target's kernel is chosen once, ahead of the loop, and each range writes only its own
    // rows of dest.
    const auto correctRows = KORV_DISPATCH(CorrectRows<T>);
    ParallelRanges(UseParallel(OpCode::OpticalCorrectionBilinear, dest.NrPixels()), height,
                   [&](std::int64_t begin, std::int64_t end) {
        correctRows(from, lens, height, width, border, to, begin, end);
    });
}

#define KORV_INSTANTIATE(T) \
    template void OpticalCorrection(const NumImage<T>&, NumImage<T>&, double, double, double, T, PixelInterpolation);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3

#endif
