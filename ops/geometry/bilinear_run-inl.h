// SampleAt over a run of positions, in three passes so that the position arithmetic and the
// blends run in vector lanes: where each position reads and with which weights, the reads, the
// blends. The results are SampleAt's, bit for bit.
// Included once per target (no include guard of its own).

#include <cstdint>

#include <hwy/cache_control.h>
#include <hwy/highway.h>

#include "ops/geometry/bilinear_sample.h"
#include "ops/geometry/lane_select.h"
#include "ops/geometry/pair_gather-inl.h"

#ifndef KORV_OPS_GEOMETRY_BILINEAR_RUN_SHARED_
#define KORV_OPS_GEOMETRY_BILINEAR_RUN_SHARED_
namespace QZ_Korvcore_V3::bilinear_detail {
// The longest run: its scratch stays in the first-level cache.
inline constexpr std::int64_t kSampleRun = 256;
}  // namespace QZ_Korvcore_V3::bilinear_detail
#endif

#if defined(KORV_OPS_GEOMETRY_BILINEAR_RUN_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_OPS_GEOMETRY_BILINEAR_RUN_INL_H_
#undef KORV_OPS_GEOMETRY_BILINEAR_RUN_INL_H_
#else
#define KORV_OPS_GEOMETRY_BILINEAR_RUN_INL_H_
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::bilinear_detail::HWY_NAMESPACE {

// out[j] = SampleAt<order>(src, width, height, xs[j], ys[j], border) for j < n <= kSampleRun.
// A mapping whose destination rows two rows on read about `aheadRows` source rows further down
// (up, when negative) has those lines asked for now, so those rows find them in the cache.
template <Cross order, class T>
void SampleRun(const T* __restrict src, std::int32_t width, std::int32_t height, const double* __restrict xs,
               const double* __restrict ys, std::int64_t n, T border, T* __restrict out, std::int32_t aheadRows = 0) {
    alignas(64) std::int32_t offset[kSampleRun], kind[kSampleRun];  // kind: 0 border, 1 the pixel, 2 a blend
    alignas(64) double fx[kSampleRun], fy[kSampleRun];
    alignas(64) T p00[kSampleRun], right[kSampleRun], down[kSampleRun], diagonal[kSampleRun];
    const double w = width, h = height;
    const std::int32_t lastColumn = width - 1, lastRow = height - 1;
#pragma omp simd
    for (std::int64_t j = 0; j < n; ++j) {
        const double x = xs[j], y = ys[j];
        // floor(x) lies in 0 .. width - 1 exactly when 0 <= x < width; NaN fails.
        const bool in = (x >= 0.0) & (x < w) & (y >= 0.0) & (y < h);
        // + 0.0 turns a -0 position into +0, the fraction SampleAt's x - floor(x) gives it.
        const double kx = KeepIf(in, x) + 0.0, ky = KeepIf(in, y) + 0.0;
        const auto c = static_cast<std::int32_t>(kx), r = static_cast<std::int32_t>(ky);
        fx[j] = kx - static_cast<double>(c);
        fy[j] = ky - static_cast<double>(r);
        offset[j] = r * width + c;  // 0 outside: a safe read, dropped
        kind[j] = static_cast<std::int32_t>(in) * (1 + static_cast<std::int32_t>((c < lastColumn) & (r < lastRow)));
    }
    if (aheadRows != 0) {
        // An address, not a pointer into the source; a prefetch never faults.
        const auto base = reinterpret_cast<std::uintptr_t>(src);
        const std::int64_t ahead = std::int64_t{aheadRows} * width;
        constexpr std::int64_t kStep = 32 / static_cast<std::int64_t>(sizeof(T) < 32 ? sizeof(T) : 32);
        for (std::int64_t j = 0; j < n; j += kStep)
            hwy::Prefetch(reinterpret_cast<const std::uint8_t*>(
                base + static_cast<std::uintptr_t>((offset[j] + ahead) * static_cast<std::int64_t>(sizeof(T)))));
    }
// The gather's vector loads of the first n entries read only what the pass above wrote; GCC 12
// cannot see that through them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
    QZ_Korvcore_V3::HWY_NAMESPACE::GatherTapPairs(src, offset, kind, n, width, p00, right, down, diagonal);
#pragma GCC diagnostic pop
#pragma omp simd
    for (std::int64_t j = 0; j < n; ++j) {
        const T blend = Interpolate<order>(p00[j], right[j], down[j], diagonal[j], fx[j], fy[j]);
        out[j] = Choose(kind[j] == 2, blend, Choose(kind[j] == 1, p00[j], border));
    }
}

}  // namespace QZ_Korvcore_V3::bilinear_detail::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
