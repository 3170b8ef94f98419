#include "ops/filters/extreme_filters.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/filters/extreme_filters.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <algorithm>
#include <complex>
#include <utility>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include "core/pixel_type_lists.h"
#include "ops/filters/dispatched_rows.h"
#include "ops/filters/mask_filter_frame.h"
#include "ops/filters/selected_cells.h"

#ifndef KORV_OPS_FILTERS_EXTREME_FILTERS_SETUP_
#define KORV_OPS_FILTERS_EXTREME_FILTERS_SETUP_
namespace QZ_Korvcore_V3 {
namespace {
struct ExtremeSetup {
    std::vector<int> offsets;
    int n = 0;
    // A mask whose cells are all selected: its rows are folded once per source row, then the
    // row results down the window. The fold keeps the first winner in cell order, so folding each
    // row from the start value and then the rows' results in row order gives the same value, bit
    // for bit (NaN never wins, the first of equal values such as 0 and -0 stays).
    bool full = false;
    int maskH = 0, maskW = 0;
    std::int64_t stride = 0;  // pixels from one source row to the next
};
}  // namespace
}  // namespace QZ_Korvcore_V3
#endif

#include "ops/filters/dispatched_rows-inl.h"
#include "ops/filters/extreme_lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {

namespace {
using extreme_lanes::HWY_NAMESPACE::From;
using extreme_lanes::HWY_NAMESPACE::Greater;
using extreme_lanes::HWY_NAMESPACE::Less;

// Source pixels meet the start value first. The start value is the lowest (highest) of an
// integer type, which no pixel loses to, so integer folds begin at their first input instead.
template <class T>
constexpr From kSourceFrom = std::is_floating_point_v<T> ? From::Start : From::First;

// out[c] = the fold of Order from its start value over src[c .. c + width), for c in [0, count).
// Windows of up to eight cells fold in one pass. Wider ones first fold spans of eight cells (each
// value meeting the start value, so NaN never takes part), then join spans of 16, 32 ... cells,
// and the last two overlapping spans give the width: with overlapping spans the first winner of
// each is still the first winner of their union, as a winner met twice stays the first.
// a and b hold count + width - 1 values each.
template <class Order, class T>
void FoldAlongRow(const T* src, T* out, std::int32_t count, int width, T* a, T* b) {
    if (width <= 8) {
        switch (width) {
            case 1: return extreme_lanes::HWY_NAMESPACE::FoldShifted<Order, 1, kSourceFrom<T>>(out, src, count);
            case 2: return extreme_lanes::HWY_NAMESPACE::FoldShifted<Order, 2, kSourceFrom<T>>(out, src, count);
            case 3: return extreme_lanes::HWY_NAMESPACE::FoldShifted<Order, 3, kSourceFrom<T>>(out, src, count);
            case 4: return extreme_lanes::HWY_NAMESPACE::FoldShifted<Order, 4, kSourceFrom<T>>(out, src, count);
            case 5: return extreme_lanes::HWY_NAMESPACE::FoldShifted<Order, 5, kSourceFrom<T>>(out, src, count);
            case 6: return extreme_lanes::HWY_NAMESPACE::FoldShifted<Order, 6, kSourceFrom<T>>(out, src, count);
            case 7: return extreme_lanes::HWY_NAMESPACE::FoldShifted<Order, 7, kSourceFrom<T>>(out, src, count);
            default: return extreme_lanes::HWY_NAMESPACE::FoldShifted<Order, 8, kSourceFrom<T>>(out, src, count);
        }
    }
    const std::int32_t len = count + width - 1;
    extreme_lanes::HWY_NAMESPACE::FoldShifted<Order, 8, kSourceFrom<T>>(a, src, len - 7);
    int span = 8;
    for (; 2 * span <= width; span *= 2) {
        const T* pair[2] = {a, a + span};
        extreme_lanes::HWY_NAMESPACE::Fold<Order, 2, From::First>(b, pair, len - 2 * span + 1);
        std::swap(a, b);
    }
    const T* last[2] = {a, a + (width - span)};
    extreme_lanes::HWY_NAMESPACE::Fold<Order, 2, From::First>(out, last, count);
}

// A thread's rows of the maximum (kMax) or minimum filter.
template <bool kMax, class T>
struct ExtremeRows : dispatched_rows::HWY_NAMESPACE::RowsOf<ExtremeRows<kMax, T>, ExtremeSetup, T> {
    using Order = std::conditional_t<kMax, Greater, Less>;
    explicit ExtremeRows(const ExtremeSetup& setup) : p(&setup) {}

    const ExtremeSetup* p;
    std::vector<T> rows;  // ring of the window's row results, maskH rows `pitch` apart
    std::vector<T> spans;  // two work rows of FoldAlongRow
    std::vector<T> lower;  // the fold of the window's rows below its top, for the next row
    std::vector<const T*> ringRows;  // the rows folded into one position, in order
    const T* lastTop = nullptr;
    std::int32_t lastCount = -1;
    std::size_t pitch = 0;
    int first = 0;  // ring slot of the window's top row
    bool lowerReady = false;  // `lower` holds the current window's rows 1 .. maskH - 1

    // The row results' pitch: whole cache lines, an odd number of them, so that the rows a
    // position folds fall into different cache sets (rows 2 KiB apart, as 512 floats are,
    // shared eight sets and evicted each other).
    static std::size_t PitchOf(std::int32_t count) {
        constexpr std::size_t kLine = 64 / sizeof(T);
        std::size_t lines = (static_cast<std::size_t>(count) + kLine - 1) / kLine;
        if (lines % 2 == 0) ++lines;
        return lines * kLine;
    }

