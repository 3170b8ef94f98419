#pragma once
// The pixel loop of an expensive rule of the value alone over 32- and 64-bit pixels (a power):
// each piece remembers the results of the values it met last, in a small table keyed by the
// value's bits, so an image of few distinct values (one made from 8-, 12- or 16-bit data)
// computes each of them about once. The rule is a plain function of the value, so a remembered
// result is the one it would compute again; a value met anew costs a look-up more than the rule.

#include <bit>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "core/base/parallel_loop.h"
#include "core/image_classes.h"
#include "parallel/mcp_calib.h"
#include "ops/ordinal/pixel_loops.h"

namespace QZ_Korvcore_V3::ordinal_detail {

// Results remembered per piece: small enough for the first- or second-level cache.
inline constexpr int kRememberedBits = 12;

template <class T, class F>
void MapRememberedValues(OpCode op, OrdImage<T>& image, F f) {
    static_assert(sizeof(T) == 4 || sizeof(T) == 8);
    using Bits = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
    struct Slot {
        Bits key;
        T value;
    };
    const auto n = static_cast<std::int32_t>(image.NrPixels());
    // An image with fewer pixels than the table has slots gains nothing from it.
    if (n < (1 << kRememberedBits)) return MapPixels(op, image, f);
    T* pixels = image.GetFirstPixelPtr();
    // Every slot starts as the result of 0 (+0.0), whose bits are all zero.
    const Slot start{Bits{0}, f(T{0})};
    ParallelRanges(UseParallel(op, n), n, [=](std::int64_t begin, std::int64_t end) {
        std::vector<Slot> slots(std::size_t{1} << kRememberedBits, start);
        Slot* table = slots.data();
        for (std::int64_t i = begin; i < end; ++i) {
            const auto bits = std::bit_cast<Bits>(pixels[i]);
            // A multiplicative hash: the top bits mix every bit of the value.
            constexpr Bits kMix = sizeof(T) == 4 ? Bits(0x9E3779B1u) : Bits(0x9E3779B97F4A7C15ull);
            Slot& slot = table[static_cast<Bits>(bits * kMix) >> (8 * sizeof(Bits) - kRememberedBits)];
            if (slot.key != bits) slot = {bits, f(pixels[i])};
            pixels[i] = slot.value;
        }
    });
}

}  // namespace QZ_Korvcore_V3::ordinal_detail
