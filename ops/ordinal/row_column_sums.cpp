#include "ops/ordinal/row_column_sums.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/ordinal/row_column_sums.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include <omp.h>
#include <type_traits>

#include "base/error.h"
#include "core/pixel_type_lists.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"
#include "simd/byte_sum-inl.h"
#include "simd/cache_line.h"

#ifndef KORV_OPS_ORDINAL_ROW_COLUMN_SUMS_SHARED_
#define KORV_OPS_ORDINAL_ROW_COLUMN_SUMS_SHARED_
namespace QZ_Korvcore_V3::line_sums {
// Real sums in the pixel type; integer sums in 32 bits, whose low bits wrap as the pixel type.
template <class T>
using LineSum = std::conditional_t<std::is_floating_point_v<T>, T, std::uint32_t>;

// Columns are handled in bands of up to 4096: a band's sums (32 KB of doubles at most) stay in
// the first two cache levels, and each row is read in one run of the whole band. Bands of 1024
// columns, each run strided by the row, read a 4096 x 4096 image at half the speed.
constexpr std::int64_t kBand = 4096;

}  // namespace QZ_Korvcore_V3::line_sums
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::line_sums::HWY_NAMESPACE {

// acc[c] += row[c] over a block of columns: every column keeps its top-to-bottom order.
template <class T>
[[gnu::noinline]] void AddRow(const T* __restrict row, LineSum<T>* __restrict acc, std::int64_t n) {
#pragma omp simd
    for (std::int64_t c = 0; c < n; ++c) acc[c] += static_cast<LineSum<T>>(row[c]);
}

// acc[c] += rows[y * w + c] for the rows y in [0, h) in turn, over a block of columns: the loop
// over the rows in here, since a call per row cost a narrow block (a piece of the parallel form)
// as much again as its additions.
template <class T>
[[gnu::noinline]] void AddRows(const T* __restrict rows, std::int64_t w, std::int64_t h, LineSum<T>* __restrict acc,
                               std::int64_t n) {
    for (std::int64_t y = 0; y < h; ++y) {
        const T* __restrict row = rows + y * w;
#pragma omp simd
        for (std::int64_t c = 0; c < n; ++c) acc[c] += static_cast<LineSum<T>>(row[c]);
    }
}

// One row's sum, left to right. Integer sums may be reordered (modular addition); real sums not.
template <class T>
[[gnu::noinline]] LineSum<T> RowSum(const T* __restrict row, std::int64_t n) {
    LineSum<T> s{};
    if constexpr (std::is_floating_point_v<T>) {
        for (std::int64_t c = 0; c < n; ++c) s += row[c];
    } else {
#pragma omp simd reduction(+ : s)
        for (std::int64_t c = 0; c < n; ++c) s += static_cast<LineSum<T>>(row[c]);
    }
    return s;
}

// Real row sums of four rows at once: each row still adds left to right, one pixel at a time,
// but the four chains hide each other's addition latency.
template <class T>
[[gnu::noinline]] void FourRowSums(const T* __restrict row, std::int64_t n, T* __restrict out) {
    const T* r1 = row + n;
    const T* r2 = r1 + n;
    const T* r3 = r2 + n;
    T s0{}, s1{}, s2{}, s3{};
    for (std::int64_t c = 0; c < n; ++c) {
        s0 += row[c];
        s1 += r1[c];
        s2 += r2[c];
        s3 += r3[c];
    }
    out[0] = s0;
    out[1] = s1;
    out[2] = s2;
    out[3] = s3;
}

// to[y] = the sum of row y for the rows y in [begin, end) from `from` on (row stride w): one
// call per range of rows: a dispatch per row is a real part of a short row's time. Bytes
// through the exact byte sum, whose low bits are those of the 32-bit modular sum.
template <class T>
[[gnu::noinline]] void RowSums(const T* from, std::int64_t w, std::int64_t begin, std::int64_t end, T* to) {
    std::int64_t y = begin;
    if constexpr (std::is_floating_point_v<T>)
        for (; y + 4 <= end; y += 4) FourRowSums(from + y * w, w, to + y);
    for (; y < end; ++y) {
        if constexpr (sizeof(T) == 1) to[y] = static_cast<T>(simd::HWY_NAMESPACE::ByteSum(from + y * w, w));
        else to[y] = static_cast<T>(RowSum(from + y * w, w));
    }
}

// acc = the column sums of rows [0, h) of `from` (row stride w) over columns [0, n), added top
// to bottom from zero.
template <class T>
void SumColumnBlock(const T* from, std::int64_t w, std::int64_t h, std::int64_t n, LineSum<T>* acc) {
    for (std::int64_t b = 0; b < n; b += kBand) {
        const std::int64_t m = std::min(kBand, n - b);
        std::fill_n(acc + b, m, LineSum<T>{});
        AddRows(from + b, w, h, acc + b, m);
    }
}

}  // namespace QZ_Korvcore_V3::line_sums::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

