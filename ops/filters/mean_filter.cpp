#include "ops/filters/mean_filter.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/filters/mean_filter.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/pixel_type_lists.h"
#include "ops/filters/dispatched_rows.h"
#include "ops/filters/mask_filter_frame.h"
#include "ops/filters/selected_cells.h"
#include "simd/cast_kernel.h"

#ifndef KORV_OPS_FILTERS_MEAN_FILTER_SETUP_
#define KORV_OPS_FILTERS_MEAN_FILTER_SETUP_
namespace QZ_Korvcore_V3 {
namespace {
// Running sums apply to integer types: in 16 bits of the type's signedness while n pixels cannot
// leave their range (a column's change, entering minus leaving, then wraps harmlessly), in 32 bits
// while n pixels cannot leave its range, in 64
// while their sum is exact in double however it is ordered, so that they give the specified
// double sum bit for bit; otherwise not at all. Float images take them in double where every sum
// of up to n of their pixels is exact (ExactFloatSums).
enum class Sums { None, Short, Narrow, Wide, Exact };

// The 16-bit sums of T.
template <class T>
using ShortSum = std::conditional_t<std::is_signed_v<T>, std::int16_t, std::uint16_t>;

template <class T>
Sums RunningSumsFor(int n) {
    if constexpr (!std::is_integral_v<T>) return Sums::None;
    else {
        const double largest = std::max(-static_cast<double>(std::numeric_limits<T>::lowest()),
                                        static_cast<double>(std::numeric_limits<T>::max()));
        using S = ShortSum<T>;
        if (sizeof(T) <= sizeof(S) &&
            static_cast<double>(n) * std::numeric_limits<T>::max() <= std::numeric_limits<S>::max() &&
            static_cast<double>(n) * std::numeric_limits<T>::lowest() >= std::numeric_limits<S>::lowest())
            return Sums::Short;
        // Narrow sums also hold a column's change, entering minus leaving, and n times 2^31.
        if (2.0 * static_cast<double>(n) * largest < 2147483648.0) return Sums::Narrow;
        if (static_cast<double>(n) * largest < 9007199254740992.0) return Sums::Wide;  // 2^53
        return Sums::None;
    }
}

// Whether every sum of n pixels of an integer type lies below 2^24 in magnitude.
template <class T>
bool FloatExactSums(int n) {
    if constexpr (!std::is_integral_v<T>) return false;
    else {
        const double largest = std::max(-static_cast<double>(std::numeric_limits<T>::lowest()),
                                         static_cast<double>(std::numeric_limits<T>::max()));
        return static_cast<double>(n) * largest < 16777216.0;
    }
}

struct MeanSetup {
    std::vector<int> offsets;
    int n = 0;
    // A mask whose cells are all selected, on an integer type: running sums.
    Sums running = Sums::None;
    bool floatQuotients = false;  // running sums below 2^24 in magnitude
    int maskH = 0, maskW = 0;
    std::int64_t stride = 0;  // pixels from one source row to the next
    // Cell by cell from rows widened to double: each source row of the window is converted once
    // into a ring of rows, not once per cell of every window it falls in. Offsets of the mask
    // rows' first cells, and the rows and columns of the selected cells.
    bool wideRows = false;
    std::vector<int> rowStarts{}, cellRows{}, cellColumns{};
};
}  // namespace
}  // namespace QZ_Korvcore_V3
#endif

#include "ops/filters/dispatched_rows-inl.h"
#include "ops/filters/cell_sums-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {

