#include "ops/edges/laplacian_of_gaussian.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/edges/laplacian_of_gaussian.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "core/image_size.h"
#include "core/mask.h"
#include "core/pixel_type_lists.h"
#include "ops/filters/gaussian_filters.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"
#include "simd/cast_kernel.h"
#include "simd/lanes-inl.h"

#ifndef KORV_OPS_EDGES_LAPLACIAN_OF_GAUSSIAN_SHARED_
#define KORV_OPS_EDGES_LAPLACIAN_OF_GAUSSIAN_SHARED_
namespace QZ_Korvcore_V3 {
namespace {
// A non-zero cell of the mask: its row, its column (0 .. n - 1, the origin in the middle) and value.
struct LoGCell {
    std::int32_t row, column;
    double value;
};

// LoGFilter's mask, computed as it computes it, without its zero cells, row by row: the order
// in which the convolution adds them.
std::vector<LoGCell> LoGCells(double sigma, int n) {
    const std::vector<double> values = LoGMaskValues(sigma, n);
    std::vector<LoGCell> cells;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (const double v = values[static_cast<std::size_t>(y) * n + x]; v != 0) cells.push_back({y, x, v});
    return cells;
}
}  // namespace
}  // namespace QZ_Korvcore_V3
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {

namespace {
// Doubles as wide as the registers (eight sums of wider vectors than those spill them);
// whole-vector arithmetic is the scalar rule in every lane.
using Lanes = simd::HWY_NAMESPACE::NativeVector<double>::type;
constexpr std::int32_t kLanes = static_cast<std::int32_t>(simd::HWY_NAMESPACE::NativeVector<double>::kLanes);
constexpr std::int32_t kBlock = 8 * kLanes;  // pixels per pass over the cells: eight running sums

// By reference: a vector passed by value changes the call ABI between builds with and without
// 512-bit registers.
inline void Add(Lanes& sum, const Lanes& value, const double* p) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    sum = sum + value * v;
}
inline void Store(double* p, const Lanes& v) { std::memcpy(p, &v, sizeof v); }

// out[0 .. padded) of one row: at each position 0 plus value x pixel over the cells in order,
// rows[k] being the framed row under mask row k (its first element under mask column 0).
void FilterRow(const double* const* rows, const std::vector<LoGCell>& cells, std::int32_t padded, double* out) {
    for (std::int32_t x = 0; x < padded; x += kBlock) {
        Lanes s0{}, s1{}, s2{}, s3{}, s4{}, s5{}, s6{}, s7{};
        for (const LoGCell& c : cells) {
            const double v = c.value;
            // v in every lane, whatever their count: the select of an all-true comparison
            // (no arithmetic: 0 + v would not keep a -0).
            const Lanes value = Lanes{} == Lanes{} ? v : Lanes{};
            const double* p = rows[c.row] + x + c.column;
            Add(s0, value, p);
            Add(s1, value, p + kLanes);
            Add(s2, value, p + 2 * kLanes);
            Add(s3, value, p + 3 * kLanes);
            Add(s4, value, p + 4 * kLanes);
            Add(s5, value, p + 5 * kLanes);
            Add(s6, value, p + 6 * kLanes);
            Add(s7, value, p + 7 * kLanes);
        }
        Store(out + x, s0);
        Store(out + x + kLanes, s1);
        Store(out + x + 2 * kLanes, s2);
        Store(out + x + 3 * kLanes, s3);
        Store(out + x + 4 * kLanes, s4);
        Store(out + x + 5 * kLanes, s5);
        Store(out + x + 6 * kLanes, s6);
        Store(out + x + 7 * kLanes, s7);
    }
}

// The row in double framed by `half` copies of its edge pixels each side, then zeros up to the
// padded length (their results are never kept). Widened eight pixels at a time: the plain loop
// stayed scalar, a tenth of Marr-Hildreth's time.
template <class T>
void FrameRow(const T* p, std::int32_t w, std::int32_t half, std::size_t length, double* f) {
    std::fill_n(f, half, static_cast<double>(p[0]));
    double* to = f + half;
#pragma omp simd
    for (std::int32_t x = 0; x < w; ++x) to[x] = static_cast<double>(p[x]);
    std::fill_n(f + half + w, half, static_cast<double>(p[w - 1]));
    std::fill(f + (std::size_t{2} * half + w), f + length, 0.0);
}

// Result rows [begin, end) of src (h x w) into to, with the n x n mask's cells.
template <class T>
void FilterRows(const T* from, T* to, std::int32_t h, std::int32_t w, const std::vector<LoGCell>& cells, int n,
                std::int64_t begin, std::int64_t end) {
    const std::int32_t half = n / 2;
    const std::int32_t padded = (w + kBlock - 1) / kBlock * kBlock;
    const std::size_t length = static_cast<std::size_t>(padded) + 2 * static_cast<std::size_t>(half);
    // Rows in the ring: every row one result row needs; all rows when that is more.
    const std::int64_t span = std::min<std::int64_t>(n, h);
    std::vector<double> ring(static_cast<std::size_t>(span) * length), out(static_cast<std::size_t>(padded));
    std::vector<const double*> rows(static_cast<std::size_t>(n));
    auto slot = [&](std::int64_t row) { return ring.data() + static_cast<std::size_t>(row % span) * length; };
    std::int64_t next = std::max<std::int64_t>(0, begin - half);  // the next source row to frame
    for (std::int64_t y = begin; y < end; ++y) {
        for (const std::int64_t need = std::min<std::int64_t>(h - 1, y + half); next <= need; ++next)
            FrameRow(from + next * w, w, half, length, slot(next));
        for (std::int32_t k = 0; k < n; ++k)
            rows[static_cast<std::size_t>(k)] = slot(std::clamp<std::int64_t>(y - half + k, 0, h - 1));
        FilterRow(rows.data(), cells, padded, out.data());
        CastRange(out.data(), to + y * w, w);
    }
}
}  // namespace

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

