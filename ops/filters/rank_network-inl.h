// Included once per target (no include guard of its own): the value at one rank of each window position's values, by a comparator network run across a
// row of positions in vector lanes (included by the rank filters' translation units only).
//
// The comparators are those of Batcher's odd-even merge sort that the value at the rank depends
// on. Where values equal in value are equal in bits (integers; reals without NaN and -0) any
// correct order gives the value the sort puts there; positions whose values hold NaN or -0 get
// std::nth_element's value, position by position, as the plain selection gives it.

#if defined(KORV_OPS_FILTERS_RANK_NETWORK_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_OPS_FILTERS_RANK_NETWORK_INL_H_
#undef KORV_OPS_FILTERS_RANK_NETWORK_INL_H_
#else
#define KORV_OPS_FILTERS_RANK_NETWORK_INL_H_
#endif

#include <hwy/highway.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include "simd/lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::rank_network::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;
using simd::HWY_NAMESPACE::NativeVector;

// A comparator puts the lower of values a and b at a and the higher at b; where only one of the
// two goes on to the rank, only that one is computed.
struct Comparator {
    int a = 0, b = 0;
    bool low = false, high = false;  // whether the lower (higher) value is needed
};

inline constexpr int kMaxCells = 49;  // larger masks select faster than their network runs
inline constexpr int kMaxComparators = 543;  // Batcher's network for 64 values

struct Network {
    std::array<Comparator, kMaxComparators> list{};
    int size = 0;
};

// The comparators the value at `rank` (from 0) of n values depends on, 1 < n <= kMaxCells.
constexpr Network Build(int n, int rank) {
    int size = 1;
    while (size < n) size *= 2;
    Network all;
    // Sorts `size` values; the missing ones count as larger than any, so no comparator that
    // reaches beyond n would move anything.
    for (int p = 1; p < size; p *= 2)
        for (int k = p; k >= 1; k /= 2)
            for (int j = k % p; j + k < size; j += 2 * k)
                for (int i = 0; i < std::min(k, size - j - k); ++i)
                    if ((i + j) / (2 * p) == (i + j + k) / (2 * p) && i + j + k < n)
                        all.list[static_cast<std::size_t>(all.size++)] = {i + j, i + j + k, true, true};
    // Backwards from the rank's place: which values are still needed after each comparator.
    std::array<bool, 64> needed{};
    needed[static_cast<std::size_t>(rank)] = true;
    Network kept;
    for (int i = all.size - 1; i >= 0; --i) {
        const Comparator c = all.list[static_cast<std::size_t>(i)];
        const bool low = needed[static_cast<std::size_t>(c.a)], high = needed[static_cast<std::size_t>(c.b)];
        if (!low && !high) continue;
        needed[static_cast<std::size_t>(c.a)] = needed[static_cast<std::size_t>(c.b)] = true;
        kept.list[static_cast<std::size_t>(kept.size++)] = {c.a, c.b, low, high};
    }
    for (int i = 0, j = kept.size - 1; i < j; ++i, --j)
        std::swap(kept.list[static_cast<std::size_t>(i)], kept.list[static_cast<std::size_t>(j)]);
    return kept;
}

// The selection the network stands for, at one position: its values at offsets from origin.
template <class T>
T SelectAt(const T* origin, const std::vector<int>& offsets, int rank, std::vector<T>& work) {
    work.resize(offsets.size());
    for (std::size_t k = 0; k < offsets.size(); ++k) work[k] = origin[offsets[k]];
    const auto at = work.begin() + rank;
    std::nth_element(work.begin(), at, work.end());
    return *at;
}

// The bits that mark NaN or -0 in real values, in a form the vector lanes test.
template <class T>
struct RealBits {
    using U = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
    static constexpr U kSign = U{1} << (8 * sizeof(T) - 1);
    static constexpr U kInfinity = std::bit_cast<U>(std::numeric_limits<T>::infinity());
    // 1 for NaN (all-ones exponent, non-zero fraction) and -0 (the sign bit alone), else 0.
    static U Bad(U bits) { return static_cast<U>((bits & ~kSign) > kInfinity) | static_cast<U>(bits == kSign); }
};

// True when no value of `values` is NaN or -0.
template <class T>
bool OrderedWithoutTies(const T* values, std::size_t count) {
    if constexpr (std::is_integral_v<T>) {
        return true;
    } else {
        using B = RealBits<T>;
        typename B::U bad = 0;
        for (std::size_t i = 0; i < count; ++i) bad |= B::Bad(std::bit_cast<typename B::U>(values[i]));
        return bad == 0;
    }
}

