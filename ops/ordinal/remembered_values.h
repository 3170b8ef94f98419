#pragma once
// The pixel loop of an expensive rule of the value alone over 32- and 64-bit pixels (a power):
// each thread remembers the results of the values it met last, in a table keyed by the value's
// bits, so an image of few distinct values (one made from 8-, 12- or 16-bit data) computes each
// of them about once. The rule is a plain function of the value, so a remembered result is the
// one it would compute again; a value met anew costs a look-up more than the rule.
// Include it in the HWY_ONCE part of a source compiled per target (it uses MapPixels).

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "base/scratch_memory.h"
#include "core/image_classes.h"
#include "ops/ordinal/pixel_loops-inl.h"
#include "ops/ordinal/remembered_slots.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"

namespace QZ_Korvcore_V3::ordinal_detail {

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

template <class T, class F>
void MapRememberedValues(OpCode op, OrdImage<T>& image, F f) {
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
            auto* bits = reinterpret_cast<Bits*>(pixels);
            // Vectors of pixels whose results are all remembered go at once; the vector that
            // stopped them goes pixel by pixel, its results remembered.
            for (std::int64_t i = begin; i < end;) {
                i = FindRemembered(table, bits, i, end);
                for (const std::int64_t next = std::min<std::int64_t>(end, i + 16); i < next; ++i)
                    LookUpOrRemember(table, pixels + i, f, [&mine](std::size_t p) { mine.Filled(p); });
            }
        });
    }
}

}  // namespace QZ_Korvcore_V3::ordinal_detail
