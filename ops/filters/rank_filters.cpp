#include "ops/filters/rank_filters.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/pixel_type_lists.h"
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

// The median of 8-bit pixels under a mask whose cells are all selected, from a histogram slid
// along the row: one column leaves and one enters per position, and the median moves from its
// last place. It is the value at index n / 2 of the ascending order, as the sort gives it.
template <class T>
struct HistogramMedian {
    static constexpr bool kApplies = std::is_integral_v<T> && sizeof(T) == 1;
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

// The median under a small mask by a sorting network run across a block of positions: the
// comparators of Batcher's odd-even merge sort that the value at index n / 2 depends on. Where
// values equal in value are equal in bits (integers; reals without NaN and -0) any correct
// order gives the sort's value.
// A comparator puts the lower of values a and b at a and the higher at b; where only one of the
// two goes on to the median, only that one is computed.
struct Comparator {
    int a, b;
    bool low, high;  // whether the lower (higher) value is needed
};
using Comparators = std::vector<Comparator>;

Comparators MedianNetwork(int n) {
    int size = 1;
    while (size < n) size *= 2;
    std::vector<std::pair<int, int>> all;
    // Sorts `size` values; the missing ones count as larger than any, so no comparator that
    // reaches beyond n would move anything.
    for (int p = 1; p < size; p *= 2)
        for (int k = p; k >= 1; k /= 2)
            for (int j = k % p; j + k < size; j += 2 * k)
                for (int i = 0; i < std::min(k, size - j - k); ++i)
                    if ((i + j) / (2 * p) == (i + j + k) / (2 * p) && i + j + k < n) all.emplace_back(i + j, i + j + k);
    // Backwards from the median's place: which values are still needed after each comparator.
    std::vector<char> needed(static_cast<std::size_t>(n), 0);
    needed[static_cast<std::size_t>(n / 2)] = 1;
    Comparators kept;
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        const auto [a, b] = *it;
        const bool low = needed[static_cast<std::size_t>(a)], high = needed[static_cast<std::size_t>(b)];
        if (!low && !high) continue;
        needed[static_cast<std::size_t>(a)] = needed[static_cast<std::size_t>(b)] = 1;
        kept.push_back({a, b, low, high});
    }
    std::reverse(kept.begin(), kept.end());
    return kept;
}

// Positions per block: a kilobyte of each cell's values, so that narrow types run long loops.
template <class T>
inline constexpr int kNetworkBlock = static_cast<int>(1024 / sizeof(T));
inline constexpr int kNetworkCells = 49;  // larger masks sort faster than their network runs

// True when equal values in `values` are equal in bits, so that any correct order gives the
// sort's value: no NaN (the sort places it as its own algorithm happens to) and no -0.
template <class T>
bool OrderedWithoutTies(const T* values, std::size_t count) {
    if constexpr (std::is_integral_v<T>) return true;
    else {
        // On the bits, so that the test runs in vector lanes: NaN has an all-ones exponent and a
        // non-zero fraction, -0 only the sign bit.
        using U = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
        constexpr U sign = U{1} << (8 * sizeof(T) - 1);
        const U infinity = std::bit_cast<U>(std::numeric_limits<T>::infinity());
        U bad = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const U bits = std::bit_cast<U>(values[i]);
            bad |= static_cast<U>((bits & ~sign) > infinity) | static_cast<U>(bits == sign);
        }
        return bad == 0;
    }
}

template <class T>
void NetworkMedianRow(const Comparators& network, const std::vector<int>& offsets, std::vector<T>& block,
                      std::vector<T>& single, const T* origin, T* out, std::int32_t count) {
    const std::size_t n = offsets.size();
    block.resize(n * kNetworkBlock<T>);
    for (std::int32_t c0 = 0; c0 < count; c0 += kNetworkBlock<T>) {
        const std::int32_t positions = std::min(kNetworkBlock<T>, count - c0);
        bool clean = true;
        for (std::size_t k = 0; k < n; ++k) {
            T* row = block.data() + k * kNetworkBlock<T>;
            std::copy_n(origin + c0 + offsets[k], positions, row);
            clean = clean && OrderedWithoutTies(row, static_cast<std::size_t>(positions));
        }
        if (!clean) {
            // NaN or -0 in the block: the sort decides, position by position.
            single.resize(n);
            for (std::int32_t c = c0; c < c0 + positions; ++c) {
                for (std::size_t k = 0; k < n; ++k) single[k] = origin[c + offsets[k]];
                out[c] = Median::Of(single);
            }
            continue;
        }
        // Whole vectors past the last position: their lanes hold earlier values and are not stored.
        const int lanes = std::min(kNetworkBlock<T>, (positions + 63) / 64 * 64);
        for (const Comparator& k : network) {
            T* __restrict x = block.data() + static_cast<std::size_t>(k.a) * kNetworkBlock<T>;
            T* __restrict y = block.data() + static_cast<std::size_t>(k.b) * kNetworkBlock<T>;
            if (k.low && k.high) {
                for (int c = 0; c < lanes; ++c) {
                    const T low = y[c] < x[c] ? y[c] : x[c], high = y[c] < x[c] ? x[c] : y[c];
                    x[c] = low;
                    y[c] = high;
                }
            } else if (k.low) {
                for (int c = 0; c < lanes; ++c) x[c] = y[c] < x[c] ? y[c] : x[c];
            } else {
                for (int c = 0; c < lanes; ++c) y[c] = y[c] < x[c] ? x[c] : y[c];
            }
        }
        std::copy_n(block.data() + (n / 2) * kNetworkBlock<T>, positions, out + c0);
    }
}

template <class T, class Choice>
struct Prepared {
    std::vector<int> offsets;
    bool histogram = false;  // the sliding histogram median applies
    Comparators network;     // the median network, when it applies
    int maskH = 0, maskW = 0;
    std::int64_t stride = 0;  // pixels from one source row to the next

    struct RowWorker {
        const Prepared* p;
        std::vector<T> work;  // one per thread, reused at every position
        std::vector<T> block;  // the network's values of a block of positions
        void Row(const T* origin, T* out, std::int32_t count) {
            if constexpr (HistogramMedian<T>::kApplies) {
                if (p->histogram)
                    return HistogramMedian<T>::Row(origin + p->offsets[0], p->stride, p->maskH, p->maskW, out, count);
            }
            if (!p->network.empty()) return NetworkMedianRow(p->network, p->offsets, block, work, origin, out, count);
            const std::size_t n = p->offsets.size();
            work.resize(n);
            for (std::int32_t c = 0; c < count; ++c) {
                for (std::size_t j = 0; j < n; ++j) work[j] = origin[c + p->offsets[j]];
                out[c] = Choice::Of(work);
            }
        }
    };
    RowWorker Worker() const { return RowWorker{this, {}, {}}; }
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
        Prepared<T, Choice> p;
        p.offsets = mask_frame::SelectedOffsets(mask, table, false);
        p.n = static_cast<int>(p.offsets.size());
        constexpr bool median = std::is_same_v<Choice, Median>;
        // Up to 5 x 5 the network beats the histogram's walk from one median to the next.
        p.histogram = median && HistogramMedian<T>::kApplies && p.n == mask.size && p.n > 25;
        if (median && !p.histogram && p.n > 1 && p.n <= kNetworkCells)
            p.network = MedianNetwork(p.n);
        p.maskH = mask.height, p.maskW = mask.width;
        if (p.histogram && mask.height > 1) p.stride = std::int64_t{p.offsets[mask.width]} - p.offsets[0];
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
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