namespace {
using namespace line_sums;

bool SumChecks(const char* name, const Image& src, const void* srcFirst, const void* destFirst) {
    if (!src.IsInitialised()) return RaiseOrDefer(name, "src is not initialised"), false;
    if (srcFirst == destFirst) return RaiseOrDefer(name, "src and dest are the same image"), false;
    return true;
}

// Bytes of a row that one piece of a parallel real sum takes at the least: whole cache lines
// and vector lanes, so no piece falls back to one column at a time, and no more, so that a
// narrow image still gives each thread more than one piece.
constexpr std::int64_t kColumnGroupBytes = 256;

// Real sums keep each column's top-to-bottom order, so the threads share out the columns in
// groups; each piece reads its columns of every row.
template <class T>
void SumColumnsByColumns(const T* from, T* to, std::int64_t h, std::int64_t w) {
    constexpr std::int64_t kColumnGroup = kColumnGroupBytes / static_cast<std::int64_t>(sizeof(T));
    const std::int64_t groups = (w + kColumnGroup - 1) / kColumnGroup;
    ParallelRanges(
        true, groups, 1,
        [from, to, h, w](std::int64_t first, std::int64_t last) {
            const std::int64_t begin = first * kColumnGroup, end = std::min(w, last * kColumnGroup);
            alignas(64) LineSum<T> acc[kBand];
            for (std::int64_t b = begin; b < end; b += kBand) {
                const std::int64_t n = std::min(kBand, end - b);
                KORV_DISPATCH_IN(line_sums::, SumColumnBlock<T>)(from + b, w, h, n, acc);
                for (std::int64_t c = 0; c < n; ++c) to[b + c] = acc[c];
            }
        },
        LoopCost::Steady);
}

// Integer sums wrap, so any order of additions gives the same bits: the threads share out bands
// of whole rows, each streaming through its rows into a partial row of its own, and the partial
// rows are added afterwards. A range of bands sums into the partial row of its first band.
template <class T>
void SumColumnsByRows(const T* from, T* to, std::int64_t h, std::int64_t w) {
    const std::int64_t bands = std::min<std::int64_t>(h, 4 * std::max(omp_get_max_threads(), 1));
    const std::int64_t rowsPerBand = (h + bands - 1) / bands;
    // Partial rows on cache lines of their own, the first from the start of a line: with rows off
    // the line every vector added to them straddled two lines, and a loop left on the calling
    // thread took a fifth longer than the serial form.
    const std::int64_t stride = (w + 15) / 16 * 16;
    std::unique_ptr<std::uint32_t[]> partial(new std::uint32_t[static_cast<std::size_t>(bands * stride + 15)]);
    std::unique_ptr<bool[]> used(new bool[static_cast<std::size_t>(bands)]());
    std::uint32_t* rows = partial.get() + FirstOnLine(partial.get(), 0, 15);
    bool* taken = used.get();
    ParallelRanges(
        true, bands, 1,
        [=](std::int64_t first, std::int64_t last) {
            const std::int64_t y0 = first * rowsPerBand, y1 = std::min(h, last * rowsPerBand);
            if (y0 >= y1) return;
            KORV_DISPATCH_IN(line_sums::, SumColumnBlock<T>)(from + y0 * w, w, y1 - y0, w, rows + first * stride);
            taken[first] = true;
        },
        LoopCost::Steady);
    std::uint32_t* sum = rows;  // band 0 is always taken
    for (std::int64_t b = 1; b < bands; ++b)
        if (taken[b]) KORV_DISPATCH_IN(line_sums::, AddRow<std::uint32_t>)(rows + b * stride, sum, w);
    for (std::int64_t c = 0; c < w; ++c) to[c] = static_cast<T>(sum[c]);
}
}  // namespace

template <class T>
void SumColumns(const OrdImage<T>& src, OrdImage<T>& dest) {
    static constexpr const char* kName = "SumColumns";
    if (!SumChecks(kName, src, src.GetFirstPixelPtr(), dest.GetFirstPixelPtr())) return;
    const std::int64_t h = src.GetHeight(), w = src.GetWidth();
    dest.Resize(HeightWidth(1, src.GetWidth()));
    if (!dest.IsInitialised()) return;
    const T* from = src.GetFirstPixelPtr();
    T* to = dest.GetFirstPixelPtr();
    if (!UseParallel(OpCode::SumColumns, src.NrPixels())) {
        alignas(64) LineSum<T> acc[kBand];
        for (std::int64_t b = 0; b < w; b += kBand) {
            const std::int64_t n = std::min(kBand, w - b);
            KORV_DISPATCH_IN(line_sums::, SumColumnBlock<T>)(from + b, w, h, n, acc);
            for (std::int64_t c = 0; c < n; ++c) to[b + c] = static_cast<T>(acc[c]);
        }
    } else if constexpr (std::is_floating_point_v<T>) {
        SumColumnsByColumns(from, to, h, w);
    } else {
        SumColumnsByRows(from, to, h, w);
    }
}

template <class T>
void SumRows(const OrdImage<T>& src, OrdImage<T>& dest) {
    static constexpr const char* kName = "SumRows";
    if (!SumChecks(kName, src, src.GetFirstPixelPtr(), dest.GetFirstPixelPtr())) return;
    const std::int64_t w = src.GetWidth();
    dest.Resize(HeightWidth(src.GetHeight(), 1));
    if (!dest.IsInitialised()) return;
    const T* from = src.GetFirstPixelPtr();
    T* to = dest.GetFirstPixelPtr();
    ParallelRanges(
        UseParallel(OpCode::SumRows, src.NrPixels()), src.GetHeight(), 1,
        [&](std::int64_t begin, std::int64_t end) { KORV_DISPATCH_IN(line_sums::, RowSums<T>)(from, w, begin, end, to); },
        LoopCost::Steady);
}

#define KORV_INSTANTIATE(T)                                       \
    template void SumColumns(const OrdImage<T>&, OrdImage<T>&); \
    template void SumRows(const OrdImage<T>&, OrdImage<T>&);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3

#endif
