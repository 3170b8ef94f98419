#include "ops/filters/extreme_filters.h"

#include <algorithm>
#include <complex>
#include <utility>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include "core/pixel_type_lists.h"
#include "ops/filters/mask_filter_frame.h"
#include "ops/filters/selected_cells.h"

namespace QZ_Korvcore_V3 {

namespace {
struct Greater {
    template <class T>
    static bool Wins(T p, T running) { return p > running; }
    template <class T>
    static T Start() { return std::numeric_limits<T>::lowest(); }
};
struct Less {
    template <class T>
    static bool Wins(T p, T running) { return p < running; }
    template <class T>
    static T Start() { return std::numeric_limits<T>::max(); }
};

// The first winner in order of two running values, a before b; with overlapping spans of cells
// still the first winner of their union, as a winner met twice stays the first.
template <class Order, class T>
inline T FirstWinner(T a, T b) {
    return Order::Wins(b, a) ? b : a;
}

// out[c] = the fold of Order over K rows at[0 .. K)[c] in their order, starting from Order's
// start value or, after earlier rows, from out[c]: one loop across the row for up to four rows.
template <class Order, int K, bool kFromStart, class T>
void FoldRows(T* __restrict out, const T* const* at, std::int32_t count) {
    const T* __restrict q[K];
    for (int k = 0; k < K; ++k) q[k] = at[k];
    const T start = Order::template Start<T>();
    for (std::int32_t c = 0; c < count; ++c) {
        T v = kFromStart ? start : out[c];
        for (int k = 0; k < K; ++k) v = FirstWinner<Order>(v, q[k][c]);
        out[c] = v;
    }
}

// The fold over `n` rows in their order, four rows to a pass; no rows leave the start value.
template <class Order, class T>
void FoldRowsInOrder(T* out, const T* const* rows, int n, std::int32_t count) {
    if (n == 0) std::fill_n(out, count, Order::template Start<T>());
    for (int j = 0; j < n;) {
        const int k = std::min(4, n - j);
        const bool first = j == 0;
        switch (k) {
            case 1: first ? FoldRows<Order, 1, true>(out, rows + j, count) : FoldRows<Order, 1, false>(out, rows + j, count); break;
            case 2: first ? FoldRows<Order, 2, true>(out, rows + j, count) : FoldRows<Order, 2, false>(out, rows + j, count); break;
            case 3: first ? FoldRows<Order, 3, true>(out, rows + j, count) : FoldRows<Order, 3, false>(out, rows + j, count); break;
            default: first ? FoldRows<Order, 4, true>(out, rows + j, count) : FoldRows<Order, 4, false>(out, rows + j, count); break;
        }
        j += k;
    }
}

// out[c] = the fold of Order from its start value over src[c .. c + width), for c in [0, count),
// in log2(width) + 1 passes: each value first meets the start value (so NaN never takes part),
// then spans of 2, 4, 8 ... cells are joined, and the last two overlapping spans give the width.
// a and b hold count + width - 1 values each.
template <class Order, class T>
void FoldAlongRow(const T* __restrict src, T* __restrict out, std::int32_t count, int width, T* __restrict a,
                  T* __restrict b) {
    if (width <= 4) {
        // Short windows fold cell by cell in one pass.
        const T* shifted[4] = {src, src + 1, src + 2, src + 3};
        return FoldRowsInOrder<Order>(out, shifted, width, count);
    }
    const T start = Order::template Start<T>();
    const std::int32_t len = count + width - 1;
    if constexpr (std::is_floating_point_v<T>) {
        // Each value meets the start value in a pass of its own: in one pass with the pairs, GCC
        // merges the three choices of real values into compares and blends, three times as slow
        // as plain max and min instructions.
        for (std::int32_t c = 0; c < len; ++c) b[c] = FirstWinner<Order>(start, src[c]);
        for (std::int32_t c = 0; c + 1 < len; ++c) a[c] = FirstWinner<Order>(b[c], b[c + 1]);
    } else {
        for (std::int32_t c = 0; c + 1 < len; ++c)
            a[c] = FirstWinner<Order>(FirstWinner<Order>(start, src[c]), FirstWinner<Order>(start, src[c + 1]));
    }
    int span = 2;
    for (; 2 * span <= width; span *= 2) {
        for (std::int32_t c = 0; c + 2 * span - 1 < len; ++c) b[c] = FirstWinner<Order>(a[c], a[c + span]);
        std::swap(a, b);
    }
    const int rest = width - span;
    for (std::int32_t c = 0; c < count; ++c) out[c] = FirstWinner<Order>(a[c], a[c + rest]);
}

template <class T, class Order>
struct PreparedExtremes {
    std::vector<int> offsets;
    int n = 0;
    // A mask whose cells are all selected: its rows are folded once per source row, then the
    // row results down the window. The fold keeps the first winner in cell order, so folding each
    // row from the start value and then the rows' results in row order gives the same value, bit
    // for bit (NaN never wins, the first of equal values such as 0 and -0 stays).
    bool full = false;
    int maskH = 0, maskW = 0;
    std::int64_t stride = 0;  // pixels from one source row to the next

