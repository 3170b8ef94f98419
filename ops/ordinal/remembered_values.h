#pragma once
// The pixel loop of an expensive rule of the value alone over 32- and 64-bit pixels (a power):
// each thread remembers the results of the values it met last, in a table keyed by the value's
// bits, so an image of few distinct values (one made from 8-, 12- or 16-bit data) computes each
// of them about once. The rule is a plain function of the value, so a remembered result is the
// one it would compute again; a value met anew costs a look-up more than the rule. Pixels that
// are integers of a short range have their results listed instead, a cheaper look-up.

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "base/scratch_memory.h"
#include "core/image_classes.h"
#include "ops/ordinal/pixel_loops.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"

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

// A thread's slots, kept (by the scratch owner) from one piece of a loop to the next it runs: the pieces after its first
// start with the results met so far rather than computing them again (an image of a few hundred
// values, cut into a few dozen pieces, otherwise computes each value once per piece). `loop`
// names the loop that filled them; a new loop empties them first: only the pairs the last loop
// filled, unless it filled too many to list.
template <class T>
struct RememberedTable {
    using Slot = RememberedSlot<T>;
    static constexpr std::size_t kPairs = kRememberedPairs<T>;
    static constexpr std::size_t kMostListed = kPairs / 4;

    std::uint64_t loop = 0;
    std::vector<Slot> slots;
    std::vector<std::uint32_t> filled;  // the pairs given a result since the loop started
    bool unlisted = true;               // some pair was filled but not listed (or none is empty yet)

    std::size_t Bytes() const { return slots.capacity() * sizeof(Slot) + filled.capacity() * sizeof(std::uint32_t); }

    void Start(std::uint64_t newLoop) {
        if (unlisted) {
            slots.resize(2 * kPairs);
            for (std::size_t p = 0; p < kPairs; ++p) slots[2 * p] = slots[2 * p + 1] = Slot::Empty(p);
            filled.reserve(kMostListed);
        } else {
            for (const std::uint32_t p : filled) slots[2 * p] = slots[2 * p + 1] = Slot::Empty(p);
        }
        filled.clear();
        unlisted = false;
        loop = newLoop;
    }

    void Filled(std::size_t pair) {
        if (filled.size() < kMostListed) filled.push_back(static_cast<std::uint32_t>(pair));
        else unlisted = true;
    }
};

inline std::atomic<std::uint64_t> rememberedLoops{0};


// Replaces the 32-bit pixels of p[i, end) by their remembered results, 16 pixels at a time (8
// with 256-bit registers), up to the first such step with a pixel in neither slot of its pair,
// or fewer pixels left; returns where it stopped (i itself where the processor lacks the vector
// form).
std::int64_t FindRemembered(const RememberedSlot<float>* slots, std::uint32_t* p, std::int64_t i, std::int64_t end);
std::int64_t FindRemembered(const RememberedSlot<int>* slots, std::uint32_t* p, std::int64_t i, std::int64_t end);

// Images made from 8-bit data, whatever their type: results of the 256 integers from `first`
// on, listed per thread as they are met, and looked up a vector at a time in byte permutes,
// where a look-up in the remembered slots takes gathers. A real pixel is listed when its bits
// are those of the integer's float (so -0 and NaN are not).
inline constexpr int kListedValues = 256;
#if defined(__AVX512VBMI__) && defined(__AVX512BW__)
inline constexpr bool kListsInLanes = true;
#else
inline constexpr bool kListsInLanes = false;
#endif

struct ListedResults {
    std::uint64_t loop = 0;
    alignas(64) std::uint8_t bytes[4][kListedValues];  // each result's bytes, the lowest first
    alignas(64) std::uint8_t known[kListedValues];     // 0xFF where the result is listed
};

// The place of v in the list from `first`, or -1. `first` keeps the list's floats exact.
template <class T>
int ListedIndex(T v, std::int32_t first) {
    if constexpr (std::is_integral_v<T>) {
        const std::uint32_t k = static_cast<std::uint32_t>(v) - static_cast<std::uint32_t>(first);
        return k < kListedValues ? static_cast<int>(k) : -1;
    } else {
        const auto low = static_cast<float>(first);
        if (!(v >= low && v < low + kListedValues)) return -1;
        const std::int32_t k = static_cast<std::int32_t>(v) - first;
        return std::bit_cast<std::uint32_t>(static_cast<float>(first + k)) == std::bit_cast<std::uint32_t>(v) ? k : -1;
    }
}

// The first of the listed integers for an image whose smallest value is min: min itself when it
// is one (for reals, one whose list stays within the floats' exact integers), else 0.
template <class T>
std::int32_t ListFrom(T min) {
    if constexpr (std::is_integral_v<T>) {
        return min;
    } else {
        constexpr float kExact = 16777216.0f - kListedValues;
        if (!(min >= -kExact && min <= kExact)) return 0;
        const auto whole = static_cast<std::int32_t>(min);
        return static_cast<float>(whole) == min ? whole : 0;
    }
}

// Replaces the 32-bit pixels of p[i, end) by their listed results, 64 pixels at a time, up to
// the first 64 with a pixel not listed, or fewer than 64 left; returns where it stopped (i
// itself where the processor lacks byte permutes). `floats` reads the pixels as floats.
std::int64_t FindListed(const ListedResults& listed, std::int32_t first, bool floats, std::uint32_t* p,
                        std::int64_t i, std::int64_t end);

