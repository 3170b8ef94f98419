#include "ops/filters/nth_range_filters.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/filters/nth_range_filters.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include "core/pixel_type_lists.h"
#include "ops/filters/dispatched_rows.h"
#include "ops/filters/mask_filter_frame.h"
#include "ops/filters/selected_cells.h"

#ifndef KORV_OPS_FILTERS_NTH_RANGE_FILTERS_SETUP_
#define KORV_OPS_FILTERS_NTH_RANGE_FILTERS_SETUP_
namespace QZ_Korvcore_V3 {
namespace {

// For 8-bit pixels and a mask whose selected cells fill a rectangle: the offsets of the
// rectangle's left column, one per row, and its width. A row of positions then slides a
// histogram of the window one column at a time, and the nth value is read from the histogram,
// the same value a selection gives.
struct SlidingRectangle {
    std::vector<int> leftColumn;
    int width = 0;
};

struct NthSetup {
    std::vector<int> offsets;
    int nth = 1;  // 0 when refused inside a parallel region: no position is computed then
    int n = 0;
    bool sliding = false;
    std::int64_t stride = 0;  // pixels from one row of the rectangle to the next
    std::int32_t srcWidth = 0, maskWidth = 0;
    SlidingRectangle rect;
};

struct RangeSetup {
    std::vector<int> offsets;
};

}  // namespace
}  // namespace QZ_Korvcore_V3
#endif

#include "ops/filters/dispatched_rows-inl.h"
#include "ops/filters/column_histogram_median-inl.h"
#include "ops/filters/rank_network-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {

namespace {

// Byte windows up to this many cells keep a histogram per source column (16-bit counts).
template <class T>
inline constexpr bool kColumnHistograms = std::is_integral_v<T> && sizeof(T) == 1;

// A thread's rows of the nth filter.
template <class T>
struct NthRows : dispatched_rows::HWY_NAMESPACE::RowsOf<NthRows<T>, NthSetup, T> {
    const NthSetup* p;
    rank_network::HWY_NAMESPACE::RowFunction<T> fixed = nullptr;  // a network fixed at compile time
    rank_network::HWY_NAMESPACE::Network network;                 // a network known at run time, when size > 0
    bool columnHistograms = false;  // the window's histogram made from one per source column
    std::vector<T> work;
    std::vector<T> block;  // the run-time network's values of a block of positions
    std::conditional_t<kColumnHistograms<T>, column_median::HWY_NAMESPACE::ColumnHistograms<T>, char> columns{};

    explicit NthRows(const NthSetup& setup) : p(&setup) {
        // Up to 7 x 7 a network beats the histogram's walk from one value to the next; 3 x 3 keeps
        // its values in registers.
        if (p->nth > 0 && p->n == 9) fixed = rank_network::HWY_NAMESPACE::FixedRow<T, 9>(p->nth - 1);
        else if (p->nth > 0 && p->n > 1 && p->n <= rank_network::HWY_NAMESPACE::kMaxCells)
            network = rank_network::HWY_NAMESPACE::Build(p->n, p->nth - 1);
        // Beyond the networks, a window's histogram from column histograms costs the same at any
        // window height.
        columnHistograms = kColumnHistograms<T> && p->sliding && p->n > rank_network::HWY_NAMESPACE::kMaxCells &&
                           p->n <= column_median::HWY_NAMESPACE::kMaxCells &&
                           column_median::HWY_NAMESPACE::ColumnsFit(p->srcWidth, p->maskWidth);
    }

    static int Bin(T v) { return static_cast<int>(v) - static_cast<int>(std::numeric_limits<T>::min()); }

    // The positions of one row through a histogram of 256 bins; `below` counts the window values
    // under bin m, which moves only as far as the nth value moved.
    void SlideRow(const T* origin, T* out, std::int32_t count) const {
        int hist[256] = {};
        for (int o : p->offsets) ++hist[Bin(origin[o])];
        int m = 0, below = 0;
        for (std::int32_t c = 0;; ++c) {
            while (below + hist[m] < p->nth) below += hist[m++];
            while (below >= p->nth) below -= hist[--m];
            out[c] = static_cast<T>(m + std::numeric_limits<T>::min());
            if (c + 1 == count) return;
            for (int o : p->rect.leftColumn) {
                const int gone = Bin(origin[c + o]), come = Bin(origin[c + o + p->rect.width]);
                --hist[gone];
                ++hist[come];
                below += (come < m) - (gone < m);
            }
        }
    }

