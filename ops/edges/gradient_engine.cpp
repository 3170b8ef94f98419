#include "ops/edges/gradient_engine.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/edges/gradient_engine.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "base/error.h"
#include "core/fix_edge.h"
#include "core/pixel_type_lists.h"
#include "ops/borders_draw/borders.h"
#include "ops/edges/edge_pixels.h"
#include "ops/filters/convolution.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"
#include "simd/cast_kernel.h"

#include "ops/edges/edge_rows-inl.h"
#include "ops/edges/magnitude_lanes-inl.h"
#include "simd/gradient_lanes-inl.h"
#include "simd/lane_ops-inl.h"

#ifndef KORV_OPS_EDGES_GRADIENT_ENGINE_SHARED_
#define KORV_OPS_EDGES_GRADIENT_ENGINE_SHARED_
namespace QZ_Korvcore_V3 {

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
constexpr const char* kUnsignedDirection = "edge detection for direction does not work for images with unsigned pixels";

// A 3 x 3 derivative mask with its origin in the centre, as its non-zero cells: the engine then
// correlates the source directly, its rows and columns clamped, one pass for both derivatives
// and the stage, with the arithmetic Convolution uses on the extended source (32-bit wrapping
// sums, real products truncated to integers, the truncating division).
struct WindowCell {
    int row, col, weight;  // row and column 0 .. 2 of the 3 x 3 window
};
// The outer and middle weights a, b of a derivative across rows (-a -b -a over a b a) or across
// columns (its transpose), or 0, 0 for any other six cells.
struct PairWeights {
    int outer = 0, middle = 0;
    bool acrossRows = false;
};
struct CompactMask {
    WindowCell cells[9];
    int n = 0;
    int divideFactor = 1;
    PairWeights pair;  // found once, taken by every row
};
PairWeights PairOf(const CompactMask& k);

CompactMask Compact(const Mask<int>& mask, int divideFactor) {
    CompactMask k;
    k.divideFactor = divideFactor;
    for (int i = 0; i < 9; ++i)
        if (mask.values[static_cast<std::size_t>(i)] != 0) k.cells[k.n++] = {i / 3, i % 3, mask.values[static_cast<std::size_t>(i)]};
    k.pair = PairOf(k);
    return k;
}

template <class T>
T Derivative(const CompactMask& k, const T* const (&rows)[3], const std::int32_t (&cols)[3]) {
    std::uint32_t s = 0;
    for (int i = 0; i < k.n; ++i) {
        const WindowCell& cell = k.cells[i];
        const T p = rows[cell.row][cols[cell.col]];
        if constexpr (std::is_integral_v<T>)
            s += static_cast<std::uint32_t>(cell.weight) * static_cast<std::uint32_t>(p);
        else
            s += static_cast<std::uint32_t>(TruncLane<std::int32_t>(static_cast<T>(static_cast<T>(cell.weight) * p)));
    }
    const auto sum = static_cast<std::int32_t>(s);
    if (k.divideFactor == 1) return static_cast<T>(sum);
    if (k.divideFactor == -1) return static_cast<T>(static_cast<std::int32_t>(0u - s));
    return static_cast<T>(static_cast<std::int32_t>(static_cast<double>(sum) / k.divideFactor));
}

// The two border columns of a derivative row, with their clamped neighbours.
template <class T>
void EdgeColumns(const CompactMask& k, const T* const (&rows)[3], std::int32_t width, T* out) {
    const std::int32_t last = width - 1;
    const std::int32_t left[3] = {0, 0, last > 0 ? 1 : 0};
    out[0] = Derivative(k, rows, left);
    if (last > 0) {
        const std::int32_t right[3] = {last - 1, last, last};
        out[last] = Derivative(k, rows, right);
    }
}

PairWeights PairOf(const CompactMask& k) {
    if (k.n != 6) return {};
    auto is = [&k](int i, int row, int col, int weight) {
        return k.cells[i].row == row && k.cells[i].col == col && k.cells[i].weight == weight;
    };
    // Negated in 32 unsigned bits: the sums are taken modulo 2^32, so -INT_MIN as INT_MIN holds.
    auto neg = [](int w) { return static_cast<int>(0u - static_cast<std::uint32_t>(w)); };
    const int a = k.cells[5].weight;
    if (const int b = k.cells[4].weight; is(0, 0, 0, neg(a)) && is(1, 0, 1, neg(b)) && is(2, 0, 2, neg(a)) &&
                                         is(3, 2, 0, a) && is(4, 2, 1, b) && is(5, 2, 2, a))
        return {a, b, true};
    if (const int b = k.cells[3].weight; is(0, 0, 0, neg(a)) && is(1, 0, 2, a) && is(2, 1, 0, neg(b)) &&
                                         is(3, 1, 2, b) && is(4, 2, 0, neg(a)) && is(5, 2, 2, a))
        return {a, b, false};
    return {};
}

// fix(c) for every c < n with marks[c] set: few are, and blocks of 64 without one are passed
// over eight bytes at a time (a byte reduction in lanes widened every mark to 32 bits first).
template <class Fix>
void ForMarked(const std::uint8_t* marks, std::int32_t n, Fix&& fix) {
    constexpr std::int32_t kBlock = 64;
    std::int32_t c = 0;
    for (; c + kBlock <= n; c += kBlock) {
        std::uint64_t any = 0;
        for (std::int32_t k = 0; k < kBlock; k += 8) {
            std::uint64_t word;
            std::memcpy(&word, marks + c + k, sizeof word);
            any |= word;
        }
        if (any)
            for (std::int32_t k = c; k < c + kBlock; ++k)
                if (marks[k]) fix(k);
    }
    for (; c < n; ++c)
        if (marks[c]) fix(c);
}

// Work space of the direction rows that take the pixels reaching minEdge alone.
template <class T>
struct EdgeScratch {
    std::vector<T> dy, dx, dir;
    std::vector<std::int32_t> at;
    std::vector<std::uint8_t> retry;
    explicit EdgeScratch(std::int32_t n)
        : dy(static_cast<std::size_t>(n)), dx(dy.size()), dir(dy.size()), at(dy.size()), retry(dy.size()) {}
};

template <class T>
T ExactDirection(T dy, T dx, T gradientScale) {
    return edge_detail::ScaledDirection<T>(GradientAngle(dy, dx), gradientScale);
}

bool Fusable(const Mask<int>& maskY, int divideFactorY, const Mask<int>& maskX, int divideFactorX) {
    return maskY.height == 3 && maskY.width == 3 && maskY.orgX == 1 && maskY.orgY == 1 && maskX.height == 3 &&
           maskX.width == 3 && static_cast<int>(maskY.values.size()) == 9 && static_cast<int>(maskX.values.size()) == 9 &&
           divideFactorY != 0 && divideFactorX != 0;
}

}  // namespace

}  // namespace QZ_Korvcore_V3
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128
// The real interior sums below on whole vectors of a row, with the processor's own truncating
// conversion, which is the plain-cast rule itself: the rule's range test and selects, written
// out for the compiler, took three of each term's five instructions. The rest of the row is left
// to the caller. Returns the first column not done.
template <class T>
HWY_INLINE std::int32_t SixCellSumLanes(const T (&w)[6], const T* const (&from)[6], std::int32_t width,
                                        std::uint32_t* acc, T* out) {
    const hn::ScalableTag<T> d;
    const hn::Rebind<std::int32_t, decltype(d)> di;
    const hn::RebindToUnsigned<decltype(di)> du;
    const auto lanes = static_cast<std::int32_t>(hn::Lanes(d));
    const auto w0 = hn::Set(d, w[0]), w1 = hn::Set(d, w[1]), w2 = hn::Set(d, w[2]), w3 = hn::Set(d, w[3]),
               w4 = hn::Set(d, w[4]), w5 = hn::Set(d, w[5]);
    auto term = [d, di](auto wi, const T* p) {
        return simd::HWY_NAMESPACE::TruncToInt32(di, hn::Mul(wi, hn::LoadU(d, p)));
    };
    const std::int32_t end = width - 1;
    std::int32_t c = 1;
    for (; c + lanes <= end; c += lanes) {
        const auto sum = hn::Add(hn::Add(hn::Add(term(w0, from[0] + c), term(w1, from[1] + c)),
                                         hn::Add(term(w2, from[2] + c), term(w3, from[3] + c))),
                                 hn::Add(term(w4, from[4] + c), term(w5, from[5] + c)));
        if (out) {
            if constexpr (std::is_same_v<T, float>) hn::StoreU(hn::ConvertTo(d, sum), d, out + c);
            else hn::StoreU(hn::PromoteTo(d, sum), d, out + c);
        } else {
            hn::StoreU(hn::BitCast(du, sum), du, acc + c);
        }
    }
    return c;
}
#endif

