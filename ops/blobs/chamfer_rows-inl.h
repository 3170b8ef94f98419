// Included once per target (no include guard of its own). One row of a chamfer pass whose mask reaches back along the row by exactly one pixel. Every
// other cell reads a pixel the pass has not yet changed in this row, or a row it has finished,
// so those cells are folded into a row of candidates first, all pixels at once; what is left is
// the step from the pixel just written, a running minimum over vectors of pixels (step_scan-inl.h)
// with the serial step, its value held in a register, where a sum would wrap. Sums wrap in the
// pixel type and minima are exact, so the order of the cells does not change the result.

#if defined(KORV_OPS_BLOBS_CHAMFER_ROWS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_OPS_BLOBS_CHAMFER_ROWS_INL_H_
#undef KORV_OPS_BLOBS_CHAMFER_ROWS_INL_H_
#else
#define KORV_OPS_BLOBS_CHAMFER_ROWS_INL_H_
#endif

#include <hwy/highway.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "ops/blobs/step_scan-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::chamfer_rows::HWY_NAMESPACE {

namespace step_scan = ::QZ_Korvcore_V3::step_scan::HWY_NAMESPACE;

template <class T>
inline T AddWeight(T pixel, T weight) {
    return static_cast<T>(static_cast<unsigned>(pixel) + static_cast<unsigned>(weight));
}
template <class T>
inline T Min(T a, T b) {
    return b < a ? b : a;
}

// cand[x] for the n pixels from row on: the minimum over the cells of pixel + weight, with the
// pixel itself when KeepSmaller (the backward pass lowers, never raises), and 0 for a zero
// pixel. N > 0 fixes the cell count at compile time.
template <int N, bool KeepSmaller, class T>
void CandidateRow(const T* row, T* __restrict cand, std::int32_t n, const int* off, const T* wt, int cells) {
    if constexpr (N > 0) cells = N;
    const T* from[N > 0 ? N : 1];
    T weight[N > 0 ? N : 1];
    if constexpr (N > 0) {
        for (int k = 0; k < N; ++k) from[k] = row + off[k], weight[k] = wt[k];
#pragma omp simd
        for (std::int32_t x = 0; x < n; ++x) {
            T m = AddWeight(from[0][x], weight[0]);
#pragma GCC unroll 16
            for (int k = 1; k < N; ++k) m = Min(m, AddWeight(from[k][x], weight[k]));
            const T v = row[x];
            if constexpr (KeepSmaller) m = Min(v, m);
            cand[x] = v != 0 ? m : T(0);
        }
    } else {
        for (std::int32_t x = 0; x < n; ++x) {
            T m = AddWeight(row[x + off[0]], wt[0]);
            for (int k = 1; k < cells; ++k) m = Min(m, AddWeight(row[x + off[k]], wt[k]));
            const T v = row[x];
            if constexpr (KeepSmaller) m = Min(v, m);
            cand[x] = v != 0 ? m : T(0);
        }
    }
}

// The step over the n pixels from row on, left to right (Step 1) or right to left (Step -1),
// starting from the pixel just outside them. A zero pixel stays zero; for unsigned types its
// candidate 0 already is the minimum.
template <int Step, class T>
void StepAlongRow(T* row, const T* cand, std::int32_t n, T weight) {
    auto serial = [&](std::int32_t x, std::int32_t k) {
        T prev = row[x - Step];
        for (std::int32_t i = 0; i < k; ++i, x += Step) {
            const T m = Min(cand[x], AddWeight(prev, weight));
            if constexpr (std::is_unsigned_v<T>) prev = m;
            else prev = row[x] != 0 ? m : T(0);
            row[x] = prev;
        }
    };
    // Inlined by force, as the scan's own functions are: it returns a vector by value.
    auto starts = [&](std::int32_t x0) __attribute__((always_inline)) {
        return step_scan::Scan<T>::Load(cand + x0);
    };
    step_scan::StepRow<Step>(row, Step > 0 ? 0 : n - 1, n, weight, starts, serial);
}

}  // namespace QZ_Korvcore_V3::chamfer_rows::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