    void Row(const T* origin, T* out, std::int32_t count) {
        if (p->nth == 0) return;
        if (fixed) return fixed(p->offsets, work, origin, out, count);
        if (network.size > 0)
            return rank_network::HWY_NAMESPACE::BlockRow(network, p->offsets, p->nth - 1, block, work, origin, out, count);
        if constexpr (kColumnHistograms<T>) {
            if (columnHistograms)
                return columns.Row(origin + p->offsets[0], p->stride, static_cast<int>(p->rect.leftColumn.size()),
                                   p->rect.width, static_cast<std::uint16_t>(p->nth - 1), out, count);
        }
        if (p->sliding) return SlideRow(origin, out, count);
        const std::size_t n = p->offsets.size();
        work.resize(n);
        const auto k = work.begin() + (p->nth - 1);
        for (std::int32_t c = 0; c < count; ++c) {
            for (std::size_t j = 0; j < n; ++j) work[j] = origin[c + p->offsets[j]];
            std::nth_element(work.begin(), k, work.end());
            out[c] = *k;
        }
    }
};

// a - b in T: the integer types wrap and keep the low bits.
template <class T>
T Difference(T a, T b) {
    if constexpr (std::is_integral_v<T>)
        return static_cast<T>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
    else
        return a - b;
}

// A thread's rows of the range filter.
template <class T>
struct RangeRows : dispatched_rows::HWY_NAMESPACE::RowsOf<RangeRows<T>, RangeSetup, T> {
    explicit RangeRows(const RangeSetup& setup) : p(&setup) {}
    const RangeSetup* p;
    void Row(const T* origin, T* out, std::int32_t count) const {
        const std::size_t n = p->offsets.size();
        for (std::int32_t c = 0; c < count; ++c) {
            T low = origin[c + p->offsets[0]], high = low;
            for (std::size_t j = 1; j < n; ++j) {
                const T v = origin[c + p->offsets[j]];
                if (v < low) low = v;
                else if (v > high) high = v;
            }
            out[c] = Difference(high, low);
        }
    }
};

}  // namespace

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

namespace {
// The width of the rectangle the selected cells fill (at least 3 x 3), else 0; only for 8-bit
// pixels.
template <class T>
int SelectedRectangleWidth(const Mask<int>& mask) {
    if constexpr (sizeof(T) != 1) {
        return 0;
    } else {
        int top = mask.height, bottom = -1, left = mask.width, right = -1, n = 0;
        for (int i = 0; i < mask.height; ++i)
            for (int j = 0; j < mask.width; ++j)
                if (mask.values[static_cast<std::size_t>(i) * mask.width + j] != 0) {
                    top = std::min(top, i), bottom = std::max(bottom, i);
                    left = std::min(left, j), right = std::max(right, j);
                    ++n;
                }
        return n >= 9 && n == (bottom - top + 1) * (right - left + 1) ? right - left + 1 : 0;
    }
}

}  // namespace

template <class T>
void NthFilter(const NumImage<T>& src, NumImage<T>& dest, int nth, FixEdge edge, const Mask<int>& mask) {
    const mask_frame::FilterInfo info{"NthFilter", mask_frame::LoopForm::Serial, OpCode::NthFilter};
    auto prepare = [&](std::vector<int>& table) {
        dispatched_rows::Filter<T, NthSetup> f;
        NthSetup& p = f.setup;
        p.offsets = mask_frame::SelectedOffsets(mask, table, false);
        p.n = f.n = static_cast<int>(p.offsets.size());
        p.nth = nth;
        if (nth < 1 || nth > p.n) {
            p.nth = 0;
            RaiseOrDefer(Error("[NthFilter] 0 < nth <= nrNonZeros in mask"));
        }
        // The compacted offsets run row by row, so every width-th one starts a row of the rectangle.
        p.rect.width = SelectedRectangleWidth<T>(mask);
        p.sliding = p.rect.width > 0;
        for (std::size_t k = 0; p.sliding && k < p.offsets.size(); k += static_cast<std::size_t>(p.rect.width))
            p.rect.leftColumn.push_back(p.offsets[k]);
        p.srcWidth = src.GetWidth(), p.maskWidth = mask.width;
        if (p.rect.leftColumn.size() > 1) p.stride = std::int64_t{p.rect.leftColumn[1]} - p.rect.leftColumn[0];
        f.rows = KORV_DISPATCH(NthRows<T>::Rows);
        return f;
    };
    mask_frame::Run(info, src, dest, edge, mask, mask_frame::NoChecks, prepare);
}

template <class T>
void RangeFilter(const NumImage<T>& src, NumImage<T>& dest, FixEdge edge, const Mask<int>& mask) {
    const mask_frame::FilterInfo info{"RangeFilter", mask_frame::LoopForm::Serial, OpCode::RangeFilter};
    auto checks = [&] {
        if (mask_frame::SelectedCells(mask) > 0) return true;
        RaiseOrDefer("RangeFilter", "mask has no cell set");
        return false;
    };
    auto prepare = [&](std::vector<int>& table) {
        dispatched_rows::Filter<T, RangeSetup> f;
        f.setup.offsets = mask_frame::SelectedOffsets(mask, table, false);
        f.n = static_cast<int>(f.setup.offsets.size());
        f.rows = KORV_DISPATCH(RangeRows<T>::Rows);
        return f;
    };
    mask_frame::Run(info, src, dest, edge, mask, checks, prepare);
}

#define KORV_INSTANTIATE(T)                                                                       \
    template void NthFilter(const NumImage<T>&, NumImage<T>&, int, FixEdge, const Mask<int>&); \
    template void RangeFilter(const NumImage<T>&, NumImage<T>&, FixEdge, const Mask<int>&);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3

#endif
