/*
 * Keeps the pixels that are local extrema over a mask and sets the others to a background value.
 * The two public filters differ only in a compile-time flag that picks the comparison. The shared
 * frame checks the arguments, treats the borders and asks for a prepared filter, then hands its
 * worker one row of origins at a time.
 */
#include "ops/filters/local_extremum_filters.h"

#include <cstdint>
#include <vector>

#include "core/pixel_type_lists.h"
#include "ops/filters/mask_filter_frame.h"
#include "ops/filters/selected_cells.h"

namespace QZ_Korvcore_V3 {

namespace {
template <class T, bool kMax>
struct PreparedLocalExtremum {
    // Distances from the origin pixel, valid only for the row width the table was built with.
    std::vector<int> offsets;
    int n = 0;
    T background;

    struct RowWorker {
        // The prepared filter must outlive its workers, which read the offsets through this
        // pointer.
        const PreparedLocalExtremum* p;
        void Row(const T* origin, T* out, std::int32_t count) const {
            const T background = p->background;
            for (std::int32_t c = 0; c < count; ++c) {
                const T* at = origin + c;
                const T v = *at;
                T result = v;
                if (v == background) {
                    result = background;
                } else {
                    for (int j = 0; j < p->n; ++j) {
                        const T q = at[p->offsets[j]];
                        // The strict test lets plateaus survive: for the maximum, a 7 beside 7 and
                        // 5 stays 7, but beside 9 it becomes background. One such neighbour
                        // settles the result.
                        if (kMax ? q > v : q < v) {
                            result = background;
                            break;
                        }
                    }
                }
                out[c] = result;
            }
        }
    };
    RowWorker Worker() const { return RowWorker{this}; }
};

template <bool kMax, class T>
void LocalExtremumFilter(const char* name, const NumImage<T>& src, NumImage<T>& dest, T background, FixEdge edge,
                         const Mask<int>& mask) {
    // The frame consults the op code only for ParallelRows, so with Serial the same code serves
    // the minimum too.
    const mask_frame::FilterInfo info{name, mask_frame::LoopForm::Serial, OpCode::LocalMaxFilter};
    auto prepare = [&](std::vector<int>& table) {
        PreparedLocalExtremum<T, kMax> p{mask_frame::SelectedOffsets(mask, table, true), 0, background};
        // The count is taken after compaction; at 0 the neighbour loop does not run and pixels
        // keep their values.
        p.n = static_cast<int>(p.offsets.size());
        return p;
    };
    mask_frame::Run(info, src, dest, edge, mask, mask_frame::NoChecks, prepare);
}
}  // namespace

template <class T>
void LocalMaxFilter(const NumImage<T>& src, NumImage<T>& dest, T background, FixEdge edge, const Mask<int>& mask) {
    LocalExtremumFilter<true>("LocalMaxFilter", src, dest, background, edge, mask);
}

template <class T>
void LocalMinFilter(const NumImage<T>& src, NumImage<T>& dest, T background, FixEdge edge, const Mask<int>& mask) {
    LocalExtremumFilter<false>("LocalMinFilter", src, dest, background, edge, mask);
}

#define KORV_INSTANTIATE(T)                                                                            \
    template void LocalMaxFilter(const NumImage<T>&, NumImage<T>&, T, FixEdge, const Mask<int>&); \
    template void LocalMinFilter(const NumImage<T>&, NumImage<T>&, T, FixEdge, const Mask<int>&);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