namespace {
// Whether every sum and difference of up to n pixels of the image is exact in double, so that
// any order of adding gives the specified sum. Each finite float is a multiple of the unit of its
// lowest mantissa bit, 2^(max(e, 1) - 150) for the exponent field e, and lies below 2^(e - 126):
// with emin and emax over the non-zero pixels, every such sum is a multiple of 2^(emin' - 150)
// below 2^(emax - 126 + k), k = ceil(log2(n + 1)), which double holds exactly when its 53 bits
// span the two. An infinity or a NaN rules it out.
// The span only widens as pixels come in: the scan stops at the first block that rules it out.
bool ExactFloatSums(const NumImage<float>& image, int n) {
    const auto* bits = reinterpret_cast<const std::uint32_t*>(image.GetFirstPixelPtr());
    const std::int64_t count = image.NrPixels();
    int k = 0;
    while ((std::int64_t{1} << k) < std::int64_t{n} + 1) ++k;
    const auto exact = [k](std::uint32_t emin, std::uint32_t emax) {
        if (emax == 255) return false;
        if (emin > emax) return true;  // every pixel 0
        return static_cast<int>(emax - emin) + 24 + k <= 53;
    };
    constexpr std::int64_t kBlock = 4096;
    std::uint32_t emin = 255, emax = 0;
    for (std::int64_t begin = 0; begin < count; begin += kBlock) {
        const std::int64_t end = std::min(count, begin + kBlock);
        for (std::int64_t i = begin; i < end; ++i) {
            const std::uint32_t magnitude = bits[i] & 0x7fffffffu, e = magnitude >> 23;
            emin = std::min(emin, magnitude != 0 ? std::max(e, 1u) : 255u);
            emax = std::max(emax, e);
        }
        if (!exact(emin, emax)) return false;
    }
    return true;
}

// Rows of fewer positions go cell by cell from the pixels: their lanes would hold little.
inline constexpr std::int32_t kLaneRowsFrom = 64;

// A thread's rows of the mean filter. Their loops are a few instructions each: they start on a
// line of code.
template <class T>
struct MeanRows : dispatched_rows::HWY_NAMESPACE::RowsOf<MeanRows<T>, MeanSetup, T> {
    const MeanSetup* p;
    std::vector<cell_sums::HWY_NAMESPACE::LaneRun> laneRuns;  // the runs of neighbouring selected cells of a mask row
    std::vector<double> acc;
    // Running sums: down the window's columns, and along the row with two work rows.
    std::vector<ShortSum<T>> columns16, work16;
    std::vector<std::int32_t> columns32, work32;
    std::vector<std::int64_t> columns64, work64;
    std::vector<double> columnsExact, workExact;
    const T* lastTop = nullptr;
    // The widened rows in lanes of stride `lanes`: mask row y's in slot (ringTop + y) mod
    // maskH, slotSize doubles apart from a 64-byte line on; a source row is widened into
    // `line` first. The sums in lanes, and back in positions in acc.
    std::vector<double> ring, line, laneSums;
    std::vector<const double*> rows;
    const T* lastOrigin = nullptr;
    int ringTop = 0;
    std::int32_t ringCount = 0, lanes = 0;
    std::size_t slotSize = 0;

    explicit MeanRows(const MeanSetup& setup) : p(&setup) {
        if (p->wideRows) laneRuns = cell_sums::HWY_NAMESPACE::LaneRuns(p->cellRows.data(), p->cellColumns.data(), p->n);
    }

    [[KORV_LINE_ALIGNED_LOOPS]] void Row(const T* origin, T* out, std::int32_t count) {
        // Only the sums RunningSumsFor and ExactFloatSums can choose for T: 32-bit sums never
        // hold n times 2^31, the exact double sums are float's.
        if constexpr (std::is_integral_v<T>) {
            if constexpr (sizeof(T) <= 2)
                if (p->running == Sums::Short) return Running(origin, out, count, columns16, work16);
            if constexpr (sizeof(T) < 4)
                if (p->running == Sums::Narrow) return Running(origin, out, count, columns32, work32);
            if (p->running == Sums::Wide) return Running(origin, out, count, columns64, work64);
        } else if constexpr (std::is_same_v<T, float>) {
            if (p->running == Sums::Exact) return Running(origin, out, count, columnsExact, workExact);
        }
        if constexpr (!std::is_same_v<T, double>)
            if (p->wideRows && count >= kLaneRowsFrom) return FromWideRows(origin, out, count);
        // Cell by cell, each position's sum adding its cells in table order.
        acc.resize(static_cast<std::size_t>(count));
        double* __restrict s = acc.data();
        cell_sums::HWY_NAMESPACE::RowSums(origin, p->offsets.data(), p->n, s, count);
        const double n = p->n;
        for (std::int32_t c = 0; c < count; ++c) out[c] = CastLane<T>(s[c] / n);
    }

