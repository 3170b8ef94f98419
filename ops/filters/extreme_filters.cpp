#include "ops/filters/extreme_filters.h"

#include <complex>
#include <cstdint>
#include <limits>
#include <vector>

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

template <class T, class Order>
struct Prepared {
    std::vector<int> offsets;
    int n = 0;

    // A row cell by cell across all its positions: each position still meets its cells in table
    // order, and the inner loop runs in vector lanes.
    struct RowWorker {
        const Prepared* p;
        void Row(const T* origin, T* __restrict out, std::int32_t count) const {
            const T start = Order::template Start<T>();
            for (std::int32_t c = 0; c < count; ++c) out[c] = start;
            for (int j = 0; j < p->n; ++j) {
                const T* __restrict at = origin + p->offsets[j];
                for (std::int32_t c = 0; c < count; ++c) out[c] = Order::Wins(at[c], out[c]) ? at[c] : out[c];
            }
        }
    };
    RowWorker Worker() const { return RowWorker{this}; }
};

template <class Order, class T>
void ExtremeFilter(const mask_frame::FilterInfo& info, const NumImage<T>& src, NumImage<T>& dest, FixEdge edge,
                   const Mask<int>& mask) {
    auto prepare = [&](std::vector<int>& table) {
        Prepared<T, Order> p;
        p.offsets = mask_frame::SelectedOffsets(mask, table, false);
        p.n = static_cast<int>(p.offsets.size());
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
KORV_INSTANTIATE(char)
KORV_INSTANTIATE(unsigned char)
KORV_INSTANTIATE(short)
KORV_INSTANTIATE(int)
KORV_INSTANTIATE(float)
KORV_INSTANTIATE(double)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
