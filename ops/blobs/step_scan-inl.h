// Included once per target (no include guard of its own). The serial step of a distance pass along a row, a vector of pixels at a time (included by the
// distance transforms only). Each pixel becomes the smaller of its start e (what the finished
// rows and the pixel itself give it; 0 for a zero pixel) and the pixel just written plus the
// step's weight. Without wrap-around that chain is a running minimum: pixel k is
// k w + min(carry + w, min over j <= k of (e[j] - j w)), a prefix minimum that takes log2(lanes)
// shifted minima per vector instead of one dependent step per pixel. The lanes are wide enough
// for every value plus its lane offsets. A vector in which some pixel just written plus the
// weight leaves [0, the type's maximum] (a sum that would wrap, or a negative value a zero pixel
// could not stop) is left to the caller's serial step, from its first pixel on: the results are
// those of the serial step bit for bit.

#if defined(KORV_OPS_BLOBS_STEP_SCAN_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_OPS_BLOBS_STEP_SCAN_INL_H_
#undef KORV_OPS_BLOBS_STEP_SCAN_INL_H_
#else
#define KORV_OPS_BLOBS_STEP_SCAN_INL_H_
#endif

#include <hwy/highway.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "simd/lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::step_scan::HWY_NAMESPACE {

inline constexpr std::size_t kBytes = simd::HWY_NAMESPACE::kVectorBytes;

// The wide lane of each integer pixel type.
template <class T>
struct Lanes;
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
template <>
struct Lanes<int> {
    using Wide = std::int64_t;
};

// Every function here is inlined by force: a vector passed by value out of line costs a trip
// through memory. The vectors are as wide as the target's registers (the lane shifts and
// reversals of wider ones run lane by lane).
template <class T, std::size_t Bytes = kBytes>
struct Scan {
    using W = typename Lanes<T>::Wide;
    static constexpr int kLanes = static_cast<int>(Bytes / sizeof(W));
    typedef W Vec __attribute__((vector_size(Bytes)));
    typedef T Narrow __attribute__((vector_size(kLanes * sizeof(T))));
    static constexpr W kMax = std::numeric_limits<T>::max();

    [[gnu::always_inline]] static Vec Load(const T* p) {
        Narrow n;
        std::memcpy(&n, p, sizeof n);
        return __builtin_convertvector(n, Vec);
    }
    [[gnu::always_inline]] static void Store(const Vec& v, T* p) {
        const Narrow n = __builtin_convertvector(v, Narrow);
        std::memcpy(p, &n, sizeof n);
    }
    [[gnu::always_inline]] static Vec Splat(W w) { return Vec{} + w; }
    [[gnu::always_inline]] static Vec Min(const Vec& a, const Vec& b) { return a < b ? a : b; }

    template <std::size_t... I>
    [[gnu::always_inline]] static constexpr Vec Iota(std::index_sequence<I...>) {
        return Vec{static_cast<W>(I)...};
    }
    // Lane i takes lane i - K of v, the first K lanes those of `fill`.
    template <int K, std::size_t... I>
    [[gnu::always_inline]] static Vec Up(const Vec& v, const Vec& fill, std::index_sequence<I...>) {
        return __builtin_shufflevector(v, fill, (I >= K ? I - K : kLanes + I)...);
    }
    template <std::size_t... I>
    [[gnu::always_inline]] static Vec Reversed(const Vec& v, std::index_sequence<I...>) {
        return __builtin_shufflevector(v, v, (kLanes - 1 - I)...);
    }
    // The lanes in step order from the vector at x: Step 1 as stored, Step -1 reversed.
    template <int Step>
    [[gnu::always_inline]] static Vec InStepOrder(const Vec& v) {
        if constexpr (Step > 0) return v;
        else return Reversed(v, std::make_index_sequence<kLanes>{});
    }

    // The running minimum over the lanes.
    template <int K = 1>
    [[gnu::always_inline]] static Vec PrefixMin(Vec d) {
        if constexpr (K < kLanes) {
            d = Min(d, Up<K>(d, Splat(std::numeric_limits<W>::max()), std::make_index_sequence<kLanes>{}));
            return PrefixMin<2 * K>(d);
        } else {
            return d;
        }
    }

    // Whether every lane lies in [0, the type's maximum].
    [[gnu::always_inline]] static bool Within(const Vec& v) {
        const Vec outside = (v < 0) | (v > kMax);
        std::uint64_t words[kWords];
        std::memcpy(words, &outside, sizeof words);
        return NoneSet(words, std::make_index_sequence<kWords>{});
    }
    // (A sizeof of Vec written inside a template argument loses its vector size in GCC 12.)
    static constexpr std::size_t kWords = Bytes / 8;
    template <std::size_t... I>
    [[gnu::always_inline]] static bool NoneSet(const std::uint64_t (&words)[kWords], std::index_sequence<I...>) {
        return (... | words[I]) == 0;
    }
};

// Steps along row[x] for x = from, from + Step, ... (count pixels at most), starting from the
// pixel just before from: each becomes min(e, the pixel just written + weight), with
// starts(x0) giving the starts of the pixels x0 .. x0 + lanes - 1 in that order. Returns how
// many pixels it did, whole vectors up to the first that does not hold.
template <int Step, std::size_t Bytes = kBytes, class T, class Starts>
[[gnu::always_inline]] inline std::int32_t StepVectors(T* row, std::int32_t from, std::int32_t count, T weight,
                                                      Starts&& starts) {
    using S = Scan<T, Bytes>;
    using Vec = typename S::Vec;
    using W = typename S::W;
    constexpr int L = S::kLanes;
    const Vec iota = S::Iota(std::make_index_sequence<L>{});
    const Vec steps = iota * static_cast<W>(weight);
    std::int32_t done = 0;
    for (; done + L <= count; done += L) {
        const std::int32_t x = from + Step * done;
        const std::int32_t low = Step > 0 ? x : x - (L - 1);
        const W carry = static_cast<W>(row[x - Step]);
        const Vec e = S::template InStepOrder<Step>(starts(low));
        const Vec v = S::Min(S::PrefixMin(e - steps) + steps, S::Splat(static_cast<W>(carry + weight)) + steps);
        // Each pixel just written plus the weight, as the serial step forms it.
        const Vec before = S::template Up<1>(v, S::Splat(carry), std::make_index_sequence<L>{});
        if (!S::Within(before + static_cast<W>(weight))) break;
        S::Store(S::template InStepOrder<Step>(v), row + low);
    }
    return done;
}

// The whole run of count pixels: vectors where they hold; serial(x, k), the caller's serial step
// over k pixels from x on, for a vector's worth of pixels where they do not, and for the tail.
template <int Step, std::size_t Bytes = kBytes, class T, class Starts, class Serial>
[[gnu::always_inline]] inline void StepRow(T* row, std::int32_t from, std::int32_t count, T weight, Starts&& starts,
                                           Serial&& serial) {
    for (std::int32_t done = 0; done < count;) {
        done += StepVectors<Step, Bytes>(row, from + Step * done, count - done, weight, starts);
        const std::int32_t left = std::min<std::int32_t>(count - done, Scan<T, Bytes>::kLanes);
        if (left == 0) return;
        serial(from + Step * done, left);
        done += left;
    }
}

}  // namespace QZ_Korvcore_V3::step_scan::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
