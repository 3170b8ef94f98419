// Included once per target (no include guard of its own): the row kernels of the maximum and
// minimum filters: folds of a few rows of values, position by position, in whole vectors.

#if defined(KORV_OPS_FILTERS_EXTREME_LANES_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_OPS_FILTERS_EXTREME_LANES_INL_H_
#undef KORV_OPS_FILTERS_EXTREME_LANES_INL_H_
#else
#define KORV_OPS_FILTERS_EXTREME_LANES_INL_H_
#endif

#include <hwy/highway.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#include "simd/lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::extreme_lanes::HWY_NAMESPACE {
using simd::HWY_NAMESPACE::NativeVector;

// Of a running value a and a pixel b the pixel wins only when strictly greater (smaller): a NaN
// never wins and of equal values the first stays. On vectors too, lane by lane: the choice is
// written on the compare itself, which the compiler turns into one max or min instruction.
struct Greater {
    template <class T>
    static T FirstWinner(T a, T b) { return b > a ? b : a; }
    template <class T>
    static T Start() { return std::numeric_limits<T>::lowest(); }
};
struct Less {
    template <class T>
    static T FirstWinner(T a, T b) { return b < a ? b : a; }
    template <class T>
    static T Start() { return std::numeric_limits<T>::max(); }
};

// The first winner in order of two running values, a before b.
template <class Order, class T>
inline T FirstWinner(T a, T b) {
    return Order::FirstWinner(a, b);
}

// Where a fold begins: at Order's start value (every input then meets it, so a NaN never takes
// part), at its first input (inputs that have met the start value already, or integers, which
// it never changes), or at out[c] itself (the fold goes on from an earlier pass).
enum class From { Start, First, Out };

// out[c] = the fold of Order over in[0][c] .. in[K - 1][c] in that order, for c in [0, count);
// out overlaps no input. The folds' loops start on a line of code: they are a few instructions. One loop across the row, which the compiler turns into vector max and
// min instructions (NaN-aware for reals), ending in a scalar loop for a count that is not a
// whole number of vectors.
template <class Order, int K, From kFrom, class T>
[[KORV_LINE_ALIGNED_LOOPS]] void FoldLoop(T* __restrict out, const T* const* in, std::int32_t count) {
    const T* __restrict q[K];
    for (int k = 0; k < K; ++k) q[k] = in[k];
    constexpr int kFirst = kFrom == From::First ? 1 : 0;
    for (std::int32_t c = 0; c < count; ++c) {
        T v = kFrom == From::Start ? Order::template Start<T>() : kFrom == From::Out ? out[c] : q[0][c];
        for (int k = kFirst; k < K; ++k) v = FirstWinner<Order>(v, q[k][c]);
        out[c] = v;
    }
}

// As wide as the registers: the max and min of wider vectors of reals are done lane by lane.
template <class T>
struct VectorOf {
    using type = typename NativeVector<T>::type;
};
template <class T>
inline constexpr std::int32_t kLanesOf = static_cast<std::int32_t>(NativeVector<T>::kLanes);

// The fold over one vector's worth of positions from c on, for real pixels: the compiler leaves
// some loops of reals over one or two inputs unvectorised, and the choice on whole vectors is
// one max or min instruction each (with the same NaN and equal-value rule).
template <class Order, int K, From kFrom, class T>
[[KORV_LINE_ALIGNED_LOOPS]] inline void FoldVector(T* out, const T* const* in, std::int32_t c) {
    using V = typename VectorOf<T>::type;
    V v, x;
    if constexpr (kFrom == From::Start)
        v = V{} + Order::template Start<T>();
    else
        std::memcpy(&v, (kFrom == From::Out ? out : in[0]) + c, sizeof v);
    for (int k = kFrom == From::First ? 1 : 0; k < K; ++k) {
        std::memcpy(&x, in[k] + c, sizeof x);
        v = FirstWinner<Order>(v, x);
    }
    std::memcpy(out + c, &v, sizeof v);
}

// The fold over whole vectors, then the last vector's worth of positions again, overlapping the
// ones before, so that no row ends in a scalar loop. With From::Out the overlapped positions
// fold twice, which keeps them: a value that already won over these inputs wins again.
template <class Order, int K, From kFrom, class T>
[[KORV_LINE_ALIGNED_LOOPS]] void Fold(T* out, const T* const* in, std::int32_t count) {
    constexpr std::int32_t kLanes = kLanesOf<T>;
    if (count < kLanes) return FoldLoop<Order, K, kFrom>(out, in, count);
    const std::int32_t whole = count / kLanes * kLanes;
    if constexpr (std::is_floating_point_v<T>) {
        // The input pointers in registers: the stores through out would make them read again.
        const T* q[K];
        for (int k = 0; k < K; ++k) q[k] = in[k];
        for (std::int32_t c = 0; c < whole; c += kLanes) FoldVector<Order, K, kFrom>(out, q, c);
        if (whole < count) FoldVector<Order, K, kFrom>(out, q, count - kLanes);
    } else {
        // Integer loops vectorise into one max or min instruction an input, the load folded in.
        FoldLoop<Order, K, kFrom>(out, in, whole);
        if (whole == count) return;
        const T* tail[K];
        for (int k = 0; k < K; ++k) tail[k] = in[k] + (count - kLanes);
        FoldLoop<Order, K, kFrom>(out + (count - kLanes), tail, kLanes);
    }
}

