// PolarStretch's samples along a run of one destination row (one radius, consecutive angles), in
// passes that run in vector lanes: the positions, the reads, the blends. Each result is the one
// the per-pixel rule gives, bit for bit. Included once per target (no include guard of its own).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include <hwy/highway.h>

#include "ops/geometry/bilinear_sample.h"
#include "ops/geometry/floor_lane.h"
#include "ops/geometry/lane_select.h"
#include "ops/geometry/offset_gather-inl.h"
#include "ops/geometry/pair_gather-inl.h"
#include "simd/lanes-inl.h"

#ifndef KORV_OPS_GEOMETRY_POLAR_RUNS_SHARED_
#define KORV_OPS_GEOMETRY_POLAR_RUNS_SHARED_
namespace QZ_Korvcore_V3::polar_detail {

// The longest run: its scratch stays in the first-level cache.
inline constexpr std::int64_t kPolarRun = 256;

// The source, the centre and one radius: the run at sines/cosines samples
// (centre.x + radius·sin, centre.y - radius·cos).
template <class T>
struct PolarRow {
    const T* pixels;  // a readable pixel even when the source has none
    std::int32_t width, height;
    double cx, cy, radius;
    T border;
};

// How a bilinear sample reads. kInterior is GatherTapPairs' blend: the four neighbours are read
// from its offset. kEdge: some neighbours lie inside, some outside.
enum : std::int32_t { kOutside = 0, kInterior = 2, kEdge = 3, kNotFinite = 4 };

// How many samples of a run are of kInterior and of kEdge.
struct RunKinds {
    std::int32_t interior = 0, edges = 0;
};

}  // namespace QZ_Korvcore_V3::polar_detail
#endif