// The interior sums of a mask with six cells (every derivative pair of the gradient operators)
// in one pass over the row: the same wrapping sums as cell after cell. A real row with out
// given (a divisor of 1) stores the converted sums there instead.
template <class T>
void SixCellSums(const CompactMask& k, const T* const (&rows)[3], std::int32_t width, std::uint32_t* acc,
                 T* out = nullptr) {
    const T* from[6];
    std::uint32_t wu[6];
    T wt[6];
    for (int i = 0; i < 6; ++i) {
        from[i] = rows[k.cells[i].row] + (k.cells[i].col - 1);
        wu[i] = static_cast<std::uint32_t>(k.cells[i].weight);
        wt[i] = static_cast<T>(k.cells[i].weight);
    }
    const T *f0 = from[0], *f1 = from[1], *f2 = from[2], *f3 = from[3], *f4 = from[4], *f5 = from[5];
    if constexpr (std::is_integral_v<T>) {
        const std::uint32_t w0 = wu[0], w1 = wu[1], w2 = wu[2], w3 = wu[3], w4 = wu[4], w5 = wu[5];
#pragma omp simd
        for (std::int32_t c = 1; c < width - 1; ++c)
            acc[c] = w0 * static_cast<std::uint32_t>(f0[c]) + w1 * static_cast<std::uint32_t>(f1[c]) +
                     w2 * static_cast<std::uint32_t>(f2[c]) + w3 * static_cast<std::uint32_t>(f3[c]) +
                     w4 * static_cast<std::uint32_t>(f4[c]) + w5 * static_cast<std::uint32_t>(f5[c]);
    } else {
        std::int32_t first = 1;
#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128
        first = SixCellSumLanes(wt, from, width, acc, out);
#endif
        const T w0 = wt[0], w1 = wt[1], w2 = wt[2], w3 = wt[3], w4 = wt[4], w5 = wt[5];
        auto term = [](T w, T p) { return static_cast<std::uint32_t>(TruncLane<std::int32_t>(static_cast<T>(w * p))); };
        if (out) {  // a divisor of 1: the sum converted at once
#pragma omp simd
            for (std::int32_t c = first; c < width - 1; ++c)
                out[c] = static_cast<T>(static_cast<std::int32_t>(term(w0, f0[c]) + term(w1, f1[c]) + term(w2, f2[c]) +
                                                                  term(w3, f3[c]) + term(w4, f4[c]) + term(w5, f5[c])));
            return;
        }
#pragma omp simd
        for (std::int32_t c = first; c < width - 1; ++c)
            acc[c] = term(w0, f0[c]) + term(w1, f1[c]) + term(w2, f2[c]) + term(w3, f3[c]) + term(w4, f4[c]) +
                     term(w5, f5[c]);
    }
}

