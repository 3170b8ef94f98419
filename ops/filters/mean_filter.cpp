#include "ops/filters/mean_filter.h"

#include <cstdint>
#include <vector>

#include "core/base/numeric_cast.h"
#include "ops/filters/mask_filter_frame.h"
#include "ops/filters/selected_cells.h"

namespace QZ_Korvcore_V3 {

namespace {
template <class T>
struct Prepared {
    std::vector<int> offsets;
    int n = 0;

    // Cell by cell across the row's positions: each position's sum still adds its cells in
    // table order.
    struct RowWorker {
        const Prepared* p;
        std::vector<double> acc;
        void Row(const T* origin, T* out, std::int32_t count) {
            acc.assign(static_cast<std::size_t>(count), 0.0);
            double* __restrict s = acc.data();
            for (int j = 0; j < p->n; ++j) {
                const T* __restrict at = origin + p->offsets[j];
                for (std::int32_t c = 0; c < count; ++c) s[c] += static_cast<double>(at[c]);
            }
            const double n = p->n;
            for (std::int32_t c = 0; c < count; ++c) out[c] = NumericCast<T>(s[c] / n);
        }
    };
    RowWorker Worker() const { return RowWorker{this, {}}; }
};
}  // namespace

template <class T>
void MeanFilter(const NumImage<T>& src, NumImage<T>& dest, FixEdge edge, const Mask<int>& mask) {
    static constexpr mask_frame::FilterInfo kInfo{"MeanFilter", mask_frame::LoopForm::Serial, OpCode::MeanFilter};
    auto prepare = [&](std::vector<int>& table) {
        Prepared<T> p{mask_frame::SelectedOffsets(mask, table, false)};
        p.n = static_cast<int>(p.offsets.size());
        return p;
    };
    mask_frame::Run(kInfo, src, dest, edge, mask, mask_frame::NoChecks, prepare);
}

#define KORV_INSTANTIATE(T) \
    template void MeanFilter(const NumImage<T>&, NumImage<T>&, FixEdge, const Mask<int>&);
KORV_INSTANTIATE(char)
KORV_INSTANTIATE(unsigned char)
KORV_INSTANTIATE(short)
KORV_INSTANTIATE(int)
KORV_INSTANTIATE(float)
KORV_INSTANTIATE(double)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