#if defined(KORV_OPS_GEOMETRY_POLAR_RUNS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_OPS_GEOMETRY_POLAR_RUNS_INL_H_
#undef KORV_OPS_GEOMETRY_POLAR_RUNS_INL_H_
#else
#define KORV_OPS_GEOMETRY_POLAR_RUNS_INL_H_
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::polar_detail::HWY_NAMESPACE {

// Nearest: the pixel at the position truncated toward zero where -1 < x < width and
// -1 < y < height (NaN fails), the border elsewhere.
template <class T>
[[KORV_LINE_ALIGNED_LOOPS]]
void NearestRun(const PolarRow<T>& row, const double* __restrict sines, const double* __restrict cosines,
                std::int64_t n, T* __restrict out) {
    alignas(64) std::int32_t offset[kPolarRun];
    const double w = row.width, h = row.height, cx = row.cx, cy = row.cy, radius = row.radius;
    const std::int32_t width = row.width;
    std::int32_t last = -1;
#pragma omp simd reduction(max : last)
    for (std::int64_t j = 0; j < n; ++j) {
        const double x = cx + radius * sines[j], y = cy - radius * cosines[j];
        const bool inside = (x > -1.0) & (x < w) & (y > -1.0) & (y < h);
        const auto c = static_cast<std::int32_t>(KeepIf(inside, x)), r = static_cast<std::int32_t>(KeepIf(inside, y));
        const std::int32_t o = Choose(inside, r * width + c, std::int32_t{-1});
        offset[j] = o;
        last = std::max(last, o);
    }
    // A read of 4 bytes at the last offset stays inside the source.
    const std::int64_t pixels = static_cast<std::int64_t>(row.width) * row.height;
    const bool wideReads = last + static_cast<std::int64_t>((4 + sizeof(T) - 1) / sizeof(T)) <= pixels;
    QZ_Korvcore_V3::HWY_NAMESPACE::GatherPixels(row.pixels, offset, n, row.border, wideReads, out);
}

// The fractions, offsets and kinds of a run's bilinear samples.
template <class T>
[[KORV_LINE_ALIGNED_LOOPS]]
RunKinds BilinearPositions(const PolarRow<T>& row, const double* __restrict sines,
                               const double* __restrict cosines, std::int64_t n, double* __restrict fx,
                               double* __restrict fy, std::int32_t* __restrict offset, std::int32_t* __restrict kind) {
    const double w = row.width, h = row.height, cx = row.cx, cy = row.cy, radius = row.radius;
    const double lastColumn = row.width - 1, lastRow = row.height - 1;
    const std::int32_t width = row.width;
    std::int32_t interiors = 0, edges = 0;
    std::int64_t j = 0;
#if HWY_TARGET <= HWY_SSE4
    // The processor's floor (GCC leaves std::floor scalar, and FloorLane converts through 64-bit
    // integers, which only AVX-512 has in lanes), the rest as in the loop below.
    namespace hn = hwy::HWY_NAMESPACE;
    const hn::ScalableTag<double> dd;
    const hn::Rebind<std::int32_t, decltype(dd)> di;
    const std::int64_t lanes = static_cast<std::int64_t>(hn::Lanes(dd));
    const auto vcx = hn::Set(dd, cx), vcy = hn::Set(dd, cy), vradius = hn::Set(dd, radius);
    const auto zero = hn::Zero(dd), minusOne = hn::Set(dd, -1.0), vw = hn::Set(dd, w), vh = hn::Set(dd, h),
               vLastColumn = hn::Set(dd, lastColumn), vLastRow = hn::Set(dd, lastRow),
               largest = hn::Set(dd, std::numeric_limits<double>::max());
    const auto vwidth = hn::Set(di, width);
    // The kinds in double lanes, converted with the offsets.
    const auto interiorKind = hn::Set(dd, double{kInterior}), edgeKind = hn::Set(dd, double{kEdge}),
               notFiniteKind = hn::Set(dd, double{kNotFinite});
    for (; j + lanes <= n; j += lanes) {
        const auto x = hn::Add(vcx, hn::Mul(vradius, hn::LoadU(dd, sines + j)));
        const auto y = hn::Sub(vcy, hn::Mul(vradius, hn::LoadU(dd, cosines + j)));
        const auto x0 = hn::Floor(x), y0 = hn::Floor(y);
        hn::StoreU(hn::Sub(x, x0), dd, fx + j);
        hn::StoreU(hn::Sub(y, y0), dd, fy + j);
        const auto interior = hn::And(hn::And(x0 >= zero, x0 < vLastColumn), hn::And(y0 >= zero, y0 < vLastRow));
        const auto c = hn::DemoteTo(di, hn::IfThenElseZero(interior, x0));
        const auto r = hn::DemoteTo(di, hn::IfThenElseZero(interior, y0));
        hn::StoreU(hn::Add(hn::Mul(r, vwidth), c), di, offset + j);
        auto k = hn::IfThenElseZero(interior, interiorKind);
        const auto inside = static_cast<std::int64_t>(hn::CountTrue(dd, interior));
        interiors += static_cast<std::int32_t>(inside);
        if (inside != lanes) {  // most blocks lie wholly inside
            const auto finite = hn::And(hn::Abs(x) <= largest, hn::Abs(y) <= largest);
            const auto outside = hn::Or(hn::Or(x0 < minusOne, x0 >= vw), hn::Or(y0 < minusOne, y0 >= vh));
            const auto edge = hn::AndNot(hn::Or(interior, outside), finite);
            k = hn::IfThenElse(edge, edgeKind, k);
            k = hn::IfThenElse(hn::Not(finite), notFiniteKind, k);
            edges += static_cast<std::int32_t>(hn::CountTrue(dd, edge));
        }
        hn::StoreU(hn::DemoteTo(di, k), di, kind + j);
    }
#endif
#pragma omp simd reduction(+ : interiors, edges)
    for (std::int64_t k = j; k < n; ++k) {
        const double x = cx + radius * sines[k], y = cy - radius * cosines[k];
        const double x0 = FloorLane(x), y0 = FloorLane(y);
        fx[k] = x - x0;
        fy[k] = y - y0;
        const bool finite = (std::abs(x) <= std::numeric_limits<double>::max()) &
                            (std::abs(y) <= std::numeric_limits<double>::max());
        // NaN and infinities fail both tests below; an infinity is outside as well.
        const bool interior = (x0 >= 0.0) & (x0 < lastColumn) & (y0 >= 0.0) & (y0 < lastRow);
        const bool outside = (x0 < -1.0) | (x0 >= w) | (y0 < -1.0) | (y0 >= h);
        const bool edge = finite & !interior & !outside;
        const auto c = static_cast<std::int32_t>(KeepIf(interior, x0)), r = static_cast<std::int32_t>(KeepIf(interior, y0));
        offset[k] = r * width + c;  // 0 unless interior: a safe read, dropped
        kind[k] = kInterior * static_cast<std::int32_t>(interior) + kEdge * static_cast<std::int32_t>(edge) +
                  kNotFinite * static_cast<std::int32_t>(!finite);
        interiors += static_cast<std::int32_t>(interior);
        edges += static_cast<std::int32_t>(edge);
    }
    return {interiors, edges};
}

// out[j] from the four neighbours and fractions of sample j; allInterior: every sample is of
// kInterior, so none takes the border.
template <bool allInterior, class T>
[[KORV_LINE_ALIGNED_LOOPS]]
void Blends(const std::int32_t* __restrict kind, const T* __restrict p00, const T* __restrict right,
            const T* __restrict down, const T* __restrict diagonal, const double* __restrict fx,
            const double* __restrict fy, std::int64_t n, T border, T* __restrict out) {
#pragma omp simd
    for (std::int64_t j = 0; j < n; ++j) {
        const bool own = allInterior || (kind[j] == kInterior) | (kind[j] == kEdge);
        const auto a = static_cast<double>(Choose(own, p00[j], border));
        const auto b = static_cast<double>(Choose(own, right[j], border));
        const auto c = static_cast<double>(Choose(own, down[j], border));
        const auto d = static_cast<double>(Choose(own, diagonal[j], border));
        const double gx = fx[j], gy = fy[j];
        const double v = a * (1.0 - gx) * (1.0 - gy) + b * gx * (1.0 - gy) + c * (1.0 - gx) * gy + d * gx * gy;
        out[j] = Choose(allInterior || kind[j] != kNotFinite, bilinear_detail::Store<T>(v), border);
    }
}

// Bilinear: the four neighbours around the position (floor(x), floor(y)), each the source pixel
// where it lies inside and the border elsewhere, weighed in double as
// a·(1-fx)·(1-fy) + b·fx·(1-fy) + c·(1-fx)·fy + d·fx·fy in that order, then cast to the pixel
// type. NaN and infinite positions give the border.
template <class T>
[[KORV_LINE_ALIGNED_LOOPS]]
void BilinearRun(const PolarRow<T>& row, const double* __restrict sines, const double* __restrict cosines,
                 std::int64_t n, T* __restrict out) {
    alignas(64) std::int32_t offset[kPolarRun], kind[kPolarRun];
    alignas(64) double fx[kPolarRun], fy[kPolarRun];
    alignas(64) T p00[kPolarRun], right[kPolarRun], down[kPolarRun], diagonal[kPolarRun];
    const double w = row.width, h = row.height, cx = row.cx, cy = row.cy, radius = row.radius;
    const std::int32_t width = row.width;
    const T border = row.border;
    const RunKinds kinds = BilinearPositions(row, sines, cosines, n, fx, fy, offset, kind);
// The gather's vector loads of the first n entries read only what BilinearPositions wrote; GCC 12
// cannot see that through them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
    QZ_Korvcore_V3::HWY_NAMESPACE::GatherTapPairs(row.pixels, offset, kind, n, width, p00, right, down, diagonal);
#pragma GCC diagnostic pop
    if (kinds.edges > 0) {
        // Some neighbours inside, some outside: each one tested on its own. Rare: only along the
        // source's edges.
        const auto at = [&](double x, double y) {
            if (!(x >= 0.0 && x < w && y >= 0.0 && y < h)) return border;
            return row.pixels[static_cast<std::int64_t>(y) * width + static_cast<std::int64_t>(x)];
        };
        for (std::int64_t j = 0; j < n; ++j) {
            if (kind[j] != kEdge) continue;
            const double x0 = std::floor(cx + radius * sines[j]), y0 = std::floor(cy - radius * cosines[j]);
            p00[j] = at(x0, y0);
            right[j] = at(x0 + 1.0, y0);
            down[j] = at(x0, y0 + 1.0);
            diagonal[j] = at(x0 + 1.0, y0 + 1.0);
        }
    }
    if (kinds.interior == n) Blends<true>(kind, p00, right, down, diagonal, fx, fy, n, border, out);
    else Blends<false>(kind, p00, right, down, diagonal, fx, fy, n, border, out);
}

}  // namespace QZ_Korvcore_V3::polar_detail::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
