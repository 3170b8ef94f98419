#include "ops/filters/nth_range_filters.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "core/pixel_type_lists.h"
#include "ops/filters/mask_filter_frame.h"
#include "ops/filters/selected_cells.h"

namespace QZ_Korvcore_V3 {

namespace {

template <class T>
struct NthPrepared {
    std::vector<int> offsets;
    int nth = 1;  // 0 when refused inside a parallel region: no position is computed then
    int n = 0;

    struct RowWorker {
        const NthPrepared* p;
        std::vector<T> work;
        void Row(const T* origin, T* out, std::int32_t count) {
            if (p->nth == 0) return;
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
    RowWorker Worker() const { return RowWorker{this, {}}; }
};

// a - b in T: the integer types wrap and keep the low bits.
template <class T>
T Difference(T a, T b) {
    if constexpr (std::is_integral_v<T>)
        return static_cast<T>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
    else
        return a - b;
}

template <class T>
struct RangePrepared {
    std::vector<int> offsets;
    int n = 0;

    struct RowWorker {
        const RangePrepared* p;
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
    RowWorker Worker() const { return RowWorker{this}; }
};

}  // namespace

template <class T>
void NthFilter(const NumImage<T>& src, NumImage<T>& dest, int nth, FixEdge edge, const Mask<int>& mask) {
    const mask_frame::FilterInfo info{"NthFilter", mask_frame::LoopForm::Serial, OpCode::NthFilter};
    auto prepare = [&](std::vector<int>& table) {
        NthPrepared<T> p{mask_frame::SelectedOffsets(mask, table, false)};
        p.n = static_cast<int>(p.offsets.size());
        p.nth = nth;
        if (nth < 1 || nth > p.n) {
            p.nth = 0;
            RaiseOrDefer(Error("[NthFilter] 0 < nth <= nrNonZeros in mask"));
        }
        return p;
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
        RangePrepared<T> p{mask_frame::SelectedOffsets(mask, table, false)};
        p.n = static_cast<int>(p.offsets.size());
        return p;
    };
    mask_frame::Run(info, src, dest, edge, mask, checks, prepare);
}

#define KORV_INSTANTIATE(T)                                                                       \
    template void NthFilter(const NumImage<T>&, NumImage<T>&, int, FixEdge, const Mask<int>&); \
    template void RangeFilter(const NumImage<T>&, NumImage<T>&, FixEdge, const Mask<int>&);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