    void Row(const T* origin, T* out, std::int32_t count) {
        if (!p->full) {
            // A row cell by cell across all its positions: each position still meets its
            // cells in table order, and the loop across the row runs in vector lanes.
            ringRows.resize(static_cast<std::size_t>(p->n));
            for (int j = 0; j < p->n; ++j) ringRows[j] = origin + p->offsets[j];
            return extreme_lanes::HWY_NAMESPACE::FoldInOrder<Order, kSourceFrom<T>>(out, ringRows.data(), p->n, count);
        }
        const int mh = p->maskH;
        const T* top = origin + p->offsets[0];
        const std::size_t len = static_cast<std::size_t>(count) + static_cast<std::size_t>(p->maskW) - 1;
        auto slotRow = [&](int slot) { return rows.data() + static_cast<std::size_t>(slot) * pitch; };
        auto rowOf = [&](int slot, const T* src) {
            FoldAlongRow<Order>(src, slotRow(slot), count, p->maskW, spans.data(), spans.data() + len);
        };
        const bool down = lastTop != nullptr && top == lastTop + p->stride && count == lastCount;
        lastTop = top;
        if (down) {
            // One row down: the old top row leaves the ring, the new bottom row takes its slot.
            rowOf(first, top + (mh - 1) * p->stride);
            if (++first == mh) first = 0;
        } else {
            // The work rows are sized here only: a row one down has the same count.
            pitch = PitchOf(count);
            lastCount = count;
            rows.resize(pitch * static_cast<std::size_t>(mh));
            spans.resize(2 * len);
            ringRows.resize(static_cast<std::size_t>(mh));
            lower.resize(static_cast<std::size_t>(count));
            for (int y = 0; y < mh; ++y) rowOf(y, top + y * p->stride);
            first = 0;
            lowerReady = false;
        }
        // The row results have met the start value already, so their folds begin at the
        // first. The first winner of rows in order is that of the first row and of the
        // rest, so a window of five rows or more is folded in two parts on every other
        // row: the lower rows once, which are the next window's upper rows.
        const int bottom = first == 0 ? mh - 1 : first - 1;
        if (down && lowerReady) {
            const T* two[2] = {lower.data(), slotRow(bottom)};
            extreme_lanes::HWY_NAMESPACE::Fold<Order, 2, From::First>(out, two, count);
            lowerReady = false;
            return;
        }
        for (int y = 0, slot = first; y < mh; ++y, slot = slot + 1 == mh ? 0 : slot + 1) ringRows[y] = slotRow(slot);
        if (mh < 5) return extreme_lanes::HWY_NAMESPACE::FoldInOrder<Order, From::First>(out, ringRows.data(), mh, count);
        extreme_lanes::HWY_NAMESPACE::FoldInOrder<Order, From::First>(lower.data(), ringRows.data() + 1, mh - 1, count);
        const T* two[2] = {ringRows[0], lower.data()};
        extreme_lanes::HWY_NAMESPACE::Fold<Order, 2, From::First>(out, two, count);
        lowerReady = true;
    }
};

}  // namespace

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

namespace {
template <bool kMax, class T>
void ExtremeFilter(const mask_frame::FilterInfo& info, const NumImage<T>& src, NumImage<T>& dest, FixEdge edge,
                   const Mask<int>& mask) {
    auto prepare = [&](std::vector<int>& table) {
        dispatched_rows::Filter<T, ExtremeSetup> f;
        ExtremeSetup& p = f.setup;
        p.offsets = mask_frame::SelectedOffsets(mask, table, false);
        p.n = f.n = static_cast<int>(p.offsets.size());
        p.full = p.n == mask.size;
        p.maskH = mask.height, p.maskW = mask.width;
        if (p.full && mask.height > 1) p.stride = std::int64_t{p.offsets[mask.width]} - p.offsets[0];
        f.rows = KORV_DISPATCH(ExtremeRows<kMax, T>::Rows);
        return f;
    };
    mask_frame::Run(info, src, dest, edge, mask, mask_frame::NoChecks, prepare);
}
}  // namespace

template <class T>
void MaximumFilter(const NumImage<T>& src, NumImage<T>& dest, FixEdge edge, const Mask<int>& mask) {
    static constexpr mask_frame::FilterInfo kInfo{"MaximumFilter", mask_frame::LoopForm::ParallelRows,
                                                  OpCode::MaximumFilter};
    ExtremeFilter<true>(kInfo, src, dest, edge, mask);
}

template <class T>
void MinimumFilter(const NumImage<T>& src, NumImage<T>& dest, FixEdge edge, const Mask<int>& mask) {
    static constexpr mask_frame::FilterInfo kInfo{"MinimumFilter", mask_frame::LoopForm::ParallelRows,
                                                  OpCode::MinimumFilter};
    ExtremeFilter<false>(kInfo, src, dest, edge, mask);
}

#define KORV_INSTANTIATE(T)                                                                       \
    template void MaximumFilter(const NumImage<T>&, NumImage<T>&, FixEdge, const Mask<int>&); \
    template void MinimumFilter(const NumImage<T>&, NumImage<T>&, FixEdge, const Mask<int>&);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3

#endif