// The interior of an integer derivative with six cells and a divisor of 1 or -1: the stored
// value is the low bits of the wrapping 32-bit sum, which a sum at the pixel's own width gives.
template <class T>
void SixCellNarrow(const CompactMask& k, const T* const (&rows)[3], std::int32_t width, bool negate, T* out) {
    using U = std::make_unsigned_t<T>;
    const T* from[6];
    U wu[6];
    for (int i = 0; i < 6; ++i) {
        from[i] = rows[k.cells[i].row] + (k.cells[i].col - 1);
        // Negating every weight negates the sum, modulo the width.
        const auto w = static_cast<std::uint32_t>(k.cells[i].weight);
        wu[i] = static_cast<U>(negate ? 0u - w : w);
    }
    const T *f0 = from[0], *f1 = from[1], *f2 = from[2], *f3 = from[3], *f4 = from[4], *f5 = from[5];
    // In 32 bits (a product of two 16-bit values would overflow the int they promote to), then
    // narrowed: the low bits are the same.
    const std::uint32_t w0 = wu[0], w1 = wu[1], w2 = wu[2], w3 = wu[3], w4 = wu[4], w5 = wu[5];
#pragma omp simd
    for (std::int32_t c = 1; c < width - 1; ++c)
        out[c] = static_cast<T>(static_cast<U>(
            w0 * static_cast<U>(f0[c]) + w1 * static_cast<U>(f1[c]) + w2 * static_cast<U>(f2[c]) +
            w3 * static_cast<U>(f3[c]) + w4 * static_cast<U>(f4[c]) + w5 * static_cast<U>(f5[c])));
}