namespace {
template <class T>
void Filter(const OrdImage<T>& src, OrdImage<T>& dest, const std::vector<LoGCell>& cells, int n) {
    const std::int32_t h = src.GetHeight(), w = src.GetWidth();
    const T* from = src.GetFirstPixelPtr();
    T* to = dest.GetFirstPixelPtr();
    const bool parallel =
        UseParallel(OpCode::Convolution, src.NrPixels(), static_cast<double>(cells.size()) / 9.0);
    ParallelRanges(parallel, h, 4 * std::int64_t{n}, [&](std::int64_t begin, std::int64_t end) {
        KORV_DISPATCH(FilterRows<T>)(from, to, h, w, cells, n, begin, end);
    });
}
}  // namespace

template <class T>
void LaplacianOfGaussian(const OrdImage<T>& src, OrdImage<T>& dest, double sigma, int size) {
    const int n = GaussianMaskSide(sigma, size);
    const std::int64_t h = src.GetHeight(), w = src.GetWidth(), half = n / 2;
    // LoGFilter's own cases, its refusals and a sigma it leaves alone included, take it on a copy.
    const bool own = src.IsInitialised() && sigma >= std::numeric_limits<double>::epsilon() && sigma <= 1000 &&
                     std::int64_t{n} * n <= MaxMaskCells && ImageSizeAllowed(h, w, sizeof(double)) &&
                     ImageSizeAllowed(h + 2 * half, w + 2 * half, sizeof(double)) &&
                     src.GetFirstPixelPtr() != dest.GetFirstPixelPtr();
    if (!own) {
        if (src.GetFirstPixelPtr() != dest.GetFirstPixelPtr()) static_cast<NumImage<T>&>(dest) = src;
        return LoGFilter(dest, sigma, size);
    }
    dest.ResizeUninitialised(src.GetHeightWidth());  // every pixel is written below
    if (!dest.IsInitialised()) return;
    Filter(src, dest, LoGCells(sigma, n), n);
}

#define KORV_INSTANTIATE(T) template void LaplacianOfGaussian(const OrdImage<T>&, OrdImage<T>&, double, int);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3

#endif
