// Included once per target (no include guard of its own): the median of a full 3 x 3 window
// from its sorted columns: each source column of the three rows is sorted once into its lowest,
// middle and highest value, and a window's median is the middle of the highest lowest, the
// middle middle and the lowest highest of its three columns. That is 18 comparisons a position
// where a network over the nine values takes more, and three loads where it takes nine. Where
// equal values are equal in bits (no NaN, no -0) it is the value the sort puts at index 4.

#if defined(KORV_OPS_FILTERS_SORTED_COLUMNS_MEDIAN_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_OPS_FILTERS_SORTED_COLUMNS_MEDIAN_INL_H_
#undef KORV_OPS_FILTERS_SORTED_COLUMNS_MEDIAN_INL_H_
#else
#define KORV_OPS_FILTERS_SORTED_COLUMNS_MEDIAN_INL_H_
#endif

#include <hwy/highway.h>

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "simd/lanes-inl.h"
#include "ops/filters/rank_network-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::sorted_columns::HWY_NAMESPACE {
using simd::HWY_NAMESPACE::NativeVector;
namespace rank_network = ::QZ_Korvcore_V3::rank_network::HWY_NAMESPACE;

template <class U>
[[gnu::always_inline]] inline U Lower(U x, U y) {
    return y < x ? y : x;
}
template <class U>
[[gnu::always_inline]] inline U Higher(U x, U y) {
    return y < x ? x : y;
}
template <class U>
[[gnu::always_inline]] inline U Middle(U a, U b, U c) {
    return Higher(Lower(a, b), Lower(Higher(a, b), c));
}

// The bits the NaN and -0 marks of real lanes are kept in.
template <class T, bool = std::is_floating_point_v<T>>
struct MarkBits {
    using Type = std::uint64_t;
};
template <class T>
struct MarkBits<T, true> {
    using Type = typename rank_network::RealBits<T>::U;
};

template <class T>
struct Median3x3 {
    using V = typename rank_network::Lanes<T>::Vector;
    static constexpr int kLanes = rank_network::Lanes<T>::kCount;

    struct Sorted {
        V low, mid, high;
    };
    // Lanes that held NaN or -0 are marked in a vector of the real type's bits.
    using Bits = typename MarkBits<T>::Type;
    using Marks = typename NativeVector<Bits, sizeof(V)>::type;
    [[gnu::always_inline]] static void Mark(V v, Marks& bad) {
        if constexpr (!std::is_integral_v<T>) {
            using B = rank_network::RealBits<T>;
            const Marks bits = reinterpret_cast<Marks>(v), sign = Marks{} + B::kSign;
            bad |= (bits == sign) | ((bits & ~sign) > (Marks{} + B::kInfinity));
        }
    }
    // The sorted columns x .. x + kLanes - 1 of the three rows.
    [[gnu::always_inline]] static Sorted SortColumns(const T* const* rows, std::int32_t x, Marks& bad) {
        V a, b, c;
        std::memcpy(&a, rows[0] + x, sizeof(V));
        std::memcpy(&b, rows[1] + x, sizeof(V));
        std::memcpy(&c, rows[2] + x, sizeof(V));
        Mark(a, bad), Mark(b, bad), Mark(c, bad);
        const V l = Lower(a, b), h = Higher(a, b), m = Higher(l, c);
        return {Lower(l, c), Lower(h, m), Higher(h, m)};
    }
    // Lanes K .. K + kLanes - 1 of a followed by b.
    template <int K, std::size_t... I>
    [[gnu::always_inline]] static V ShiftBy(V a, V b, std::index_sequence<I...>) {
        return __builtin_shufflevector(a, b, (I + K)...);
    }
    template <int K>
    [[gnu::always_inline]] static V Shift(V a, V b) {
        return ShiftBy<K>(a, b, std::make_index_sequence<kLanes>());
    }
    [[gnu::always_inline]] static V Median(const Sorted& s0, const Sorted& s1, const Sorted& s2) {
        return Middle(Higher(Higher(s0.low, s1.low), s2.low), Middle(s0.mid, s1.mid, s2.mid),
                      Lower(Lower(s0.high, s1.high), s2.high));
    }

    // `count` positions whose window's top left cell is top[0 ..), rows `stride` pixels apart.
    // False when the rows hold NaN or -0 or are shorter than a vector: the row is then the
    // caller's to compute.
    static bool Row(const T* top, std::int64_t stride, T* out, std::int32_t count) {
        if (count < kLanes) return false;
        const std::int32_t cols = count + 2;
        const T* rows[3] = {top, top + stride, top + 2 * stride};
        Marks bad{};
        // Each vector of columns is sorted once; the windows take their second and third columns
        // from it and the next.
        Sorted s = SortColumns(rows, 0, bad);
        std::int32_t c = 0;
        for (; c + 2 * kLanes <= cols; c += kLanes) {
            const Sorted next = SortColumns(rows, c + kLanes, bad);
            const Sorted s1{Shift<1>(s.low, next.low), Shift<1>(s.mid, next.mid), Shift<1>(s.high, next.high)};
            const Sorted s2{Shift<2>(s.low, next.low), Shift<2>(s.mid, next.mid), Shift<2>(s.high, next.high)};
            const V v = Median(s, s1, s2);
            std::memcpy(out + c, &v, sizeof(V));
            s = next;
        }
        // Where no whole next vector of columns is left, each window column is sorted on its own;
        // the last positions as one whole vector ending at the last, whose overlap gets the same
        // values again. Every column has been read once at least.
        auto unshared = [&](std::int32_t at) {
            const V v = Median(SortColumns(rows, at, bad), SortColumns(rows, at + 1, bad),
                               SortColumns(rows, at + 2, bad));
            std::memcpy(out + at, &v, sizeof(V));
        };
        for (; c + kLanes <= count; c += kLanes) unshared(c);
        if (c < count) unshared(count - kLanes);
        if constexpr (!std::is_integral_v<T>) {
            for (int i = 0; i < static_cast<int>(sizeof(Marks) / sizeof(Bits)); ++i)
                if (bad[i] != 0) return false;
        }
        return true;
    }
};

}  // namespace QZ_Korvcore_V3::sorted_columns::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