// SixCellNarrow for a derivative pair: the differences taken first, then weighted, a (left +
// right) + b middle, the same sum modulo the pixel's width with a third of the products.
template <class T>
void PairNarrow(const PairWeights& p, const T* const (&rows)[3], std::int32_t width, bool negate, T* out) {
    using U = std::make_unsigned_t<T>;
    const std::uint32_t sign = negate ? ~0u : 1u;
    const auto a = static_cast<U>(sign * static_cast<std::uint32_t>(p.outer));
    const auto b = static_cast<U>(sign * static_cast<std::uint32_t>(p.middle));
    // In 32 bits, then narrowed, as SixCellNarrow.
    const std::uint32_t wa = a, wb = b;
    const T *top = rows[0], *mid = rows[1], *bottom = rows[2];
    if (p.acrossRows) {
#pragma omp simd
        for (std::int32_t c = 1; c < width - 1; ++c) {
            const std::uint32_t left = static_cast<std::uint32_t>(static_cast<U>(bottom[c - 1])) - static_cast<U>(top[c - 1]);
            const std::uint32_t centre = static_cast<std::uint32_t>(static_cast<U>(bottom[c])) - static_cast<U>(top[c]);
            const std::uint32_t right = static_cast<std::uint32_t>(static_cast<U>(bottom[c + 1])) - static_cast<U>(top[c + 1]);
            out[c] = static_cast<T>(static_cast<U>(wa * (left + right) + wb * centre));
        }
    } else {
#pragma omp simd
        for (std::int32_t c = 1; c < width - 1; ++c) {
            const std::uint32_t upper = static_cast<std::uint32_t>(static_cast<U>(top[c + 1])) - static_cast<U>(top[c - 1]);
            const std::uint32_t centre = static_cast<std::uint32_t>(static_cast<U>(mid[c + 1])) - static_cast<U>(mid[c - 1]);
            const std::uint32_t lower = static_cast<std::uint32_t>(static_cast<U>(bottom[c + 1])) - static_cast<U>(bottom[c - 1]);
            out[c] = static_cast<T>(static_cast<U>(wa * (upper + lower) + wb * centre));
        }
    }
}

// One row of a derivative: the interior columns cell by cell over the whole row (the loops run
// in vector lanes), the two border columns with their clamped neighbours.
template <class T>
void DerivativeRow(const CompactMask& k, const T* const (&rows)[3], std::int32_t width, std::uint32_t* acc, T* out) {
    if constexpr (std::is_integral_v<T>) {
        // The stored value keeps the sum's low bits: summed at the pixel's width, in its lanes.
        if (width > 2 && k.n == 6 && (k.divideFactor == 1 || k.divideFactor == -1)) {
            if (k.pair.outer != 0) PairNarrow(k.pair, rows, width, k.divideFactor == -1, out);
            else SixCellNarrow(k, rows, width, k.divideFactor == -1, out);
            return EdgeColumns(k, rows, width, out);
        }
    }
    if constexpr (!std::is_integral_v<T>) {
        if (width > 2 && k.n == 6 && k.divideFactor == 1) {
            SixCellSums(k, rows, width, acc, out);
            return EdgeColumns(k, rows, width, out);
        }
    }
    if (width > 2 && k.n == 6) {
        SixCellSums(k, rows, width, acc);
    } else if (width > 2) {
        std::fill(acc + 1, acc + width - 1, 0u);
        for (int i = 0; i < k.n; ++i) {
            const T* from = rows[k.cells[i].row] + (k.cells[i].col - 1);
            const int w = k.cells[i].weight;
            const auto wu = static_cast<std::uint32_t>(w);
            const T wt = static_cast<T>(w);
            if constexpr (std::is_integral_v<T>) {
#pragma omp simd
                for (std::int32_t c = 1; c < width - 1; ++c) acc[c] += wu * static_cast<std::uint32_t>(from[c]);
            } else {
#pragma omp simd
                for (std::int32_t c = 1; c < width - 1; ++c)
                    acc[c] += static_cast<std::uint32_t>(TruncLane<std::int32_t>(static_cast<T>(wt * from[c])));
            }
        }
    }
    if (width > 2) {
        const int d = k.divideFactor;
        if (d == 1) {
#pragma omp simd
            for (std::int32_t c = 1; c < width - 1; ++c) out[c] = static_cast<T>(static_cast<std::int32_t>(acc[c]));
        } else if (d == -1) {
            for (std::int32_t c = 1; c < width - 1; ++c) out[c] = static_cast<T>(static_cast<std::int32_t>(0u - acc[c]));
        } else {
#pragma omp simd
            for (std::int32_t c = 1; c < width - 1; ++c)
                out[c] = static_cast<T>(
                    static_cast<std::int32_t>(static_cast<double>(static_cast<std::int32_t>(acc[c])) / d));
        }
    }
    EdgeColumns(k, rows, width, out);
}

