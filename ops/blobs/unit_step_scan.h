#pragma once
// The serial step of the unit-step distance passes, a vector of pixels at a time (included by
// the distance transform only). Along a row each object pixel becomes one more than the smaller
// of the pixel just written and its value from the finished row (forward), or is lowered to
// that (backward); a zero pixel stays zero. Without wrap-around that chain is a running minimum
// of (start + k) over the row: with d[k] = e[k] - k, pixel k is k + min(d[0 .. k]), a prefix
// minimum that takes log2(lanes) shifted minima per vector instead of one dependent step per
// pixel. The lanes are wide enough for every value plus its lane offset. A vector whose result
// leaves the pixel type (a sum that wraps there) or holds a negative value (which a zero pixel
// could not stop) is left to the caller's serial step, from its first pixel on: the results are
// those of the serial step bit for bit.

#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

namespace QZ_Korvcore_V3::unit_steps {

// The wide lane of a pixel type; none for 32-bit pixels, which keep the serial step.
template <class T>
struct Lanes {};
template <>
struct Lanes<unsigned char> {
    using Wide = std::int16_t;
};
template <>
struct Lanes<char> {
    using Wide = std::int16_t;
};
template <>
struct Lanes<short> {
    using Wide = std::int32_t;
};

template <class T>
inline constexpr bool kScans = requires { typename Lanes<T>::Wide; };

template <class T>
struct Scan {
    using W = typename Lanes<T>::Wide;
    static constexpr int kLanes = 64 / sizeof(W);
    typedef W Vec __attribute__((vector_size(64)));
    typedef T Narrow __attribute__((vector_size(kLanes * sizeof(T))));
    static constexpr W kMax = std::numeric_limits<T>::max();

    static Vec Load(const T* p) {
        Narrow n;
        std::memcpy(&n, p, sizeof n);
        return __builtin_convertvector(n, Vec);
    }
    static void Store(const Vec& v, T* p) {
        const Narrow n = __builtin_convertvector(v, Narrow);
        std::memcpy(p, &n, sizeof n);
    }
    static Vec Splat(W w) { return Vec{} + w; }
    static Vec Min(const Vec& a, const Vec& b) { return a < b ? a : b; }

    template <std::size_t... I>
    static constexpr Vec Iota(std::index_sequence<I...>) {
        return Vec{static_cast<W>(I)...};
    }
    // Lane i takes lane i - K of v, the first K lanes `fill`.
    template <int K, std::size_t... I>
    static Vec Up(const Vec& v, const Vec& fill, std::index_sequence<I...>) {
        return __builtin_shufflevector(v, fill, (I >= K ? I - K : kLanes + I)...);
    }
    template <std::size_t... I>
    static Vec Reversed(const Vec& v, std::index_sequence<I...>) {
        return __builtin_shufflevector(v, v, (kLanes - 1 - I)...);
    }
    static Vec Reversed(const Vec& v) { return Reversed(v, std::make_index_sequence<kLanes>{}); }

    // The running minimum over the lanes.
    template <int K = 1>
    static Vec PrefixMin(Vec d) {
        if constexpr (K < kLanes) {
            d = Min(d, Up<K>(d, Splat(std::numeric_limits<W>::max()), std::make_index_sequence<kLanes>{}));
            return PrefixMin<2 * K>(d);
        } else {
            return d;
        }
    }

    // Lane k of the chain from `carry` over starts e (lane k: min(carry + 1 + k, e[j] + k - j for
    // j <= k)).
    static Vec Chain(const Vec& e, W carry) {
        const Vec iota = Iota(std::make_index_sequence<kLanes>{});
        return Min(PrefixMin(e - iota) + iota, Splat(static_cast<W>(carry + 1)) + iota);
    }

    // Whether every lane lies in [0, the type's maximum].
    static bool Within(const Vec& v) {
        const Vec outside = (v < 0) | (v > kMax);
        std::uint64_t words[8];
        std::memcpy(words, &outside, sizeof words);
        return (words[0] | words[1] | words[2] | words[3] | words[4] | words[5] | words[6] | words[7]) == 0;
    }
};

// Forward step over row[x] for x in [from, to): an object pixel becomes Inc(Min(row[x - 1],
// c[x])), a zero pixel stays zero. Returns the first x it left to the serial step.
template <class T>
std::int32_t ForwardVectors(T* row, const T* c, std::int32_t from, std::int32_t to) {
    using S = Scan<T>;
    using Vec = typename S::Vec;
    std::int32_t x = from;
    if constexpr (std::is_signed_v<T>)
        if (row[x - 1] < 0) return x;
    for (; x + S::kLanes <= to; x += S::kLanes) {
        const Vec pixels = S::Load(row + x);
        const Vec e = pixels != 0 ? S::Load(c + x) + 1 : Vec{};
        const Vec v = S::Chain(e, static_cast<typename S::W>(row[x - 1]));
        if (!S::Within(v)) return x;
        S::Store(v, row + x);
    }
    return x;
}

// Backward step over row[x] for x from `from` down to `to` (exclusive): an object pixel is lowered
// to Inc(Min(c[x], row[x + 1])) when that is smaller. Returns the last x it left to the serial
// step (to when none).
template <class T>
std::int32_t BackwardVectors(T* row, const T* c, std::int32_t from, std::int32_t to) {
    using S = Scan<T>;
    using Vec = typename S::Vec;
    using W = typename S::W;
    std::int32_t x = from;
    if constexpr (std::is_signed_v<T>)
        if (row[x + 1] < 0) return x;
    for (; x - S::kLanes >= to; x -= S::kLanes) {
        // Lane k holds pixel x - k.
        T* first = row + x - (S::kLanes - 1);
        const Vec pixels = S::Reversed(S::Load(first));
        const Vec cPlus = S::Reversed(S::Load(c + x - (S::kLanes - 1))) + 1;
        const Vec e = pixels != 0 ? S::Min(pixels, cPlus) : Vec{};
        const W carry = static_cast<W>(row[x + 1]);
        const Vec v = S::Chain(e, carry);
        // Each object pixel's candidate, as the serial step forms it, must not wrap either.
        const Vec before = S::template Up<1>(v, S::Splat(carry), std::make_index_sequence<S::kLanes>{});
        const Vec candidate = S::Min(cPlus, before + 1);
        if (!S::Within(v) || !S::Within(pixels != 0 ? candidate : Vec{})) return x;
        S::Store(S::Reversed(v), first);
    }
    return x;
}

}  // namespace QZ_Korvcore_V3::unit_steps
