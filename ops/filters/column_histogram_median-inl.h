// Included once per target (no include guard of its own): the value at one index of the ascending order of 8-bit pixels under a rectangular window (the
// median's is n / 2), from one histogram per source column (included by the rank and nth filters'
// translation units only). A row of windows moves its column histograms down one row (one value
// leaves, one enters per column); along the row the window's group totals gain the entering
// column's and lose the leaving one's, and the value is found in two steps: the group of 16 bins
// by the running sums of the group totals, then the bin inside it, from that group's 16 counts,
// brought up to date (16 bins to a vector) only when the selection falls in the group.

#if defined(KORV_OPS_FILTERS_COLUMN_HISTOGRAM_MEDIAN_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_OPS_FILTERS_COLUMN_HISTOGRAM_MEDIAN_INL_H_
#undef KORV_OPS_FILTERS_COLUMN_HISTOGRAM_MEDIAN_INL_H_
#else
#define KORV_OPS_FILTERS_COLUMN_HISTOGRAM_MEDIAN_INL_H_
#endif

#include <hwy/highway.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <vector>

#include "simd/lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::column_median::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// 16 counts. Aligned as the containers' allocations are: the alignment of a vector type wider
// than the baseline's registers differs between the code of its target and the library's.
typedef std::uint16_t Bins __attribute__((vector_size(32), aligned(16)));

// Counts of one column or one window: `fine[g]` holds bins 16 g .. 16 g + 15, `groups[g]` their
// total. Counts are kept modulo 2^16: a window's own counts stay below 2^16.
struct Histogram {
    Bins fine[16];
    Bins groups;
};

// Windows of at most this many cells keep their counts in 16 bits.
inline constexpr int kMaxCells = 65535;

// Whether the column histograms of a row of an image `width` pixels wide, framed for a mask
// `maskWidth` wide, stay within a few MiB.
inline bool ColumnsFit(std::int64_t width, std::int64_t maskWidth) {
    const std::int64_t columns = width + 2 * maskWidth;
    return columns * std::int64_t{sizeof(Histogram)} <= (std::int64_t{16} << 20);
}

// The running sums of the 16 lanes: lane i holds v[0] + ... + v[i].
inline Bins RunningSums(Bins v) {
    const Bins z{};
    v += __builtin_shufflevector(v, z, 16, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14);
    v += __builtin_shufflevector(v, z, 16, 16, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13);
    v += __builtin_shufflevector(v, z, 16, 16, 16, 16, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11);
    v += __builtin_shufflevector(v, z, 16, 16, 16, 16, 16, 16, 16, 16, 0, 1, 2, 3, 4, 5, 6, 7);
    return v;
}

// How many lanes of the ascending running sums are at most r: the lane where the sum first
// exceeds r.
inline int LanesUpTo(Bins sums, std::uint16_t r) {
#if HWY_TARGET != HWY_EMU128 && HWY_TARGET != HWY_SCALAR
    // v <= r where min(v, r) is v. The 16 counts in one register where it holds them.
    const hn::CappedTag<std::uint16_t, 16> d;
    using V = hn::Vec<decltype(d)>;
    const V limit = hn::Set(d, r);
    // Counted as bytes: two per lane, the processor's byte mask count.
    const hn::Repartition<std::uint8_t, decltype(d)> d8;
    auto upTo = [&](V v) {
        const auto bytes = hn::BitCast(d8, hn::VecFromMask(d, hn::Eq(hn::Min(v, limit), v)));
        return hn::CountTrue(d8, hn::MaskFromVec(bytes)) / 2;
    };
#if HWY_TARGET <= HWY_AVX2
    return static_cast<int>(upTo(V{reinterpret_cast<decltype(V().raw)>(sums)}));
#else
    std::uint16_t lanes[16];
    std::memcpy(lanes, &sums, sizeof lanes);
    std::size_t n = 0;
    for (std::size_t i = 0; i < 16; i += hn::Lanes(d)) n += upTo(hn::LoadU(d, lanes + i));
    return static_cast<int>(n);
#endif
#else
    const auto le = sums <= r;
    int n = 0;
    for (int i = 0; i < 16; ++i) n += le[i] != 0;
    return n;
#endif
}