// The directions of a row with a magnitude row: 0 below minEdge, elsewhere the direction rule.
// Where few pixels reach minEdge (Canny's low threshold leaves most below it), they are packed
// together first, the arc tangent and its retries run on them alone, and the directions go back
// to their places. Every vector store stays inside the row: a block is packed or unpacked only
// while a whole vector of the row lies at or after its position.
template <class T>
void EdgeDirectionRow(const T* dy, const T* dx, const T* mag, T minEdge, T gradientScale, std::int32_t n, T* out,
                      std::uint8_t* retry, EdgeScratch<T>& s) {
    // Where most pixels reach minEdge (all of them at a minimum of 0) packing would gain little:
    // counted first, so such a row is not packed in vain. Its directions are taken whole, as
    // without a magnitude, and the few pixels below minEdge set to 0 afterwards.
    std::int32_t reaching = 0;
    for (std::int32_t c = 0; c < n; ++c) reaching += static_cast<std::int32_t>(mag[c] >= minEdge);
    if (4 * static_cast<std::int64_t>(reaching) > 3 * static_cast<std::int64_t>(n)) {
        edge_detail::HWY_NAMESPACE::ApproxDirectionRow<T>(dy, dx, gradientScale, n, out, retry);
        if (reaching < n) {
            for (std::int32_t c = 0; c < n; ++c) {
                const bool below = !(mag[c] >= minEdge);
                out[c] = below ? T(0) : out[c];
                retry[c] = below ? std::uint8_t{0} : retry[c];
            }
        }
        ForMarked(retry, n, [&](std::int32_t i) { out[i] = ExactDirection(dy[i], dx[i], gradientScale); });
        return;
    }
    T *gy = s.dy.data(), *gx = s.dx.data(), *dir = s.dir.data();
    std::int32_t* at = s.at.data();
    std::int32_t c = 0, k = 0;
    using Lanes = simd::HWY_NAMESPACE::GradientPacking<T>;
    if constexpr (Lanes::kAvailable) {
        for (; c + Lanes::kCount <= n; c += Lanes::kCount) {
            const auto m = Lanes::Reaching(mag + c, minEdge);
            Lanes::Compress(gy + k, m, dy + c);
            Lanes::Compress(gx + k, m, dx + c);
            k += std::popcount(static_cast<std::uint64_t>(m));
        }
    }
    const std::int32_t vectorEnd = c;
    for (std::int32_t tail = k; c < n; ++c) {  // written always, kept by advancing k
        gy[k] = dy[c];
        gx[k] = dx[c];
        at[k - tail] = c;
        k += static_cast<std::int32_t>(mag[c] >= minEdge);
    }
    std::uint8_t* mark = s.retry.data();
    edge_detail::HWY_NAMESPACE::ApproxDirectionRow<T>(gy, gx, gradientScale, k, dir, mark);
    ForMarked(mark, k, [&](std::int32_t i) { dir[i] = ExactDirection(gy[i], gx[i], gradientScale); });
    std::int32_t j = 0;
    if constexpr (Lanes::kAvailable) {
        for (c = 0; c < vectorEnd; c += Lanes::kCount) {
            const auto m = Lanes::Reaching(mag + c, minEdge);
            Lanes::Expand(out + c, m, dir + j);
            j += std::popcount(static_cast<std::uint64_t>(m));
        }
    }
    std::fill(out + vectorEnd, out + n, T(0));
    for (std::int32_t i = 0; j < k; ++i, ++j) out[at[i]] = dir[j];
}

