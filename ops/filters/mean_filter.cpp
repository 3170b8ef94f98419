#include "ops/filters/mean_filter.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include "core/base/cast_kernel.h"
#include "ops/filters/mask_filter_frame.h"
#include "ops/filters/selected_cells.h"

namespace QZ_Korvcore_V3 {

namespace {
// True when an integer sum of n pixels of type T is exact in double however it is ordered, so
// running sums in 64-bit integers give the specified double sum bit for bit.
template <class T>
bool SumsExactInDouble(int n) {
    if constexpr (!std::is_integral_v<T>) return false;
    else {
        const double largest = std::max(-static_cast<double>(std::numeric_limits<T>::lowest()),
                                        static_cast<double>(std::numeric_limits<T>::max()));
        return static_cast<double>(n) * largest < 9007199254740992.0;  // 2^53
    }
}

template <class T>
struct Prepared {
    std::vector<int> offsets;
    int n = 0;
    // A mask whose cells are all selected, on an integer type: running sums.
    bool running = false;
    int maskH = 0, maskW = 0;
    std::int64_t stride = 0;  // pixels from one source row to the next

    struct RowWorker {
        const Prepared* p;
        std::vector<double> acc;
        std::vector<std::int64_t> rows;     // ring of the window's row sums, maskH rows of `count`
        std::vector<std::int64_t> columns;  // per position, the sum of the ring's rows
        const T* lastTop = nullptr;
        int first = 0;  // ring slot of the window's top row

        void Row(const T* origin, T* out, std::int32_t count) {
            if constexpr (std::is_integral_v<T>) {
                if (p->running) return Running(origin, out, count);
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

        // Sums of maskW pixels along each source row, kept for the maskH rows of the window and
        // added down; one row down replaces the top row's sums by the new bottom row's.
        void Running(const T* origin, T* out, std::int32_t count) {
            const int mh = p->maskH, mw = p->maskW;
            const std::size_t width = static_cast<std::size_t>(count);
            const T* top = origin + p->offsets[0];
            auto rowSums = [&](std::int64_t* __restrict r, const T* src) {
                std::int64_t sum = 0;
                for (int x = 0; x < mw; ++x) sum += src[x];
                r[0] = sum;
                for (std::int32_t c = 1; c < count; ++c) {
                    sum += std::int64_t{src[c + mw - 1]} - src[c - 1];
                    r[c] = sum;
                }
            };
            std::int64_t* __restrict col;
            if (lastTop != nullptr && top == lastTop + p->stride && columns.size() == width) {
                std::int64_t* __restrict r = rows.data() + static_cast<std::size_t>(first) * width;
                col = columns.data();
                for (std::int32_t c = 0; c < count; ++c) col[c] -= r[c];
                rowSums(r, top + (mh - 1) * p->stride);
                for (std::int32_t c = 0; c < count; ++c) col[c] += r[c];
                first = (first + 1) % mh;
            } else {
                rows.resize(width * static_cast<std::size_t>(mh));
                columns.assign(width, 0);
                col = columns.data();
                for (int y = 0; y < mh; ++y) {
                    std::int64_t* __restrict r = rows.data() + static_cast<std::size_t>(y) * width;
                    rowSums(r, top + y * p->stride);
                    for (std::int32_t c = 0; c < count; ++c) col[c] += r[c];
                }
                first = 0;
            }
            lastTop = top;
            const double n = p->n;
            for (std::int32_t c = 0; c < count; ++c) out[c] = CastLane<T>(static_cast<double>(col[c]) / n);
        }
    };
    RowWorker Worker() const { return RowWorker{this, {}, {}, {}}; }
};
}  // namespace

template <class T>
void MeanFilter(const NumImage<T>& src, NumImage<T>& dest, FixEdge edge, const Mask<int>& mask) {
    static constexpr mask_frame::FilterInfo kInfo{"MeanFilter", mask_frame::LoopForm::Serial, OpCode::MeanFilter};
    auto prepare = [&](std::vector<int>& table) {
        Prepared<T> p{mask_frame::SelectedOffsets(mask, table, false)};
        p.n = static_cast<int>(p.offsets.size());
        p.running = p.n == mask.size && p.n > 0 && SumsExactInDouble<T>(p.n);
        p.maskH = mask.height, p.maskW = mask.width;
        if (p.running && mask.height > 1) p.stride = std::int64_t{p.offsets[mask.width]} - p.offsets[0];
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
