#include "ops/ordinal/row_column_sums.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "core/base/error.h"
#include "core/base/parallel_loop.h"
#include "core/pixel_type_lists.h"
#include "parallel/mcp_calib.h"

namespace QZ_Korvcore_V3 {

namespace {
// Real sums in the pixel type; integer sums in 32 bits, whose low bits wrap as the pixel type.
template <class T>
using LineSum = std::conditional_t<std::is_floating_point_v<T>, T, std::uint32_t>;

bool SumChecks(const char* name, const Image& src, const void* srcFirst, const void* destFirst) {
    if (!src.IsInitialised()) return RaiseOrDefer(name, "src is not initialised"), false;
    if (srcFirst == destFirst) return RaiseOrDefer(name, "src and dest are the same image"), false;
    return true;
}

// acc[c] += row[c] over a block of columns: every column keeps its top-to-bottom order.
template <class T>
[[gnu::noinline]] void AddRow(const T* __restrict row, LineSum<T>* __restrict acc, std::int64_t n) {
#pragma omp simd
    for (std::int64_t c = 0; c < n; ++c) acc[c] += static_cast<LineSum<T>>(row[c]);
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

// Columns are handled in bands narrow enough that their sums stay in the first-level cache.
constexpr std::int64_t kBand = 1024;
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
    ParallelRanges(UseParallel(OpCode::SumColumns, src.NrPixels()), w, [&](std::int64_t begin, std::int64_t end) {
        LineSum<T> acc[kBand];
        for (std::int64_t b = begin; b < end; b += kBand) {
            const std::int64_t n = std::min(kBand, end - b);
            std::fill_n(acc, n, LineSum<T>{});
            for (std::int64_t y = 0; y < h; ++y) AddRow(from + y * w + b, acc, n);
            for (std::int64_t c = 0; c < n; ++c) to[b + c] = static_cast<T>(acc[c]);
        }
    });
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
    ParallelRanges(UseParallel(OpCode::SumRows, src.NrPixels()), src.GetHeight(),
                   [&](std::int64_t begin, std::int64_t end) {
        std::int64_t y = begin;
        if constexpr (std::is_floating_point_v<T>)
            for (; y + 4 <= end; y += 4) FourRowSums(from + y * w, w, to + y);
        for (; y < end; ++y) to[y] = static_cast<T>(RowSum(from + y * w, w));
    });
}

#define KORV_INSTANTIATE(T)                                       \
    template void SumColumns(const OrdImage<T>&, OrdImage<T>&); \
    template void SumRows(const OrdImage<T>&, OrdImage<T>&);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
