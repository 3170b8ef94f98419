#pragma once
// PolarStretch's samples along a run of one destination row (one radius, consecutive angles), in
// passes that run in vector lanes: the positions, the reads, the blends. Each result is the one
// the per-pixel rule gives, bit for bit.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "ops/geometry/bilinear_sample.h"
#include "ops/geometry/floor_lane.h"
#include "ops/geometry/lane_select.h"
#include "ops/geometry/offset_gather.h"
#include "ops/geometry/pair_gather.h"

#if defined(__AVX512F__) && defined(__AVX512VL__)
#include <immintrin.h>
#define KORV_POLAR_RUNS_AVX512 1
#elif defined(__AVX2__) && !defined(__AVX512F__)
#include <immintrin.h>
#define KORV_POLAR_RUNS_AVX2 1
#endif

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

// Nearest: the pixel at the position truncated toward zero where -1 < x < width and
// -1 < y < height (NaN fails), the border elsewhere.
template <class T>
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
    GatherPixels(row.pixels, offset, n, row.border, wideReads, out);
}

// How a bilinear sample reads. kInterior is GatherTapPairs' blend: the four neighbours are read
// from its offset. kEdge: some neighbours lie inside, some outside.
enum : std::int32_t { kOutside = 0, kInterior = 2, kEdge = 3, kNotFinite = 4 };

// How many samples of a run are of kInterior and of kEdge.
struct RunKinds {
    std::int32_t interior = 0, edges = 0;
};

