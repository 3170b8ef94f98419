#include "ops/filters/rank_filters.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/filters/rank_filters.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <algorithm>
#include <bit>
#include <limits>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/pixel_type_lists.h"
#include "ops/filters/dispatched_rows.h"
#include "ops/filters/mask_filter_frame.h"
#include "ops/filters/selected_cells.h"

#ifndef KORV_OPS_FILTERS_RANK_FILTERS_SETUP_
#define KORV_OPS_FILTERS_RANK_FILTERS_SETUP_
namespace QZ_Korvcore_V3 {
namespace {
struct Median {
    template <class T>
    static T Of(std::vector<T>& work) {
        const auto k = work.begin() + static_cast<std::ptrdiff_t>(work.size() / 2);
        std::nth_element(work.begin(), k, work.end());
        return *k;
    }
};

struct Mode {
    template <class T>
    static T Of(std::vector<T>& work) {
        std::sort(work.begin(), work.end());
        T best = work[0];
        std::size_t bestLength = 0, runStart = 0;
        for (std::size_t i = 1; i <= work.size(); ++i) {
            if (i < work.size() && work[i] == work[runStart]) continue;
            if (i - runStart > bestLength) {
                bestLength = i - runStart;
                best = work[runStart];
            }
            runStart = i;
        }
        return best;
    }
};

// Where the histogram medians apply.
template <class T>
inline constexpr bool kByteMedian = std::is_integral_v<T> && sizeof(T) == 1;

struct RankSetup {
    std::vector<int> offsets;
    int n = 0;
    bool histogram = false;  // the sliding histogram median applies
    bool sortedColumns = false;  // the median of a full 3 x 3 window from its sorted columns
    int maskH = 0, maskW = 0;
    std::int64_t stride = 0;  // pixels from one source row to the next
    std::int32_t srcWidth = 0;
};
}  // namespace
}  // namespace QZ_Korvcore_V3
#endif

#include "ops/filters/dispatched_rows-inl.h"
#include "ops/filters/column_histogram_median-inl.h"
#include "ops/filters/rank_network-inl.h"
#include "ops/filters/sorted_columns_median-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {

namespace {
// The median of 8-bit pixels under a mask whose cells are all selected, from a histogram slid
// along the row: one column leaves and one enters per position, and the median moves from its
// last place. It is the value at index n / 2 of the ascending order, as the sort gives it.
template <class T>
struct HistogramMedian {
    static constexpr bool kApplies = kByteMedian<T>;
    // Keys in the values' order: the sign bit flipped for signed bytes.
    static unsigned KeyOf(T v) {
        const unsigned k = static_cast<unsigned char>(v);
        return std::is_signed_v<T> ? k ^ 0x80u : k;
    }
    static T ValueOf(unsigned key) { return static_cast<T>(static_cast<unsigned char>(std::is_signed_v<T> ? key ^ 0x80u : key)); }

    static void Row(const T* top, std::int64_t stride, int mh, int mw, T* out, std::int32_t count) {
        std::int32_t hist[256] = {};
        const std::int32_t k = mh * mw / 2;
        auto column = [&](std::int32_t x, std::int32_t change) {
            for (int y = 0; y < mh; ++y) hist[KeyOf(top[y * stride + x])] += change;
        };
        for (int x = 0; x < mw; ++x) column(x, 1);
        unsigned m = 0;  // the median's key
        std::int32_t below = 0;  // how many values have a key below m
        for (std::int32_t c = 0;; ++c) {
            while (below > k) below -= hist[--m];
            while (below + hist[m] <= k) below += hist[m++];
            out[c] = ValueOf(m);
            if (c + 1 == count) break;
            for (int y = 0; y < mh; ++y) {
                const unsigned leaving = KeyOf(top[y * stride + c]), entering = KeyOf(top[y * stride + c + mw]);
                --hist[leaving];
                ++hist[entering];
                below += (entering < m) - (leaving < m);
            }
        }
    }
};

// A thread's rows of the median or mode filter.
template <class T, class Choice>
struct RankRows : dispatched_rows::HWY_NAMESPACE::RowsOf<RankRows<T, Choice>, RankSetup, T> {
    const RankSetup* p;
    rank_network::HWY_NAMESPACE::RowFunction<T> fixed = nullptr;  // the median's network fixed at compile time
    rank_network::HWY_NAMESPACE::Network network;  // the median's network known at run time, when size > 0
    bool columnHistograms = false;  // the sliding histogram median with a histogram kept per source column
    std::vector<T> work;  // one per thread, reused at every position
    std::vector<T> block;  // the network's values of a block of positions
    std::conditional_t<HistogramMedian<T>::kApplies, column_median::HWY_NAMESPACE::ColumnHistograms<T>, char> columns{};