// The derivatives of rows [begin, end) of the source (first, height x width), row after row,
// and what `gradient` asks of them: the magnitude rows into m, the direction rows into d.
template <class T>
void FusedRows(const T* first, std::int32_t height, std::int32_t width, const CompactMask& ky, const CompactMask& kx,
               Gradient gradient, T gradientScale, T minEdge, T* m, T* d, std::int64_t begin, std::int64_t end) {
    namespace rows_ = edge_detail::HWY_NAMESPACE;
    std::vector<std::uint32_t> acc(static_cast<std::size_t>(width));
    std::vector<T> dyRow(static_cast<std::size_t>(width)), dxRow(static_cast<std::size_t>(width));
    std::vector<std::uint8_t> flags(static_cast<std::size_t>(width));
    edge_detail::MagnitudeScratch scratch(width);
    EdgeScratch<T> edges(width);
    const T* dy = dyRow.data();
    const T* dx = dxRow.data();
    std::uint8_t* retry = flags.data();
    const std::int32_t n = width;
    for (std::int64_t r = begin; r < end; ++r) {
        const T* const rows[3] = {first + std::max<std::int64_t>(r - 1, 0) * width, first + r * width,
                                  first + std::min<std::int64_t>(r + 1, height - 1) * width};
        DerivativeRow(ky, rows, width, acc.data(), dyRow.data());
        DerivativeRow(kx, rows, width, acc.data(), dxRow.data());
        const std::int64_t at = r * width;
        if (gradient == GradientMagnitude) {
            rows_::FastMagnitudeRow(dy, dx, n, m + at, scratch);
            continue;
        }
        if constexpr (!std::is_same_v<T, unsigned char>) {
            T* out = d + at;
            if (gradient == GradientDirection) {
                if constexpr (std::is_integral_v<T>) {
                    rows_::ApproxDirectionRow<T>(dy, dx, gradientScale, n, out, retry);
                    ForMarked(retry, n, [&](std::int32_t c) { out[c] = ExactDirection(dy[c], dx[c], gradientScale); });
                } else {
                    for (std::int32_t c = 0; c < n; ++c) out[c] = ExactDirection(dy[c], dx[c], gradientScale);
                }
                continue;
            }
            T* mo = m + at;
            rows_::FastMagnitudeRow(dy, dx, n, mo, scratch);
            if constexpr (std::is_integral_v<T>) {
                EdgeDirectionRow(dy, dx, mo, minEdge, gradientScale, n, out, retry, edges);
            } else {
                for (std::int32_t c = 0; c < n; ++c)
                    out[c] = edge_detail::BelowMinEdge(mo[c], minEdge) ? T(0) : ExactDirection(dy[c], dx[c], gradientScale);
            }
        }
    }
}

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

namespace {
// The rows shared out under the decision for op, each piece of rows run by the target chosen.
template <class T>
void FusedPass(const NumImage<T>& src, const CompactMask& ky, const CompactMask& kx, OpCode op, Gradient gradient,
               T gradientScale, T minEdge, T* m, T* d) {
    const std::int32_t height = src.GetHeight(), width = src.GetWidth();
    const T* first = src.GetFirstPixelPtr();
    ParallelRanges(UseParallel(op, src.NrPixels()), height, [&](std::int64_t begin, std::int64_t end) {
        KORV_DISPATCH(FusedRows<T>)(first, height, width, ky, kx, gradient, gradientScale, minEdge, m, d, begin, end);
    });
}

template <class T>
void FusedDetection(const NumImage<T>& src, NumImage<T>& mag, NumImage<T>& dir, const CompactMask& ky,
                    const CompactMask& kx, Gradient gradient, T gradientScale, T minEdge) {
    const HeightWidth size = src.GetHeightWidth();
    if (gradient == GradientMagnitude) {
        mag.ResizeUninitialised(size);
        if (!mag.IsInitialised()) return;
        return FusedPass(src, ky, kx, OpCode::DGEdgeMagnitude, gradient, gradientScale, minEdge,
                         mag.GetFirstPixelPtr(), static_cast<T*>(nullptr));
    }
    if constexpr (std::is_same_v<T, unsigned char>) {
        if (gradient == GradientDirection) return RaiseOrDefer("DGEdgeDirection", kUnsignedDirection);
        return RaiseOrDefer("DGEdgeMagAndDir", kUnsignedDirection);
    } else if (gradient == GradientDirection) {
        dir.ResizeUninitialised(size);
        if (!dir.IsInitialised()) return;
        return FusedPass(src, ky, kx, OpCode::DGEdgeDirection, gradient, gradientScale, minEdge,
                         static_cast<T*>(nullptr), dir.GetFirstPixelPtr());
    } else {
        dir.ResizeUninitialised(size);
        mag.ResizeUninitialised(size);
        if (!dir.IsInitialised() || !mag.IsInitialised()) return;
        FusedPass(src, ky, kx, OpCode::DGEdgeMagAndDir, gradient, gradientScale, minEdge, mag.GetFirstPixelPtr(),
                  dir.GetFirstPixelPtr());
    }
}
}  // namespace