// Positions per block of the run-time network: a kilobyte of each cell's values, so that narrow
// types run long loops.
template <class T>
inline constexpr int kBlock = static_cast<int>(1024 / sizeof(T));

// A network known only at run time, over blocks of positions whose values are copied cell by
// cell into `block`.
template <class T>
void BlockRow(const Network& network, const std::vector<int>& offsets, int rank, std::vector<T>& block,
              std::vector<T>& single, const T* origin, T* out, std::int32_t count) {
    const std::size_t n = offsets.size();
    block.resize(n * kBlock<T>);
    for (std::int32_t c0 = 0; c0 < count; c0 += kBlock<T>) {
        const std::int32_t positions = std::min(kBlock<T>, count - c0);
        bool clean = true;
        for (std::size_t k = 0; k < n; ++k) {
            T* row = block.data() + k * kBlock<T>;
            std::copy_n(origin + c0 + offsets[k], positions, row);
            clean = clean && OrderedWithoutTies(row, static_cast<std::size_t>(positions));
        }
        if (!clean) {
            for (std::int32_t c = c0; c < c0 + positions; ++c) out[c] = SelectAt(origin + c, offsets, rank, single);
            continue;
        }
        // Whole vectors past the last position: their lanes hold earlier values and are not stored.
        const int lanes = std::min(kBlock<T>, (positions + 63) / 64 * 64);
        for (int i = 0; i < network.size; ++i) {
            const Comparator& k = network.list[static_cast<std::size_t>(i)];
            T* __restrict x = block.data() + static_cast<std::size_t>(k.a) * kBlock<T>;
            T* __restrict y = block.data() + static_cast<std::size_t>(k.b) * kBlock<T>;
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
        std::copy_n(block.data() + static_cast<std::size_t>(rank) * kBlock<T>, positions, out + c0);
    }
}

// A network fixed at compile time for N values and rank R: the N values of a vector of positions
// stay in registers through the whole network. The vectors are as wide as the registers: a wider
// one has its selects of real lanes done lane by lane.
template <class T>
struct Lanes {
    using Vector = typename NativeVector<T>::type;
    static constexpr int kCount = static_cast<int>(NativeVector<T>::kLanes);

    // y < x ? y : x and y < x ? x : y lane by lane; for reals the processor's min and max are
    // exactly these (a compiler would compare once and blend twice).
    [[gnu::always_inline]] static Vector Lower(Vector x, Vector y) {
#if HWY_TARGET != HWY_EMU128 && HWY_TARGET != HWY_SCALAR
        if constexpr (std::is_floating_point_v<T>) return FromHighway(hn::Min(ToHighway(y), ToHighway(x)));
#endif
        return y < x ? y : x;
    }
    [[gnu::always_inline]] static Vector Higher(Vector x, Vector y) {
#if HWY_TARGET != HWY_EMU128 && HWY_TARGET != HWY_SCALAR
        if constexpr (std::is_floating_point_v<T>) return FromHighway(hn::Max(ToHighway(x), ToHighway(y)));
#endif
        return y < x ? x : y;
    }

private:
#if HWY_TARGET != HWY_EMU128 && HWY_TARGET != HWY_SCALAR
    // The same register as Highway's full vector of T.
    using Full = hn::Vec<hn::ScalableTag<T>>;
    [[gnu::always_inline]] static Full ToHighway(Vector v) {
        using Raw = decltype(Full().raw);
        static_assert(sizeof(Raw) == sizeof(Vector));
        return Full{reinterpret_cast<Raw>(v)};
    }
    [[gnu::always_inline]] static Vector FromHighway(Full v) { return reinterpret_cast<Vector>(v.raw); }
#endif
};

template <class T, int N, int R>
struct FixedNetwork {
    using L = Lanes<T>;
    using V = typename L::Vector;
    static constexpr int kLanes = L::kCount;
    static constexpr Network kNet = Build(N, R);

    template <int A, int B, bool Low, bool High>
    [[gnu::always_inline]] static void Step(V* v) {
        const V x = v[A], y = v[B];
        if constexpr (Low) v[A] = L::Lower(x, y);
        if constexpr (High) v[B] = L::Higher(x, y);
    }
    template <std::size_t... I>
    [[gnu::always_inline]] static void Apply(V* v, std::index_sequence<I...>) {
        (Step<kNet.list[I].a, kNet.list[I].b, kNet.list[I].low, kNet.list[I].high>(v), ...);
    }
    // Loads cell k's values of the positions from rows[k] + at.
    template <std::size_t... I>
    [[gnu::always_inline]] static void Load(V* v, const T* const* cells, std::ptrdiff_t at,
                                            std::index_sequence<I...>) {
        ((std::memcpy(&v[I], cells[I] + at, sizeof(V))), ...);
    }
    // True when a lane holds NaN or -0.
    template <std::size_t... I>
    [[gnu::always_inline]] static bool AnyTie(const V* v, std::index_sequence<I...>) {
        using B = RealBits<T>;
        using Bits = typename NativeVector<typename B::U>::type;
        const Bits sign = Bits{} + B::kSign, infinity = Bits{} + B::kInfinity;
        Bits bad{};
        ((bad |= (reinterpret_cast<const Bits&>(v[I]) == sign) |
                 ((reinterpret_cast<const Bits&>(v[I]) & ~sign) > infinity)),
         ...);
        typename B::U any = 0;
        for (int i = 0; i < kLanes; ++i) any |= bad[i];
        return any != 0;
    }

    // The kLanes positions from `at`: cells[k] + at is cell k's value at the first of them; the
    // first `valid` of them have their origin at origin[0 ..). Checked: values may hold NaN or -0.
    template <bool Checked>
    static void Group(const T* const* cells, std::ptrdiff_t at, T* out, const T* origin, int valid,
                      const std::vector<int>& offsets, std::vector<T>& single) {
        V v[N];
        Load(v, cells, at, std::make_index_sequence<N>());
        if constexpr (Checked) {
            if (AnyTie(v, std::make_index_sequence<N>())) {
                for (int c = 0; c < valid; ++c) out[c] = SelectAt(origin + c, offsets, R, single);
                return;
            }
        }
        Apply(v, std::make_index_sequence<static_cast<std::size_t>(kNet.size)>());
        std::memcpy(out, &v[R], sizeof(V));
    }

    template <bool Checked>
    static void Groups(const T* const* cells, const std::vector<int>& offsets, std::vector<T>& single,
                       const T* origin, T* out, std::int32_t count) {
        std::int32_t c = 0;
        for (; c + kLanes <= count; c += kLanes) Group<Checked>(cells, c, out + c, origin + c, kLanes, offsets, single);
        // The last positions as one more whole vector ending at the last: the overlap gets the
        // same values again.
        const std::int32_t last = count - kLanes;
        if (c < count) Group<Checked>(cells, last, out + last, origin + last, kLanes, offsets, single);
    }

    // Integers hold no NaN and no -0: their groups are never checked.
    static constexpr bool kCheckable = !std::is_integral_v<T>;

    static void Row(const std::vector<int>& offsets, std::vector<T>& single, const T* origin, T* out,
                    std::int32_t count) {
        const T* cells[N];
        if (count >= kLanes) {
            for (int k = 0; k < N; ++k) cells[k] = origin + offsets[static_cast<std::size_t>(k)];
            if constexpr (kCheckable) {
                // Once for the row: the source span its windows cover holds no NaN and no -0.
                const auto [low, high] = std::minmax_element(offsets.begin(), offsets.end());
                if (!OrderedWithoutTies(origin + *low, static_cast<std::size_t>(*high - *low + count)))
                    return Groups<true>(cells, offsets, single, origin, out, count);
            }
            Groups<false>(cells, offsets, single, origin, out, count);
            return;
        }
        // A row shorter than a vector: its values copied into lanes, the rest repeating the first.
        T lanes[N][kLanes];
        T result[kLanes];
        for (int k = 0; k < N; ++k) {
            for (int c = 0; c < kLanes; ++c)
                lanes[k][c] = origin[(c < count ? c : 0) + offsets[static_cast<std::size_t>(k)]];
            cells[k] = lanes[k];
        }
        Group<kCheckable>(cells, 0, result, origin, count, offsets, single);
        std::copy_n(result, count, out);
    }
};

template <class T>
using RowFunction = void (*)(const std::vector<int>& offsets, std::vector<T>& single, const T* origin, T* out,
                             std::int32_t count);

// The fixed network's row for N values and any rank from 0.
template <class T, int N, std::size_t... R>
RowFunction<T> FixedRowAt(int rank, std::index_sequence<R...>) {
    static constexpr RowFunction<T> rows[] = {&FixedNetwork<T, N, static_cast<int>(R)>::Row...};
    return rows[rank];
}
template <class T, int N>
RowFunction<T> FixedRow(int rank) {
    return FixedRowAt<T, N>(rank, std::make_index_sequence<N>());
}

}  // namespace QZ_Korvcore_V3::rank_network::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