    explicit RankRows(const RankSetup& setup) : p(&setup) {
        if constexpr (std::is_same_v<Choice, Median>) {
            // The common 3 x 3 and 5 x 5 windows keep their values in registers.
            if (!p->histogram && p->n == 9) fixed = &rank_network::HWY_NAMESPACE::FixedNetwork<T, 9, 4>::Row;
            else if (!p->histogram && p->n == 25) fixed = &rank_network::HWY_NAMESPACE::FixedNetwork<T, 25, 12>::Row;
            else if (!p->histogram && p->n > 1 && p->n <= rank_network::HWY_NAMESPACE::kMaxCells)
                network = rank_network::HWY_NAMESPACE::Build(p->n, p->n / 2);
        }
        columnHistograms = p->histogram && p->n <= column_median::HWY_NAMESPACE::kMaxCells &&
                           column_median::HWY_NAMESPACE::ColumnsFit(p->srcWidth, p->maskW);
    }

    void Row(const T* origin, T* out, std::int32_t count) {
        if (p->sortedColumns && sorted_columns::HWY_NAMESPACE::Median3x3<T>::Row(origin + p->offsets[0], p->stride, out, count)) return;
        if constexpr (HistogramMedian<T>::kApplies) {
            if (columnHistograms)
                return columns.Row(origin + p->offsets[0], p->stride, p->maskH, p->maskW,
                                   static_cast<std::uint16_t>(p->n / 2), out, count);
            if (p->histogram)
                return HistogramMedian<T>::Row(origin + p->offsets[0], p->stride, p->maskH, p->maskW, out, count);
        }
        const int rank = static_cast<int>(p->offsets.size() / 2);
        if (fixed) return fixed(p->offsets, work, origin, out, count);
        if (network.size > 0)
            return rank_network::HWY_NAMESPACE::BlockRow(network, p->offsets, rank, block, work, origin, out, count);
        const std::size_t n = p->offsets.size();
        work.resize(n);
        for (std::int32_t c = 0; c < count; ++c) {
            for (std::size_t j = 0; j < n; ++j) work[j] = origin[c + p->offsets[j]];
            out[c] = Choice::Of(work);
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
template <class Choice, class T>
void RankFilter(const char* name, const NumImage<T>& src, NumImage<T>& dest, FixEdge edge, const Mask<int>& mask) {
    const mask_frame::FilterInfo info{name, mask_frame::LoopForm::Serial, OpCode::MedianFilter};
    auto checks = [&] {
        if (mask_frame::SelectedCells(mask) > 0) return true;
        RaiseOrDefer(name, "mask has no cell set");
        return false;
    };
    auto prepare = [&](std::vector<int>& table) {
        dispatched_rows::Filter<T, RankSetup> f;
        RankSetup& p = f.setup;
        p.offsets = mask_frame::SelectedOffsets(mask, table, false);
        p.n = f.n = static_cast<int>(p.offsets.size());
        constexpr bool median = std::is_same_v<Choice, Median>;
        // Up to 7 x 7 the network beats the histogram's walk from one median to the next.
        p.histogram = median && kByteMedian<T> && p.n == mask.size && p.n > 49;
        p.sortedColumns = median && p.n == 9 && mask.height == 3 && mask.width == 3;
        p.maskH = mask.height, p.maskW = mask.width;
        p.srcWidth = src.GetWidth();
        if ((p.histogram || p.sortedColumns) && mask.height > 1)
            p.stride = std::int64_t{p.offsets[mask.width]} - p.offsets[0];
        f.rows = KORV_DISPATCH(RankRows<T, Choice>::Rows);
        return f;
    };
    mask_frame::Run(info, src, dest, edge, mask, checks, prepare);
}
}  // namespace

template <class T>
void MedianFilter(const NumImage<T>& src, NumImage<T>& dest, FixEdge edge, const Mask<int>& mask) {
    RankFilter<Median>("MedianFilter", src, dest, edge, mask);
}

template <class T>
void ModeFilter(const NumImage<T>& src, NumImage<T>& dest, FixEdge edge, const Mask<int>& mask) {
    RankFilter<Mode>("ModeFilter", src, dest, edge, mask);
}

#define KORV_INSTANTIATE(T)                                                                      \
    template void MedianFilter(const NumImage<T>&, NumImage<T>&, FixEdge, const Mask<int>&); \
    template void ModeFilter(const NumImage<T>&, NumImage<T>&, FixEdge, const Mask<int>&);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3

#endif
