// One part of every pixel of kParts equal parts (a channel of a colour pixel, a band of an
// interleaved image) written from a value per pixel, a vector of pixels at a time: the vectors
// holding the pixels are read, blended with the values moved to the places of that part and
// written whole: stores of single parts kParts apart stay scalar.
// Included once per target (no include guard of its own), inside or outside a per-target
// region: part_blend::StorePart names the target's from the target's own namespace
// (simd/part_blend.h gives it to code compiled once).

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include <hwy/highway.h>

#include "simd/lanes-inl.h"

#if defined(KORV_SIMD_PART_BLEND_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_SIMD_PART_BLEND_INL_H_
#undef KORV_SIMD_PART_BLEND_INL_H_
#else
#define KORV_SIMD_PART_BLEND_INL_H_
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE::part_blend {

// A register-wide vector of unsigned integers of `Bytes` bytes: the shuffles of a vector wider
// than the registers are moved element by element.
template <std::size_t Bytes>
struct LanesOf {
    using Part = std::conditional_t<Bytes == 1, std::uint8_t,
                                    std::conditional_t<Bytes == 2, std::uint16_t,
                                                       std::conditional_t<Bytes == 4, std::uint32_t, std::uint64_t>>>;
    static_assert(sizeof(Part) == Bytes);
    typedef typename simd::HWY_NAMESPACE::NativeVector<Part>::type type;
};

// to[i * kParts + index] = valueAt(i) for i below n (index below kParts).
template <std::int64_t kParts, class T, class ValueAt>
void StorePart(T* to, std::int64_t n, std::int64_t index, ValueAt&& valueAt) {
    using Bits = typename LanesOf<sizeof(T)>::Part;
    using Lanes = typename LanesOf<sizeof(T)>::type;
    constexpr int kLanes = static_cast<int>(sizeof(Lanes) / sizeof(T));  // also the pixels of a block
    constexpr int kVectors = static_cast<int>(kParts);                   // vectors of a block's pixels
    // Per vector of a block, the lanes that hold the part.
    Lanes mine[kVectors];
    for (int q = 0; q < kVectors; ++q)
        for (int l = 0; l < kLanes; ++l) mine[q][l] = (q * kLanes + l) % kParts == index ? static_cast<Bits>(~Bits{0}) : Bits{0};
    std::int64_t i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        T values[kLanes];
#pragma omp simd
        for (int k = 0; k < kLanes; ++k) values[k] = valueAt(i + k);
        Lanes lanes;
        if constexpr (sizeof(Lanes) == 64) {
            std::memcpy(&lanes, values, sizeof lanes);
        } else {
            // Read in halves: GCC copies a plain loop in stores of 16 bytes, which a whole
            // 32-byte read of them waits for.
            typedef Bits Half __attribute__((vector_size(sizeof(Lanes) / 2)));
            Half low, high;
            std::memcpy(&low, values, sizeof low);
            std::memcpy(&high, values + kLanes / 2, sizeof high);
            [&]<int... L>(std::integer_sequence<int, L...>) {
                lanes = __builtin_shufflevector(low, high, L...);
            }(std::make_integer_sequence<int, kLanes>{});
        }
        auto* block = reinterpret_cast<unsigned char*>(to + i * kParts);
        [&]<int... Q>(std::integer_sequence<int, Q...>) {
            ([&] {
                constexpr int q = Q;
                // Lane l of vector q is part (q·kLanes + l) % kParts of pixel (q·kLanes + l) / kParts.
                // Set through a reference: a vector wider than the registers returned from a call
                // has a calling convention of its own.
                Lanes moved;
                [&]<int... L>(std::integer_sequence<int, L...>) {
                    moved = __builtin_shufflevector(lanes, lanes, ((q * kLanes + L) / kParts)...);
                }(std::make_integer_sequence<int, kLanes>{});
                Lanes old;
                std::memcpy(&old, block + q * sizeof(Lanes), sizeof old);
                const Lanes blended = (moved & mine[q]) | (old & ~mine[q]);
                std::memcpy(block + q * sizeof(Lanes), &blended, sizeof blended);
            }(), ...);
        }(std::make_integer_sequence<int, kVectors>{});
    }
    for (; i < n; ++i) to[i * kParts + index] = valueAt(i);
}

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE::part_blend
HWY_AFTER_NAMESPACE();

#endif
