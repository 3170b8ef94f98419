#include "ops/filters/mean_filter.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/base/cast_kernel.h"
#include "core/pixel_type_lists.h"
#include "ops/filters/mask_filter_frame.h"
#include "ops/filters/selected_cells.h"

namespace QZ_Korvcore_V3 {

namespace {
// Running sums apply to integer types: in 32 bits while n pixels cannot leave its range, in 64
// while their sum is exact in double however it is ordered, so that they give the specified
// double sum bit for bit; otherwise not at all.
enum class Sums { None, Narrow, Wide };

template <class T>
Sums RunningSumsFor(int n) {
    if constexpr (!std::is_integral_v<T>) return Sums::None;
    else {
        const double largest = std::max(-static_cast<double>(std::numeric_limits<T>::lowest()),
                                        static_cast<double>(std::numeric_limits<T>::max()));
        // Narrow sums also hold a column's change, entering minus leaving, and n times 2^31.
        if (2.0 * static_cast<double>(n) * largest < 2147483648.0) return Sums::Narrow;
        if (static_cast<double>(n) * largest < 9007199254740992.0) return Sums::Wide;  // 2^53
        return Sums::None;
    }
}

template <class T>
struct Prepared {
    std::vector<int> offsets;
    int n = 0;
    // A mask whose cells are all selected, on an integer type: running sums.
    Sums running = Sums::None;
    int maskH = 0, maskW = 0;
    std::int64_t stride = 0;  // pixels from one source row to the next

    struct RowWorker {
        const Prepared* p;
        std::vector<double> acc;
        // Running sums: down the window's columns, and along the row with two work rows.
        std::vector<std::int32_t> columns32, work32;
        std::vector<std::int64_t> columns64, work64;
        const T* lastTop = nullptr;

        void Row(const T* origin, T* out, std::int32_t count) {
            if constexpr (std::is_integral_v<T>) {
                if (p->running == Sums::Narrow) return Running(origin, out, count, columns32, work32);
                if (p->running == Sums::Wide) return Running(origin, out, count, columns64, work64);
            }
            // Cell by cell across the row's positions: each position's sum still adds its cells
            // in table order.
            acc.assign(static_cast<std::size_t>(count), 0.0);
            double* __restrict s = acc.data();
            for (int j = 0; j < p->n; ++j) {
                const T* __restrict at = origin + p->offsets[j];
                for (std::int32_t c = 0; c < count; ++c) s[c] += static_cast<double>(at[c]);
            }
            const double n = p->n;
            for (std::int32_t c = 0; c < count; ++c) out[c] = CastLane<T>(s[c] / n);
        }

        // Sums of maskH pixels down each source column of the window, one row down adding the
        // entering row and taking off the leaving one; then maskW of them along the row, joined
        // in spans of 1, 2, 4 ... cells. Integer sums are exact in any order; S is the narrowest
        // type that holds them.
        template <class S>
        void Running(const T* origin, T* out, std::int32_t count, std::vector<S>& columns, std::vector<S>& work) {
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
            // so every span read lies inside the columns computed.
            work.resize(3 * static_cast<std::size_t>(len));
            S* __restrict sums = work.data();
            const S* span = columns.data();
            S* next = work.data() + len;
            S* spare = next + len;
            int width = 1, done = 0;  // span holds sums of `width` columns; `done` columns are in sums
            for (int bit = 0; (mw >> bit) != 0; ++bit) {
                if ((mw >> bit) & 1) {
                    const S* __restrict from = span + (mw - done - width);
                    if (done == 0) std::copy_n(from, count, sums);
                    else
                        for (std::int32_t c = 0; c < count; ++c) sums[c] += from[c];
                    done += width;
                }
                if ((mw >> (bit + 1)) == 0) break;
                S* __restrict joined = next;
                for (std::int32_t c = 0; c + 2 * width <= len; ++c) joined[c] = span[c] + span[c + width];
                span = joined;
                std::swap(next, spare);
                width *= 2;
            }

            // The mean of T values lies within T's range, so the plain cast of the double
            // quotient is the truncating integer quotient (an exact sum below 2^53 puts a
            // quotient that is no integer too far from one for the rounding to reach it). It
            // comes from the reciprocal, off by at most one, and the remainder puts it right.
            const S n = static_cast<S>(p->n);
            const double reciprocal = 1.0 / static_cast<double>(n);
            for (std::int32_t c = 0; c < count; ++c) {
                const S sum = sums[c];
                const S q = static_cast<S>(static_cast<double>(sum) * reciprocal);
                const S r = sum - q * n;
                const S fix = sum >= 0 ? static_cast<S>(S{r >= n} - S{r < 0}) : static_cast<S>(S{r > 0} - S{r <= -n});
                out[c] = static_cast<T>(q + fix);
            }
        }
    };
    RowWorker Worker() const { return RowWorker{this, {}, {}, {}, {}, {}, nullptr}; }
};
}  // namespace

template <class T>
void MeanFilter(const NumImage<T>& src, NumImage<T>& dest, FixEdge edge, const Mask<int>& mask) {
    static constexpr mask_frame::FilterInfo kInfo{"MeanFilter", mask_frame::LoopForm::Serial, OpCode::MeanFilter};
    auto prepare = [&](std::vector<int>& table) {
        Prepared<T> p{mask_frame::SelectedOffsets(mask, table, false)};
        p.n = static_cast<int>(p.offsets.size());
        p.running = p.n == mask.size ? RunningSumsFor<T>(p.n) : Sums::None;
        p.maskH = mask.height, p.maskW = mask.width;
        if (p.running != Sums::None && mask.height > 1) p.stride = std::int64_t{p.offsets[mask.width]} - p.offsets[0];
        return p;
    };
    mask_frame::Run(kInfo, src, dest, edge, mask, mask_frame::NoChecks, prepare);
}

#define KORV_INSTANTIATE(T) \
    template void MeanFilter(const NumImage<T>&, NumImage<T>&, FixEdge, const Mask<int>&);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