    // Positions c + i S of lane i, S = `lanes` a multiple of L = cell_sums::HWY_NAMESPACE::kLanes with L S >= count.
    [[KORV_LINE_ALIGNED_LOOPS]] void FromWideRows(const T* origin, T* out, std::int32_t count) {
        constexpr std::int32_t L = cell_sums::HWY_NAMESPACE::kLanes;
        const int mh = p->maskH;
        const std::int32_t len = count + p->maskW - 1;
        auto onLine = [](std::vector<double>& v) {
            return reinterpret_cast<double*>((reinterpret_cast<std::uintptr_t>(v.data()) + 63) & ~std::uintptr_t{63});
        };
        auto slot = [&](int k) { return onLine(ring) + static_cast<std::size_t>(k) * slotSize; };
        // Row y of the window into slot k: widened, then its lanes' vectors (those of
        // elements beyond the row read the zeros past `len` in line).
        auto widen = [&](int y, int k) {
            const T* __restrict from = origin + p->rowStarts[static_cast<std::size_t>(y)];
            double* __restrict to = line.data();
            for (std::int32_t x = 0; x < len; ++x) to[x] = static_cast<double>(from[x]);
            double* dst = slot(k);
            for (std::size_t v = 0; v < slotSize; v += L * L)
                cell_sums::HWY_NAMESPACE::TransposeLanes(line.data() + v / L, lanes, dst + v, L);
        };
        const bool sameSizes = count == ringCount;
        if (!sameSizes) {
            lanes = ((count + L - 1) / L + L - 1) & ~(L - 1);
            // The vectors a window reads, S + maskW - 1, in whole transposes of L.
            slotSize = static_cast<std::size_t>((lanes + p->maskW - 1 + L - 1) & ~(L - 1)) * L;
            ring.assign(static_cast<std::size_t>(mh) * slotSize + 8, 0.0);
            line.assign((L - 1) * static_cast<std::size_t>(lanes) + slotSize / L, 0.0);
            laneSums.resize(L * static_cast<std::size_t>(lanes) + 8);
            acc.resize(L * static_cast<std::size_t>(lanes));
            ringCount = count;
        }
        if (sameSizes && lastOrigin != nullptr && p->stride != 0 && origin == lastOrigin + p->stride) {
            // One row down: only the window's new bottom row is not in the ring yet.
            ringTop = ringTop + 1 == mh ? 0 : ringTop + 1;
            widen(mh - 1, ringTop == 0 ? mh - 1 : ringTop - 1);
        } else {
            for (int y = 0; y < mh; ++y) widen(y, y);
            ringTop = 0;
        }
        lastOrigin = origin;

        rows.resize(static_cast<std::size_t>(mh));
        for (int y = 0; y < mh; ++y) rows[static_cast<std::size_t>(y)] = slot(ringTop + y < mh ? ringTop + y : ringTop + y - mh);
        double* __restrict s = onLine(laneSums);
        cell_sums::HWY_NAMESPACE::LaneRowSums({rows.data(), laneRuns.data(), static_cast<int>(laneRuns.size())}, s, lanes);
        const double n = p->n;
        for (std::int32_t i = 0; i < L * lanes; ++i) s[i] /= n;
        for (std::int32_t c = 0; c < lanes; c += L) cell_sums::HWY_NAMESPACE::TransposeLanes(s + L * c, L, acc.data() + c, lanes);
        const double* __restrict q = acc.data();
        for (std::int32_t c = 0; c < count; ++c) out[c] = CastLane<T>(q[c]);
    }