// The signed integer of a pixel's size: the lane indices of a permutation.
template <std::size_t kSize>
struct LaneIndexOf;
template <>
struct LaneIndexOf<1> { using type = std::int8_t; };
template <>
struct LaneIndexOf<2> { using type = std::int16_t; };
template <>
struct LaneIndexOf<4> { using type = std::int32_t; };
template <>
struct LaneIndexOf<8> { using type = std::int64_t; };

// The lane indices that take src[c + k .. c + k + kLanes) from a = src[c ..) and
// b = src[c + K - 1 ..), as a permutation of the two (indices from kLanes on pick b's lanes).
template <int k, int K, int kLanes, class E>
struct ShiftIndices {
    static constexpr std::array<E, kLanes> values = [] {
        std::array<E, kLanes> m{};
        for (int l = 0; l < kLanes; ++l) m[l] = static_cast<E>(l + k < kLanes ? l + k : kLanes + l + k - (K - 1));
        return m;
    }();
};

template <int k, int K, class V, class I>
inline V Shifted(V a, V b) {
    constexpr int kLanes = static_cast<int>(sizeof(V) / sizeof(a[0]));
    if constexpr (k == 0) {
        return a;
    } else if constexpr (k == K - 1) {
        return b;
    } else {
        I m;
        std::memcpy(&m, ShiftIndices<k, K, kLanes, std::remove_cv_t<std::remove_reference_t<decltype(m[0])>>>::values.data(),
                    sizeof m);
        return __builtin_shuffle(a, b, m);
    }
}

template <class Order, int K, From kFrom, class T, int... k>
[[KORV_LINE_ALIGNED_LOOPS]] inline void FoldShiftedVector(T* out, const T* src, std::int32_t c, std::integer_sequence<int, k...>) {
    static_assert(kFrom != From::Out);
    using V = typename VectorOf<T>::type;
    using I = typename VectorOf<typename LaneIndexOf<sizeof(T)>::type>::type;
    V a, b;
    std::memcpy(&a, src + c, sizeof a);
    std::memcpy(&b, src + c + K - 1, sizeof b);
    V v = kFrom == From::Start ? V{} + Order::template Start<T>() : a;
    ((v = kFrom == From::First && k == 0 ? v : FirstWinner<Order>(v, Shifted<k, K, V, I>(a, b))), ...);
    std::memcpy(out + c, &v, sizeof v);
}

// Whether the shifts between two vectors are one instruction each (a permutation of two 64-byte
// registers); narrower registers take several per shift, more than loading each shift does.
inline constexpr bool kShiftsInRegisters = simd::HWY_NAMESPACE::kVectorBytes == 64;

// out[c] = the fold of Order over src[c .. c + K) in that order, for c in [0, count): src holds
// count + K - 1 values. A fold of K shifted rows is bound by its K loads a vector; with 64-byte
// registers two loads give the first and the last shift, and permutations of the two the ones
// between.
template <class Order, int K, From kFrom, class T>
[[KORV_LINE_ALIGNED_LOOPS]] void FoldShifted(T* out, const T* src, std::int32_t count) {
    constexpr std::int32_t kLanes = kLanesOf<T>;
    if (K == 1 || count < kLanes || !kShiftsInRegisters) {
        const T* in[K];
        for (int k = 0; k < K; ++k) in[k] = src + k;
        return Fold<Order, K, kFrom>(out, in, count);
    }
    const std::int32_t whole = count / kLanes * kLanes;
    for (std::int32_t c = 0; c < whole; c += kLanes)
        FoldShiftedVector<Order, K, kFrom>(out, src, c, std::make_integer_sequence<int, K>{});
    if (whole < count)
        FoldShiftedVector<Order, K, kFrom>(out, src, count - kLanes, std::make_integer_sequence<int, K>{});
}

// The fold over n inputs in their order, eight to a pass; no inputs leave the start value.
template <class Order, From kFrom, class T>
[[KORV_LINE_ALIGNED_LOOPS]] void FoldInOrder(T* out, const T* const* in, int n, std::int32_t count) {
    if (n == 0) {
        for (std::int32_t c = 0; c < count; ++c) out[c] = Order::template Start<T>();
        return;
    }
    for (int j = 0; j < n;) {
        const int k = n - j < 8 ? n - j : 8;
        const T* const* at = in + j;
        auto pass = [&](auto from) {
            constexpr From f = decltype(from)::value;
            switch (k) {
                case 1: return Fold<Order, 1, f>(out, at, count);
                case 2: return Fold<Order, 2, f>(out, at, count);
                case 3: return Fold<Order, 3, f>(out, at, count);
                case 4: return Fold<Order, 4, f>(out, at, count);
                case 5: return Fold<Order, 5, f>(out, at, count);
                case 6: return Fold<Order, 6, f>(out, at, count);
                case 7: return Fold<Order, 7, f>(out, at, count);
                default: return Fold<Order, 8, f>(out, at, count);
            }
        };
        if (j == 0)
            pass(std::integral_constant<From, kFrom>{});
        else
            pass(std::integral_constant<From, From::Out>{});
        j += k;
    }
}

}  // namespace QZ_Korvcore_V3::extreme_lanes::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