double GradientAngle(double y, double x) {
    if (x != 0.0) {
        const double a = std::atan(y / x);
        if (x > 0.0) return a;
        return y >= 0.0 ? a + kPi : a - kPi;
    }
    if (y > 0.0) return kHalfPi;
    if (y < 0.0) return -kHalfPi;
    return 0.0;
}

template <class T>
void DGEdgeMagnitude(const NumImage<T>& derivY, const NumImage<T>& derivX, NumImage<T>& mag) {
    mag.ResizeUninitialised(derivY.GetHeightWidth());
    if (!mag.IsInitialised()) return;
    const T* y = derivY.GetFirstPixelPtr();
    const T* x = derivX.GetFirstPixelPtr();
    T* m = mag.GetFirstPixelPtr();
    ParallelRanges(UseParallel(OpCode::DGEdgeMagnitude, derivY.NrPixels()), derivY.NrPixels(),
                   [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t i = begin; i < end; ++i) m[i] = edge_detail::Magnitude(y[i], x[i]);
    });
}

template <class T>
void DGEdgeDirection(const NumImage<T>& derivY, const NumImage<T>& derivX, NumImage<T>& dir, T gradientScale) {
    if constexpr (std::is_same_v<T, unsigned char>) {
        return RaiseOrDefer("DGEdgeDirection", kUnsignedDirection);
    } else {
        dir.ResizeUninitialised(derivY.GetHeightWidth());
        if (!dir.IsInitialised()) return;
        const T* y = derivY.GetFirstPixelPtr();
        const T* x = derivX.GetFirstPixelPtr();
        T* d = dir.GetFirstPixelPtr();
        ParallelRanges(UseParallel(OpCode::DGEdgeDirection, derivY.NrPixels()), derivY.NrPixels(),
                       [&](std::int64_t begin, std::int64_t end) {
            for (std::int64_t i = begin; i < end; ++i)
                d[i] = edge_detail::ScaledDirection<T>(GradientAngle(y[i], x[i]), gradientScale);
        });
    }
}

template <class T>
void DGEdgeMagAndDir(const NumImage<T>& derivY, const NumImage<T>& derivX, NumImage<T>& mag, NumImage<T>& dir,
                     T gradientScale, T minEdge) {
    if constexpr (std::is_same_v<T, unsigned char>) {
        return RaiseOrDefer("DGEdgeMagAndDir", kUnsignedDirection);
    } else {
        dir.ResizeUninitialised(derivY.GetHeightWidth());
        mag.ResizeUninitialised(derivY.GetHeightWidth());
        if (!dir.IsInitialised() || !mag.IsInitialised()) return;
        const T* y = derivY.GetFirstPixelPtr();
        const T* x = derivX.GetFirstPixelPtr();
        T* m = mag.GetFirstPixelPtr();
        T* d = dir.GetFirstPixelPtr();
        ParallelRanges(UseParallel(OpCode::DGEdgeMagAndDir, derivY.NrPixels()), derivY.NrPixels(),
                       [&](std::int64_t begin, std::int64_t end) {
            for (std::int64_t i = begin; i < end; ++i) {
                const T magnitude = edge_detail::Magnitude(y[i], x[i]);
                m[i] = magnitude;
                d[i] = edge_detail::BelowMinEdge(magnitude, minEdge)
                           ? T(0)
                           : edge_detail::ScaledDirection<T>(GradientAngle(y[i], x[i]), gradientScale);
            }
        });
    }
}