    struct RowWorker {
        const PreparedExtremes* p;
        std::vector<T> rows;  // ring of the window's row results, maskH rows of `count`
        std::vector<T> spans;  // two work rows of FoldAlongRow
        std::vector<const T*> ringRows;  // the rows folded into one position, in order
        const T* lastTop = nullptr;
        int first = 0;  // ring slot of the window's top row

        void Row(const T* origin, T* __restrict out, std::int32_t count) {
            if (!p->full) {
                // A row cell by cell across all its positions: each position still meets its
                // cells in table order, and the loop across the row runs in vector lanes.
                ringRows.resize(static_cast<std::size_t>(p->n));
                for (int j = 0; j < p->n; ++j) ringRows[j] = origin + p->offsets[j];
                return FoldRowsInOrder<Order>(out, ringRows.data(), p->n, count);
            }
            const int mh = p->maskH;
            const std::size_t width = static_cast<std::size_t>(count);
            const T* top = origin + p->offsets[0];
            const std::size_t len = width + static_cast<std::size_t>(p->maskW) - 1;
            spans.resize(2 * len);
            auto rowOf = [&](int slot, const T* src) {
                FoldAlongRow<Order>(src, rows.data() + static_cast<std::size_t>(slot) * width, count, p->maskW,
                                    spans.data(), spans.data() + len);
            };
            if (lastTop != nullptr && top == lastTop + p->stride && rows.size() == width * mh) {
                // One row down: the old top row leaves the ring, the new bottom row takes its slot.
                rowOf(first, top + (mh - 1) * p->stride);
                first = (first + 1) % mh;
            } else {
                rows.resize(width * static_cast<std::size_t>(mh));
                for (int y = 0; y < mh; ++y) rowOf(y, top + y * p->stride);
                first = 0;
            }
            lastTop = top;
            ringRows.resize(static_cast<std::size_t>(mh));
            for (int y = 0; y < mh; ++y) ringRows[y] = rows.data() + static_cast<std::size_t>((first + y) % mh) * width;
            FoldRowsInOrder<Order>(out, ringRows.data(), mh, count);
        }
    };
    RowWorker Worker() const { return RowWorker{this, {}, {}, {}, nullptr, 0}; }
};

template <class Order, class T>
void ExtremeFilter(const mask_frame::FilterInfo& info, const NumImage<T>& src, NumImage<T>& dest, FixEdge edge,
                   const Mask<int>& mask) {
    auto prepare = [&](std::vector<int>& table) {
        PreparedExtremes<T, Order> p;
        p.offsets = mask_frame::SelectedOffsets(mask, table, false);
        p.n = static_cast<int>(p.offsets.size());
        p.full = p.n == mask.size;
        p.maskH = mask.height, p.maskW = mask.width;
        if (p.full && mask.height > 1) p.stride = std::int64_t{p.offsets[mask.width]} - p.offsets[0];
        return p;
    };
    mask_frame::Run(info, src, dest, edge, mask, mask_frame::NoChecks, prepare);
}
}  // namespace

template <class T>
void MaximumFilter(const NumImage<T>& src, NumImage<T>& dest, FixEdge edge, const Mask<int>& mask) {
    static constexpr mask_frame::FilterInfo kInfo{"MaximumFilter", mask_frame::LoopForm::ParallelRows,
                                                  OpCode::MaximumFilter};
    ExtremeFilter<Greater>(kInfo, src, dest, edge, mask);
}

template <class T>
void MinimumFilter(const NumImage<T>& src, NumImage<T>& dest, FixEdge edge, const Mask<int>& mask) {
    static constexpr mask_frame::FilterInfo kInfo{"MinimumFilter", mask_frame::LoopForm::ParallelRows,
                                                  OpCode::MinimumFilter};
    ExtremeFilter<Less>(kInfo, src, dest, edge, mask);
}

#define KORV_INSTANTIATE(T)                                                                       \
    template void MaximumFilter(const NumImage<T>&, NumImage<T>&, FixEdge, const Mask<int>&); \
    template void MinimumFilter(const NumImage<T>&, NumImage<T>&, FixEdge, const Mask<int>&);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