template <class T>
struct ColumnHistograms {
    static_assert(std::is_integral_v<T> && sizeof(T) == 1);
    // Keys in the values' order: the sign bit flipped for signed bytes.
    static unsigned KeyOf(T v) {
        const unsigned k = static_cast<unsigned char>(v);
        return std::is_signed_v<T> ? k ^ 0x80u : k;
    }
    static T ValueOf(unsigned key) {
        return static_cast<T>(static_cast<unsigned char>(std::is_signed_v<T> ? key ^ 0x80u : key));
    }

    std::vector<Histogram> columns;
    const T* lastTop = nullptr;

    static void Add(Histogram& h, unsigned key, std::uint16_t change) {
        h.fine[key >> 4][key & 15] += change;
        h.groups[key >> 4] += change;
    }

    // `count` positions of an mh x mw window whose top left cell is on top[0 ..); rows are
    // `stride` pixels apart; out gets the value at index k of each window's ascending order. A
    // row one source row below the last call's moves the histograms.
    [[KORV_LINE_ALIGNED_LOOPS]] void Row(const T* top, std::int64_t stride, int mh, int mw, std::uint16_t k, T* out, std::int32_t count) {
        const std::size_t cols = static_cast<std::size_t>(count) + static_cast<std::size_t>(mw) - 1;
        if (lastTop != nullptr && top == lastTop + stride && columns.size() == cols) {
            const T* bottom = top + (mh - 1) * stride;
            for (std::size_t x = 0; x < cols; ++x) {
                Add(columns[x], KeyOf(lastTop[x]), 0xFFFF);
                Add(columns[x], KeyOf(bottom[x]), 1);
            }
        } else {
            columns.assign(cols, Histogram{});
            for (int y = 0; y < mh; ++y)
                for (std::size_t x = 0; x < cols; ++x) Add(columns[x], KeyOf(top[y * stride + static_cast<std::int64_t>(x)]), 1);
        }
        lastTop = top;
        // The window's group totals move with every position; a group's 16 counts move only when
        // the selection falls in the group, brought forward from the position they were last
        // made for (the selection stays in a few groups at most positions of a smooth or a noisy
        // image, so most groups are never touched along a row).
        const auto column = [this](std::int64_t x) -> const Histogram& { return columns[static_cast<std::size_t>(x)]; };
        Histogram window{};
        for (int x = 0; x < mw; ++x) window.groups += column(x).groups;
        std::int32_t madeFor[16];
        std::fill(std::begin(madeFor), std::end(madeFor), kNever);
        for (std::int32_t c = 0;; ++c) {
            const Bins groupSums = RunningSums(window.groups);
            const int g = LanesUpTo(groupSums, k);
            const std::uint16_t before = g == 0 ? 0 : groupSums[g - 1];
            Bins& fine = window.fine[g];
            if (madeFor[g] == kNever || 2 * (c - madeFor[g]) > mw) {
                // Never made, or so far behind that summing the window's columns afresh costs
                // less than a step (one column in, one out) for every position since.
                fine = Bins{};
                for (int x = 0; x < mw; ++x) fine += column(c + x).fine[g];
            } else {
                for (std::int32_t p = madeFor[g]; p < c; ++p) fine += column(p + mw).fine[g] - column(p).fine[g];
            }
            madeFor[g] = c;
            const auto inGroup = LanesUpTo(RunningSums(fine), static_cast<std::uint16_t>(k - before));
            out[c] = ValueOf(16 * static_cast<unsigned>(g) + static_cast<unsigned>(inGroup));
            if (c + 1 == count) break;
            window.groups += column(c + mw).groups - column(c).groups;
        }
    }

private:
    static constexpr std::int32_t kNever = -1;
};

}  // namespace QZ_Korvcore_V3::column_median::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