template <class T>
void DGEdgeDetection(const NumImage<T>& src, NumImage<T>& mag, NumImage<T>& dir, const Mask<int>& maskY,
                     int divideFactorY, const Mask<int>& maskX, int divideFactorX, Gradient gradient,
                     T gradientScale, T minEdge) {
    static constexpr const char* kName = "DGEdgeDetection";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised");
    if (maskY.size == 0 || maskX.size == 0) return RaiseOrDefer(kName, "mask.size == 0");
    if (maskY.height != maskX.height || maskY.width != maskX.width)
        return RaiseOrDefer(kName, "masks should be of same sizes");

    if (Fusable(maskY, divideFactorY, maskX, divideFactorX)) {
        // An output that is the source is written while the source is still read: work on a copy.
        const bool aliased = src.GetFirstPixelPtr() == mag.GetFirstPixelPtr() ||
                             src.GetFirstPixelPtr() == dir.GetFirstPixelPtr();
        const NumImage<T> copy = aliased ? NumImage<T>(src) : NumImage<T>();
        return FusedDetection(aliased ? copy : src, mag, dir, Compact(maskY, divideFactorY),
                              Compact(maskX, divideFactorX), gradient, gradientScale, minEdge);
    }
    NumImage<T> extended, derivY, derivX;
    ExtendBorder(src, extended, maskY);
    if (!extended.IsInitialised()) return;  // refused, already reported
    // Both derivatives are laid with maskY's origin; under EdgeRemove only the extension uses it.
    Convolution(extended, derivY, divideFactorY, EdgeRemove, maskY);
    Convolution(extended, derivX, divideFactorX, EdgeRemove, maskX);
    if (!derivY.IsInitialised() || !derivX.IsInitialised()) return;

    switch (gradient) {
        case GradientMagnitude: return DGEdgeMagnitude(derivY, derivX, mag);
        case GradientDirection: return DGEdgeDirection(derivY, derivX, dir, gradientScale);
        default: return DGEdgeMagAndDir(derivY, derivX, mag, dir, gradientScale, minEdge);
    }
}

namespace edge_detail {

template <class T>
void MagnitudeRow(const T* dy, const T* dx, std::int32_t n, T* out, MagnitudeScratch& scratch) {
    KORV_DISPATCH(MagnitudeRow<T>)(dy, dx, n, out, scratch);
}
template <class T>
void FastMagnitudeRow(const T* dy, const T* dx, std::int32_t n, T* out, MagnitudeScratch& scratch) {
    KORV_DISPATCH(FastMagnitudeRow<T>)(dy, dx, n, out, scratch);
}
template <class T>
void ApproxDirectionRow(const T* dy, const T* dx, T gradientScale, std::int32_t n, T* out, std::uint8_t* retry) {
    KORV_DISPATCH(ApproxDirectionRow<T>)(dy, dx, gradientScale, n, out, retry);
}

#define KORV_INSTANTIATE(T)                                                                       \
    template void MagnitudeRow(const T*, const T*, std::int32_t, T*, MagnitudeScratch&);          \
    template void FastMagnitudeRow(const T*, const T*, std::int32_t, T*, MagnitudeScratch&);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE
#define KORV_INSTANTIATE(T) template void ApproxDirectionRow(const T*, const T*, T, std::int32_t, T*, std::uint8_t*);
KORV_FOR_EACH_INT_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace edge_detail

#define KORV_INSTANTIATE(T)                                                                                   \
    template void DGEdgeDetection(const NumImage<T>&, NumImage<T>&, NumImage<T>&, const Mask<int>&, int,      \
                                  const Mask<int>&, int, Gradient, T, T);                                     \
    template void DGEdgeMagnitude(const NumImage<T>&, const NumImage<T>&, NumImage<T>&);                      \
    template void DGEdgeDirection(const NumImage<T>&, const NumImage<T>&, NumImage<T>&, T);                   \
    template void DGEdgeMagAndDir(const NumImage<T>&, const NumImage<T>&, NumImage<T>&, NumImage<T>&, T, T);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
#endif
