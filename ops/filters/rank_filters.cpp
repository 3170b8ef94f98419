#include "ops/filters/rank_filters.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "ops/filters/mask_filter_frame.h"
#include "ops/filters/selected_cells.h"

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

template <class T, class Choice>
struct Prepared {
    std::vector<int> offsets;

    struct RowWorker {
        const Prepared* p;
        std::vector<T> work;  // one per thread, reused at every position
        void Row(const T* origin, T* out, std::int32_t count) {
            const std::size_t n = p->offsets.size();
            work.resize(n);
            for (std::int32_t c = 0; c < count; ++c) {
                for (std::size_t j = 0; j < n; ++j) work[j] = origin[c + p->offsets[j]];
                out[c] = Choice::Of(work);
            }
        }
    };
    RowWorker Worker() const { return RowWorker{this, {}}; }
    int n = 0;
};

template <class Choice, class T>
void RankFilter(const char* name, const NumImage<T>& src, NumImage<T>& dest, FixEdge edge, const Mask<int>& mask) {
    const mask_frame::FilterInfo info{name, mask_frame::LoopForm::Serial, OpCode::MedianFilter};
    auto checks = [&] {
        if (mask_frame::SelectedCells(mask) > 0) return true;
        RaiseOrDefer(name, "mask has no cell set");
        return false;
    };
    auto prepare = [&](std::vector<int>& table) {
        Prepared<T, Choice> p{mask_frame::SelectedOffsets(mask, table, false)};
        p.n = static_cast<int>(p.offsets.size());
        return p;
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
KORV_INSTANTIATE(char)
KORV_INSTANTIATE(unsigned char)
KORV_INSTANTIATE(short)
KORV_INSTANTIATE(int)
KORV_INSTANTIATE(float)
KORV_INSTANTIATE(double)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
