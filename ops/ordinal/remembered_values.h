#pragma once
// The pixel loop of an expensive rule of the value alone over 32- and 64-bit pixels (a power):
// each thread remembers the results of the values it met last, in a small table keyed by the
// value's bits, so an image of few distinct values (one made from 8-, 12- or 16-bit data)
// computes each of them about once. The rule is a plain function of the value, so a remembered
// result is the one it would compute again; a value met anew costs a look-up more than the rule.

#include <atomic>
#include <bit>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "core/base/parallel_loop.h"
#include "core/image_classes.h"
#include "ops/ordinal/pixel_loops.h"
#include "parallel/mcp_calib.h"

namespace QZ_Korvcore_V3::ordinal_detail {

// Results remembered per thread, in pairs of slots: small enough for the first two caches.
inline constexpr int kRememberedBits = 12;

template <class T>
struct RememberedSlot {
    using Bits = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
    Bits key;
    T value;

    // The pair of slots (its first slot's index) a value's bits pick: a multiplicative hash,
    // whose top bits mix every bit of the value.
    static constexpr Bits kMix = sizeof(T) == 4 ? Bits(0x9E3779B1u) : Bits(0x9E3779B97F4A7C15ull);
    static constexpr int kShift = 8 * static_cast<int>(sizeof(Bits)) - kRememberedBits + 1;
    static std::size_t PairOf(Bits bits) { return 2 * static_cast<std::size_t>(static_cast<Bits>(bits * kMix) >> kShift); }
};

// A thread's slots, kept from one piece of a loop to the next it runs: the pieces after its first
// start with the results met so far rather than computing them again (an image of a few hundred
// values, cut into a few dozen pieces, otherwise computes each value once per piece). `loop`
// names the loop that filled them; a new loop starts them afresh.
template <class T>
struct RememberedTable {
    std::uint64_t loop = 0;
    std::vector<RememberedSlot<T>> slots;
};

inline std::atomic<std::uint64_t> rememberedLoops{0};

template <class T>
RememberedTable<T>& ThreadRememberedTable() {
    thread_local RememberedTable<T> table;
    return table;
}

template <class T, class F>
void MapRememberedValues(OpCode op, OrdImage<T>& image, F f) {
    static_assert(sizeof(T) == 4 || sizeof(T) == 8);
    using Slot = RememberedSlot<T>;
    using Bits = typename Slot::Bits;
    const auto n = static_cast<std::int32_t>(image.NrPixels());
    // An image with fewer pixels than the table has slots gains nothing from it.
    if (n < (1 << kRememberedBits)) return MapPixels(op, image, f);
    T* pixels = image.GetFirstPixelPtr();
    // Every slot starts as the result of 0 (+0.0), whose bits are all zero.
    const Slot start{Bits{0}, f(T{0})};
    const std::uint64_t loop = rememberedLoops.fetch_add(1, std::memory_order_relaxed) + 1;
    ParallelRanges(UseParallel(op, n), n, [=](std::int64_t begin, std::int64_t end) {
        RememberedTable<T>& mine = ThreadRememberedTable<T>();
        if (mine.loop != loop) {
            mine.slots.assign(std::size_t{1} << kRememberedBits, start);
            mine.loop = loop;
        }
        Slot* table = mine.slots.data();
        // A value in neither slot of its pair takes the first, the old value moving to the
        // second, so two values met in turn that pick the same pair both stay. (Looking up a
        // line of pixels at once with gathers measured no faster.)
        for (std::int64_t i = begin; i < end; ++i) {
            const auto bits = std::bit_cast<Bits>(pixels[i]);
            Slot* pair = table + Slot::PairOf(bits);
            if (pair[0].key == bits) {
                pixels[i] = pair[0].value;
            } else if (pair[1].key == bits) {
                pixels[i] = pair[1].value;
            } else {
                pair[1] = pair[0];
                pair[0] = {bits, f(pixels[i])};
                pixels[i] = pair[0].value;
            }
        }
    });
}

}  // namespace QZ_Korvcore_V3::ordinal_detail