// The fractions, offsets and kinds of a run's bilinear samples.
template <class T>
RunKinds BilinearPositions(const PolarRow<T>& row, const double* __restrict sines,
                               const double* __restrict cosines, std::int64_t n, double* __restrict fx,
                               double* __restrict fy, std::int32_t* __restrict offset, std::int32_t* __restrict kind) {
    const double w = row.width, h = row.height, cx = row.cx, cy = row.cy, radius = row.radius;
    const double lastColumn = row.width - 1, lastRow = row.height - 1;
    const std::int32_t width = row.width;
    std::int32_t interiors = 0, edges = 0;
    std::int64_t j = 0;
#ifdef KORV_POLAR_RUNS_AVX512
    // The processor's floor (GCC leaves std::floor scalar), the rest as in the loop below. The
    // zero-masked floor with every lane set is the plain instruction; the unmasked form passes
    // GCC 12 an undefined vector it warns about.
    const __m512d vcx = _mm512_set1_pd(cx), vcy = _mm512_set1_pd(cy), vradius = _mm512_set1_pd(radius);
    const __m512d zero = _mm512_setzero_pd(), minusOne = _mm512_set1_pd(-1.0), vw = _mm512_set1_pd(w),
                  vh = _mm512_set1_pd(h), vLastColumn = _mm512_set1_pd(lastColumn), vLastRow = _mm512_set1_pd(lastRow),
                  largest = _mm512_set1_pd(std::numeric_limits<double>::max());
    const __m256i vwidth = _mm256_set1_epi32(width);
    for (; j + 8 <= n; j += 8) {
        const __m512d x = _mm512_add_pd(vcx, _mm512_mul_pd(vradius, _mm512_loadu_pd(sines + j)));
        const __m512d y = _mm512_sub_pd(vcy, _mm512_mul_pd(vradius, _mm512_loadu_pd(cosines + j)));
        const __m512d x0 = _mm512_maskz_roundscale_pd(0xFF, x, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
        const __m512d y0 = _mm512_maskz_roundscale_pd(0xFF, y, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
        _mm512_storeu_pd(fx + j, _mm512_sub_pd(x, x0));
        _mm512_storeu_pd(fy + j, _mm512_sub_pd(y, y0));
        const __mmask8 interior = _mm512_cmp_pd_mask(x0, zero, _CMP_GE_OQ) & _mm512_cmp_pd_mask(x0, vLastColumn, _CMP_LT_OQ) &
                                  _mm512_cmp_pd_mask(y0, zero, _CMP_GE_OQ) & _mm512_cmp_pd_mask(y0, vLastRow, _CMP_LT_OQ);
        const __m256i c = _mm512_maskz_cvttpd_epi32(interior, x0), r = _mm512_maskz_cvttpd_epi32(interior, y0);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(offset + j), _mm256_add_epi32(_mm256_mullo_epi32(r, vwidth), c));
        __m256i k = _mm256_maskz_mov_epi32(interior, _mm256_set1_epi32(kInterior));
        interiors += __builtin_popcount(interior);
        if (interior != 0xFF) {  // most blocks lie wholly inside
            const __mmask8 finite = _mm512_cmp_pd_mask(_mm512_abs_pd(x), largest, _CMP_LE_OQ) &
                                    _mm512_cmp_pd_mask(_mm512_abs_pd(y), largest, _CMP_LE_OQ);
            const __mmask8 outside = _mm512_cmp_pd_mask(x0, minusOne, _CMP_LT_OQ) | _mm512_cmp_pd_mask(x0, vw, _CMP_GE_OQ) |
                                     _mm512_cmp_pd_mask(y0, minusOne, _CMP_LT_OQ) | _mm512_cmp_pd_mask(y0, vh, _CMP_GE_OQ);
            const auto edge = static_cast<__mmask8>(finite & ~interior & ~outside);
            k = _mm256_mask_mov_epi32(k, edge, _mm256_set1_epi32(kEdge));
            k = _mm256_mask_mov_epi32(k, static_cast<__mmask8>(~finite), _mm256_set1_epi32(kNotFinite));
            edges += __builtin_popcount(edge);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(kind + j), k);
    }
#elif defined(KORV_POLAR_RUNS_AVX2)
    // The same in four lanes: the loop below stays scalar without AVX-512 (its floor converts
    // through 64-bit integers). Lane masks of all bits, the kinds made on them.
    const __m256d vcx = _mm256_set1_pd(cx), vcy = _mm256_set1_pd(cy), vradius = _mm256_set1_pd(radius);
    const __m256d zero = _mm256_setzero_pd(), minusOne = _mm256_set1_pd(-1.0), vw = _mm256_set1_pd(w),
                  vh = _mm256_set1_pd(h), vLastColumn = _mm256_set1_pd(lastColumn), vLastRow = _mm256_set1_pd(lastRow),
                  largest = _mm256_set1_pd(std::numeric_limits<double>::max()), sign = _mm256_set1_pd(-0.0);
    const __m128i vwidth = _mm_set1_epi32(width);
    const __m256i words = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);  // the low words of the lanes first
    for (; j + 4 <= n; j += 4) {
        const __m256d x = _mm256_add_pd(vcx, _mm256_mul_pd(vradius, _mm256_loadu_pd(sines + j)));
        const __m256d y = _mm256_sub_pd(vcy, _mm256_mul_pd(vradius, _mm256_loadu_pd(cosines + j)));
        const __m256d x0 = _mm256_round_pd(x, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
        const __m256d y0 = _mm256_round_pd(y, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
        _mm256_storeu_pd(fx + j, _mm256_sub_pd(x, x0));
        _mm256_storeu_pd(fy + j, _mm256_sub_pd(y, y0));
        const __m256d interior = _mm256_and_pd(
            _mm256_and_pd(_mm256_cmp_pd(x0, zero, _CMP_GE_OQ), _mm256_cmp_pd(x0, vLastColumn, _CMP_LT_OQ)),
            _mm256_and_pd(_mm256_cmp_pd(y0, zero, _CMP_GE_OQ), _mm256_cmp_pd(y0, vLastRow, _CMP_LT_OQ)));
        const __m128i c = _mm256_cvttpd_epi32(_mm256_and_pd(interior, x0)), r = _mm256_cvttpd_epi32(_mm256_and_pd(interior, y0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(offset + j), _mm_add_epi32(_mm_mullo_epi32(r, vwidth), c));
        const int interiorLanes = _mm256_movemask_pd(interior);
        __m256i k = _mm256_and_si256(_mm256_castpd_si256(interior), _mm256_set1_epi64x(kInterior));
        interiors += __builtin_popcount(static_cast<unsigned>(interiorLanes));
        if (interiorLanes != 0xF) {  // most blocks lie wholly inside
            const __m256d finite = _mm256_and_pd(_mm256_cmp_pd(_mm256_andnot_pd(sign, x), largest, _CMP_LE_OQ),
                                                 _mm256_cmp_pd(_mm256_andnot_pd(sign, y), largest, _CMP_LE_OQ));
            const __m256d outside = _mm256_or_pd(
                _mm256_or_pd(_mm256_cmp_pd(x0, minusOne, _CMP_LT_OQ), _mm256_cmp_pd(x0, vw, _CMP_GE_OQ)),
                _mm256_or_pd(_mm256_cmp_pd(y0, minusOne, _CMP_LT_OQ), _mm256_cmp_pd(y0, vh, _CMP_GE_OQ)));
            const __m256d edge = _mm256_andnot_pd(_mm256_or_pd(interior, outside), finite);
            k = _mm256_or_si256(
                _mm256_or_si256(k, _mm256_and_si256(_mm256_castpd_si256(edge), _mm256_set1_epi64x(kEdge))),
                _mm256_andnot_si256(_mm256_castpd_si256(finite), _mm256_set1_epi64x(kNotFinite)));
            edges += __builtin_popcount(static_cast<unsigned>(_mm256_movemask_pd(edge)));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(kind + j), _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(k, words)));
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
    GatherTapPairs(row.pixels, offset, kind, n, width, p00, right, down, diagonal);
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

}  // namespace QZ_Korvcore_V3::polar_detail
