#pragma once
// The slots in which the pixel loop of an expensive rule remembers the results of the values
// it met (ops/ordinal/remembered_values.h), and their look-up in vector lanes.

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace QZ_Korvcore_V3::ordinal_detail {

// Results remembered per thread, in 2^kRememberedPairBits<T> pairs of slots. 32-bit pixels,
// looked up a vector at a time: a few hundred values in two thousand pairs share pairs often
// enough that whole vectors seldom find every result in the first slot of its pair, so 8192
// pairs (128 KB; more is slower again). 64-bit pixels, one by one: 2048 pairs.
template <class T>
inline constexpr int kRememberedPairBits = sizeof(T) == 4 ? 13 : 11;
template <class T>
inline constexpr std::size_t kRememberedPairs = std::size_t{1} << kRememberedPairBits<T>;
// An image with fewer pixels gains nothing from the table.
inline constexpr std::int32_t kRememberedFrom = 4096;

template <class T>
struct RememberedSlot {
    using Bits = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
    Bits key;
    T value;

    // The pair of slots a value's bits pick: a multiplicative hash, whose top bits mix every bit
    // of the value.
    static constexpr Bits kMix = sizeof(T) == 4 ? Bits(0x9E3779B1u) : Bits(0x9E3779B97F4A7C15ull);
    static constexpr int kShift = 8 * static_cast<int>(sizeof(Bits)) - kRememberedPairBits<T>;
    static constexpr std::size_t PairOf(Bits bits) { return static_cast<Bits>(bits * kMix) >> kShift; }

    // An empty slot of a pair holds the bits of a value that picks another pair: no pixel finds
    // it there, whatever the pixel's bits, and it holds no result of any loop's rule.
    static RememberedSlot Empty(std::size_t pair) {
        static_assert(PairOf(Bits{0}) != PairOf(Bits{1}));
        return {PairOf(Bits{0}) == pair ? Bits{1} : Bits{0}, T{}};
    }
};

// Replaces the 32-bit pixels of p[i, end) by their remembered results, a vector of them at a
// time, up to the first vector with a pixel in neither slot of its pair, or fewer pixels left;
// returns where it stopped.
std::int64_t FindRemembered(const RememberedSlot<float>* slots, std::uint32_t* p, std::int64_t i, std::int64_t end);
std::int64_t FindRemembered(const RememberedSlot<int>* slots, std::uint32_t* p, std::int64_t i, std::int64_t end);

}  // namespace QZ_Korvcore_V3::ordinal_detail