// The pixel's result from its pair of slots, or computed and remembered: a value in neither slot
// takes the first, the old value moving to the second, so two values met in turn that pick the
// same pair both stay. filled(pair index) is told of a computed result.
template <class T, class F, class Filled>
void LookUpOrRemember(RememberedSlot<T>* table, T* pixel, const F& f, Filled&& filled) {
    using Slot = RememberedSlot<T>;
    const auto bits = std::bit_cast<typename Slot::Bits>(*pixel);
    const std::size_t p = Slot::PairOf(bits);
    Slot* pair = table + 2 * p;
    if (pair[0].key == bits) {
        *pixel = pair[0].value;
    } else if (pair[1].key == bits) {
        *pixel = pair[1].value;
    } else {
        pair[1] = pair[0];
        pair[0] = {bits, f(*pixel)};
        *pixel = pair[0].value;
        filled(p);
    }
}

// Lists the result of the integer at place k.
template <class T>
void List(ListedResults& listed, int k, T result) {
    const auto bits = std::bit_cast<std::uint32_t>(result);
    for (int b = 0; b < 4; ++b) listed.bytes[b][k] = static_cast<std::uint8_t>(bits >> (8 * b));
    listed.known[k] = 0xFF;
}

// The pixels not offered to the list after it first served no vector of them.
inline constexpr std::int64_t kFirstUnlisted = 1024;

// listFrom: the first of the integers whose results are listed (32-bit pixels); the image's
// smallest value where it is known.
template <class T, class F>
void MapRememberedValues(OpCode op, OrdImage<T>& image, F f, std::int32_t listFrom = 0) {
    static_assert(sizeof(T) == 4 || sizeof(T) == 8);
    using Slot = RememberedSlot<T>;
    using Bits = typename Slot::Bits;
    const auto n = static_cast<std::int32_t>(image.NrPixels());
    if (n < kRememberedFrom) return MapPixels(op, image, f);
    T* pixels = image.GetFirstPixelPtr();
    const std::uint64_t loop = rememberedLoops.fetch_add(1, std::memory_order_relaxed) + 1;
    if constexpr (sizeof(T) == 8) {
        // 64-bit pixels go one by one in a table started afresh, every slot as the result of 0
        // (+0.0, all bits zero): gathers of their keys and results, and the table above, measured
        // slower than this plain loop.
        const Slot start{Bits{0}, f(T{0})};
        ParallelRanges(UseParallel(op, n), n, [=](std::int64_t begin, std::int64_t end) {
            const ScratchLease<RememberedTable<T>> lease;
            RememberedTable<T>& mine = *lease;
            if (mine.loop != loop) {
                mine.slots.assign(2 * kRememberedPairs<T>, start);
                mine.loop = loop;
                mine.unlisted = true;  // the slots hold this loop's results of 0
            }
            Slot* table = mine.slots.data();
            for (std::int64_t i = begin; i < end; ++i) LookUpOrRemember(table, pixels + i, f, [](std::size_t) {});
        });
    } else {
        ParallelRanges(UseParallel(op, n), n, [=](std::int64_t begin, std::int64_t end) {
            const ScratchLease<RememberedTable<T>> lease;
            RememberedTable<T>& mine = *lease;
            if (mine.loop != loop) mine.Start(loop);
            Slot* table = mine.slots.data();
            const ScratchLease<ListedResults> listedLease;
            ListedResults& listed = *listedLease;
            if (kListsInLanes && listed.loop != loop) {
                std::fill(std::begin(listed.known), std::end(listed.known), std::uint8_t{0});
                listed.loop = loop;
            }
            auto* bits = reinterpret_cast<Bits*>(pixels);
            // Vectors of pixels whose results are all listed, or else all remembered, go at once;
            // the vector that stopped them goes pixel by pixel, its results remembered (for the
            // vectors of listed and other values) and listed. Where the list serves no vector,
            // the pixels after are not offered to it for a stretch that doubles each time: an
            // image of other values then pays for it a few times, not once every page.
            std::int64_t unlisted = kFirstUnlisted;
            for (std::int64_t i = begin; i < end;) {
                std::int64_t stop = end;
                if constexpr (kListsInLanes) {
                    const std::int64_t from = i;
                    i = FindListed(listed, listFrom, std::is_floating_point_v<T>, bits, i, end);
                    if (i == from) {
                        stop = i + std::min(unlisted, end - i);
                        unlisted = 2 * std::min(unlisted, end);
                    } else {
                        stop = std::min<std::int64_t>(end, i + 64);
                        unlisted = kFirstUnlisted;
                    }
                }
                while (i < stop) {
                    i = FindRemembered(table, bits, i, stop);
                    for (const std::int64_t next = std::min<std::int64_t>(stop, i + 16); i < next; ++i) {
                        const int k = kListsInLanes ? ListedIndex(pixels[i], listFrom) : -1;
                        LookUpOrRemember(table, pixels + i, f, [&mine](std::size_t p) { mine.Filled(p); });
                        if (k >= 0 && listed.known[k] == 0) List(listed, k, pixels[i]);
                    }
                }
            }
        });
    }
}

}  // namespace QZ_Korvcore_V3::ordinal_detail