    // Sums of maskH pixels down each source column of the window, one row down adding the
    // entering row and taking off the leaving one; then maskW of them along the row, joined
    // in spans of 1, 2, 4 ... cells. These sums are exact in any order; S is the narrowest
    // type that holds them. No sum is -0: each starts at +0, and adding gives -0 only from
    // two -0 operands.
    template <class S>
    [[KORV_LINE_ALIGNED_LOOPS]] void Running(const T* origin, T* out, std::int32_t count, std::vector<S>& columns, std::vector<S>& work) {
        const int mh = p->maskH, mw = p->maskW;
        const std::int32_t len = count + mw - 1;
        const T* top = origin + p->offsets[0];
        if (lastTop != nullptr && top == lastTop + p->stride && columns.size() == static_cast<std::size_t>(len)) {
            S* __restrict col = columns.data();
            const T* __restrict leaving = lastTop;
            const T* __restrict entering = top + (mh - 1) * p->stride;
            for (std::int32_t x = 0; x < len; ++x) col[x] += static_cast<S>(S{entering[x]} - S{leaving[x]});
        } else {
            columns.assign(static_cast<std::size_t>(len), 0);
            S* __restrict col = columns.data();
            for (int y = 0; y < mh; ++y) {
                const T* __restrict row = top + y * p->stride;
                for (std::int32_t x = 0; x < len; ++x) col[x] += row[x];
            }
        }
        lastTop = top;

        // sums[c] = the sum of columns[c .. c + mw): spans whose sizes are mw's bits, each a
        // doubling of the one before; the smallest spans take the right end of the window,
        // so every span read lies inside the columns computed. The first span taken is not
        // copied: it is added to the second where it lies (a copy of a few KiB from a
        // misaligned source took the processor's slow string move on some machines), its
        // rows kept from the joins until then, which write to a work row neither it nor the
        // span being joined lies in.
        work.resize(4 * static_cast<std::size_t>(len));
        S* __restrict sums = work.data();
        S* const joins[3] = {sums + len, sums + 2 * len, sums + 3 * len};
        const S* span = columns.data();
        const S* firstRow = nullptr;  // the work row or the columns the first span lies in
        const S* first = nullptr;  // the first span, while no other has been added to it
        int width = 1, done = 0;  // span holds sums of `width` columns; `done` columns are taken
        for (int bit = 0; (mw >> bit) != 0; ++bit) {
            if ((mw >> bit) & 1) {
                const S* __restrict from = span + (mw - done - width);
                if (done == 0) {
                    first = from;
                    firstRow = span;
                } else if (first != nullptr) {
                    const S* __restrict a = first;
                    for (std::int32_t c = 0; c < count; ++c) sums[c] = a[c] + from[c];
                    first = nullptr;
                } else {
                    for (std::int32_t c = 0; c < count; ++c) sums[c] += from[c];
                }
                done += width;
            }
            if ((mw >> (bit + 1)) == 0) break;
            S* joined = joins[0];
            for (S* row : joins)
                if (row != span && row != firstRow) joined = row;
            S* __restrict to = joined;
            for (std::int32_t c = 0; c + 2 * width <= len; ++c) to[c] = span[c] + span[c + width];
            span = joined;
            width *= 2;
        }
        const S* __restrict total = first != nullptr ? first : sums;  // one span: read where it lies
        if constexpr (std::is_floating_point_v<S>) {
            // The quotient of the exact sum, as the cell-by-cell sum gives it.
            const double n = p->n;
            for (std::int32_t c = 0; c < count; ++c) out[c] = CastLane<T>(total[c] / n);
        } else if (p->floatQuotients) {
            // Sums below 2^24 in magnitude are exact in float, and so is their truncated float
            // quotient: short of a whole number by at least 1 / n, the quotient rounds by less.
            // Twice the lanes of double, and no correction.
            const float n = static_cast<float>(p->n);
#pragma omp simd
            for (std::int32_t c = 0; c < count; ++c)
                out[c] = static_cast<T>(static_cast<std::int32_t>(static_cast<float>(total[c]) / n));
        } else {
            // The mean of T values lies within T's range, so the plain cast of the double
            // quotient is the truncating integer quotient (an exact sum below 2^53 puts a
            // quotient that is no integer too far from one for the rounding to reach it). It
            // comes from the reciprocal, off by at most one, and the remainder puts it right.
            const S n = static_cast<S>(p->n);
            const double reciprocal = 1.0 / static_cast<double>(n);
            for (std::int32_t c = 0; c < count; ++c) {
                const S sum = total[c];
                const S q = static_cast<S>(static_cast<double>(sum) * reciprocal);
                const S r = sum - q * n;
                const S fix =
                    sum >= 0 ? static_cast<S>(S{r >= n} - S{r < 0}) : static_cast<S>(S{r > 0} - S{r <= -n});
                out[c] = static_cast<T>(q + fix);
            }
        }
    }
};
}  // namespace

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

template <class T>
void MeanFilter(const NumImage<T>& src, NumImage<T>& dest, FixEdge edge, const Mask<int>& mask) {
    static constexpr mask_frame::FilterInfo kInfo{"MeanFilter", mask_frame::LoopForm::Serial, OpCode::MeanFilter};
    auto prepare = [&](std::vector<int>& table) {
        // The rows and columns of the selected cells, read before the table is compacted.
        std::vector<int> rowStarts, cellRows, cellColumns;
        const auto cells = static_cast<std::size_t>(mask.size);
        const bool rectangular = mask.size > 0 && std::int64_t{mask.height} * mask.width == mask.size &&
                                 table.size() == cells && mask.values.size() == cells;
        if (rectangular) {
            for (int y = 0; y < mask.height; ++y) rowStarts.push_back(table[static_cast<std::size_t>(y * mask.width)]);
            for (std::size_t i = 0; i < cells; ++i)
                if (mask.values[i] != 0) {
                    cellRows.push_back(static_cast<int>(i) / mask.width);
                    cellColumns.push_back(static_cast<int>(i) % mask.width);
                }
        }
        dispatched_rows::Filter<T, MeanSetup> f;
        MeanSetup& p = f.setup;
        p.offsets = mask_frame::SelectedOffsets(mask, table, false);
        p.n = f.n = static_cast<int>(p.offsets.size());
        p.running = p.n == mask.size ? RunningSumsFor<T>(p.n) : Sums::None;
        p.floatQuotients = (p.running == Sums::Short || p.running == Sums::Narrow) && FloatExactSums<T>(p.n);
        // Worth the scan of src once a window holds more cells than the scan costs per pixel.
        if constexpr (std::is_same_v<T, float>)
            if (p.n == mask.size && p.n >= 16 && KORV_DISPATCH(ExactFloatSums)(src, p.n)) p.running = Sums::Exact;
        p.maskH = mask.height, p.maskW = mask.width;
        if (p.running != Sums::None && mask.height > 1) p.stride = std::int64_t{p.offsets[mask.width]} - p.offsets[0];
        // Worth a ring once a window holds a few cells: each costs a conversion otherwise.
        if (!std::is_same_v<T, double> && p.running == Sums::None && rectangular && p.n >= 4 &&
            cellRows.size() == p.offsets.size()) {
            p.wideRows = true;
            if (mask.height > 1) p.stride = std::int64_t{rowStarts[1]} - rowStarts[0];
            p.rowStarts = std::move(rowStarts);
            p.cellRows = std::move(cellRows);
            p.cellColumns = std::move(cellColumns);
        }
        f.rows = KORV_DISPATCH(MeanRows<T>::Rows);
        return f;
    };
    mask_frame::Run(kInfo, src, dest, edge, mask, mask_frame::NoChecks, prepare);
}

#define KORV_INSTANTIATE(T) \
    template void MeanFilter(const NumImage<T>&, NumImage<T>&, FixEdge, const Mask<int>&);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3

#endif
