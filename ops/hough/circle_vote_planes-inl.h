// Included once per target (no include guard of its own): the counting of the plain circle votes
// in bit planes (circle_vote_planes.h), a vector register's bits of cells at once.
#if defined(KORV_OPS_HOUGH_CIRCLE_VOTE_PLANES_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_OPS_HOUGH_CIRCLE_VOTE_PLANES_INL_H_
#undef KORV_OPS_HOUGH_CIRCLE_VOTE_PLANES_INL_H_
#else
#define KORV_OPS_HOUGH_CIRCLE_VOTE_PLANES_INL_H_
#endif

#include <hwy/highway.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/image.h"
#include "ops/hough/circle_vote_planes.h"
#include "ops/hough/circle_votes.h"
#include "simd/hough_bit_adders-inl.h"
#include "simd/lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::hough_detail::HWY_NAMESPACE {

// A block's bits as words: bit i of word w is the cell 64 w + i of a block. As wide as the
// registers: eight planes of wider vectors and the adders' sums spill them.
using BlockBits = simd::HWY_NAMESPACE::NativeVector<std::uint64_t>::type;
inline constexpr std::int32_t kBlockWords = static_cast<std::int32_t>(sizeof(BlockBits) / 8);

namespace vote_planes {

// Vectors pass by reference: by value they would take another calling convention where the
// target has no 64-byte registers.
[[gnu::always_inline]] inline void Load(BlockBits& v, const std::uint8_t* p) { std::memcpy(&v, p, sizeof(v)); }

// The sum bit and the carry bit of a + b + c, bit by bit (sum may be a).
[[gnu::always_inline]] inline void Add3(BlockBits& carry, BlockBits& sum, const BlockBits& a, const BlockBits& b,
                                        const BlockBits& c) {
    // With AVX-512 one instruction each: the majority and the parity of three.
    simd::HWY_NAMESPACE::HoughMajorityParity(carry, sum, a, b, c);
}

// x[0 .. 8): byte g of x[b] goes to byte b of x[g], in every word.
[[gnu::always_inline]] inline void TransposeBytes(BlockBits (&x)[8]) {
    auto exchange = [&](int a, int b, int shift, std::uint64_t mask) {
        const BlockBits t = ((x[a] >> shift) ^ x[b]) & mask;
        x[b] ^= t;
        x[a] ^= t << shift;
    };
    // Written out, so that every vector stays in a register.
    exchange(0, 1, 8, 0x00FF00FF00FF00FFull), exchange(2, 3, 8, 0x00FF00FF00FF00FFull);
    exchange(4, 5, 8, 0x00FF00FF00FF00FFull), exchange(6, 7, 8, 0x00FF00FF00FF00FFull);
    exchange(0, 2, 16, 0x0000FFFF0000FFFFull), exchange(1, 3, 16, 0x0000FFFF0000FFFFull);
    exchange(4, 6, 16, 0x0000FFFF0000FFFFull), exchange(5, 7, 16, 0x0000FFFF0000FFFFull);
    exchange(0, 4, 32, 0x00000000FFFFFFFFull), exchange(1, 5, 32, 0x00000000FFFFFFFFull);
    exchange(2, 6, 32, 0x00000000FFFFFFFFull), exchange(3, 7, 32, 0x00000000FFFFFFFFull);
}

// Bit i of byte b goes to bit b of byte i, in every word.
[[gnu::always_inline]] inline void TransposeBits(BlockBits& x) {
    BlockBits t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
    x = x ^ t ^ (t << 7);
    t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
    x = x ^ t ^ (t << 14);
    t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
    x = x ^ t ^ (t << 28);
}

#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
// x[i] word c goes to x[c] word i: three rounds of exchanges between vectors w apart, of the
// words whose index has bit w set in one and clear in the other.
[[gnu::always_inline]] inline void TransposeWords(BlockBits (&x)[8]) {
    static constexpr BlockBits kLow[3] = {{0, 1, 2, 3, 8, 9, 10, 11}, {0, 1, 8, 9, 4, 5, 12, 13}, {0, 8, 2, 10, 4, 12, 6, 14}};
    static constexpr BlockBits kHigh[3] = {{4, 5, 6, 7, 12, 13, 14, 15}, {2, 3, 10, 11, 6, 7, 14, 15}, {1, 9, 3, 11, 5, 13, 7, 15}};
#pragma GCC unroll 3
    for (int r = 0; r < 3; ++r) {
        const int w = 4 >> r;
#pragma GCC unroll 8
        for (int i = 0; i < 8; ++i) {
            if ((i & w) != 0) continue;
            const BlockBits a = x[i], b = x[i + w];
            x[i] = __builtin_shuffle(a, b, kLow[r]);
            x[i + w] = __builtin_shuffle(a, b, kHigh[r]);
        }
    }
}
#endif

#if HWY_TARGET != HWY_AVX3 && HWY_TARGET != HWY_AVX3_DL
// Word w of x[u] holds the counts of cells 64 w + 8 u .. + 7: word w of each group of as many
// vectors as a vector has words makes one vector of counts, transposed in registers.
template <class V>
[[gnu::always_inline]] inline void StoreCountWords(const V (&x)[8], std::uint8_t* counts) {
    constexpr int kWords = sizeof(V) / 8;
    static_assert(kWords == 4 || kWords == 2);
#pragma GCC unroll 4
    for (int h = 0; h < 8 / kWords; ++h) {
        V column[kWords];
        if constexpr (kWords == 4) {
            const V &a = x[4 * h], &b = x[4 * h + 1], &c = x[4 * h + 2], &d = x[4 * h + 3];
            const V even0 = __builtin_shufflevector(a, b, 0, 4, 2, 6), odd0 = __builtin_shufflevector(a, b, 1, 5, 3, 7);
            const V even1 = __builtin_shufflevector(c, d, 0, 4, 2, 6), odd1 = __builtin_shufflevector(c, d, 1, 5, 3, 7);
            column[0] = __builtin_shufflevector(even0, even1, 0, 1, 4, 5);
            column[1] = __builtin_shufflevector(odd0, odd1, 0, 1, 4, 5);
            column[2] = __builtin_shufflevector(even0, even1, 2, 3, 6, 7);
            column[3] = __builtin_shufflevector(odd0, odd1, 2, 3, 6, 7);
        } else {
            column[0] = __builtin_shufflevector(x[2 * h], x[2 * h + 1], 0, 2);
            column[1] = __builtin_shufflevector(x[2 * h], x[2 * h + 1], 1, 3);
        }
#pragma GCC unroll 4
        for (int w = 0; w < kWords; ++w) std::memcpy(counts + 64 * w + sizeof(V) * h, &column[w], sizeof(V));
    }
}
#endif

// The block's counts of the planes, one byte per cell in cell order. After the byte transpose,
// word w of x[u] holds byte 8 w + u of every plane: the bits of cells 64 w + 8 u .. + 7, which
// the bit transpose makes their counts.
[[gnu::always_inline]] inline void CountsOf(const BlockBits (&plane)[8], std::uint8_t* counts) {
    BlockBits x[8];
    for (int b = 0; b < 8; ++b) x[b] = plane[b];
    TransposeBytes(x);
    for (int u = 0; u < 8; ++u) TransposeBits(x[u]);
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
    // Word u of x[w] now holds the counts of cells 64 w + 8 u .. + 7.
    TransposeWords(x);
    std::memcpy(counts, x, sizeof(x));
#else
    StoreCountWords(x, counts);
#endif
}

}  // namespace vote_planes

// A step's counts into acc (of the mask's image size), every cell written: modulo 256, so exact
// for fewer than 256 cells and what an 8-bit type's votes give. cells keeps no column offset
// beyond the mask's pad.
template <class T>
[[KORV_LINE_ALIGNED_LOOPS]]
void CountCircleVotes(const VoterBits& mask, const CircleCells& cells, NumImage<T>& acc) {
    using vote_planes::Add3;
    using vote_planes::Load;
    constexpr std::int32_t L = 64 * kBlockWords;  // the mask's Block()
    const std::int32_t height = acc.GetHeight(), width = acc.GetWidth();
    // Per cell, sorted by row offset: where its voters' bits lie from the accumulator row's start.
    std::vector<std::int64_t> offsets(cells.dx.size());
    for (std::int32_t dy = -cells.reach; dy <= cells.reach; ++dy)
        for (std::int64_t k = cells.rowAt[static_cast<std::size_t>(dy + cells.reach)];
             k < cells.rowAt[static_cast<std::size_t>(dy + cells.reach + 1)]; ++k)
            offsets[static_cast<std::size_t>(k)] = mask.Offset(dy, -std::int64_t{cells.dx[static_cast<std::size_t>(k)]});
    alignas(64) std::uint8_t counts[L];
    // Block by block down the rows: the mask rows the block reads stay in cache from row to row.
    for (std::int32_t x0 = 0, block = 0; x0 < width; x0 += L, ++block) {
        const std::int64_t offset = block * mask.BlockBytes();
        for (std::int32_t y = 0; y < height; ++y) {
            // The cells of row offsets dyLow .. dyHigh, whose voters' rows y - dy lie in the image.
            const std::int32_t dyLow = std::max(-cells.reach, y - (height - 1)), dyHigh = std::min(cells.reach, y);
            const auto first = static_cast<std::size_t>(cells.rowAt[static_cast<std::size_t>(dyLow + cells.reach)]);
            const auto last = static_cast<std::size_t>(cells.rowAt[static_cast<std::size_t>(dyHigh + cells.reach + 1)]);
            const std::uint8_t* const start = mask.RowStart(y);
            // Inputs go in groups of 16; the last group's missing ones read zeros.
            const std::size_t whole = first + (last - first) / 16 * 16;
            const std::uint8_t* rest[16];
            for (std::size_t k = 0; k < 16; ++k) rest[k] = whole + k < last ? start + offsets[whole + k] : mask.Zeros();
            T* row = acc.GetFirstPixelPtr() + static_cast<std::int64_t>(y) * width;
            // plane[b] holds bit b of every count; planes 0 to 3 take their inputs through the
            // adders, a carry out of plane 3 ripples into the planes above.
            // Cleared plane by plane: one clear of the whole array becomes a string store.
            const BlockBits none{};
            BlockBits plane[8];
            plane[0] = none, plane[1] = none, plane[2] = none, plane[3] = none;
            plane[4] = none, plane[5] = none, plane[6] = none, plane[7] = none;
            auto group = [&](auto load) {
                // The sum of inputs i and i + 1 into plane 0, the carry into twos. It and the loads
                // are inlined: GCC left them calls, one per pair of loads.
                auto addPair = [&](BlockBits& twos, int i) __attribute__((always_inline)) {
                    BlockBits a, b;
                    load(a, i);
                    load(b, i + 1);
                    Add3(twos, plane[0], plane[0], a, b);
                };
                BlockBits twosA, twosB, foursA, foursB, eightsA, eightsB, sixteens;
                // Inputs i to i + 7 into planes 0 to 2, the carry out of plane 2 into eights.
                auto addEight = [&](BlockBits& eights, int i) __attribute__((always_inline)) {
                    addPair(twosA, i);
                    addPair(twosB, i + 2);
                    Add3(foursA, plane[1], plane[1], twosA, twosB);
                    addPair(twosA, i + 4);
                    addPair(twosB, i + 6);
                    Add3(foursB, plane[1], plane[1], twosA, twosB);
                    Add3(eights, plane[2], plane[2], foursA, foursB);
                };
                addEight(eightsA, 0);
                addEight(eightsB, 8);
                Add3(sixteens, plane[3], plane[3], eightsA, eightsB);
#pragma GCC unroll 4
                for (int b = 4; b < 8; ++b) {
                    const BlockBits carry = plane[b] & sixteens;
                    plane[b] ^= sixteens;
                    sixteens = carry;
                }
            };
            const std::uint8_t* const at = start + offset;
            for (std::size_t k = first; k < whole; k += 16)
                group([&](BlockBits& v, int i) __attribute__((always_inline)) {
                    Load(v, at + offsets[k + static_cast<std::size_t>(i)]);
                });
            if (whole < last) group([&](BlockBits& v, int i) { Load(v, rest[i] + offset); });
            const std::int32_t n = std::min(L, width - x0);
            if constexpr (sizeof(T) == 1) {
                // A whole block goes straight into the row: a copy of a length unknown at compile
                // time is a library call per row.
                if (n == L) {
                    vote_planes::CountsOf(plane, reinterpret_cast<std::uint8_t*>(row + x0));
                    continue;
                }
                vote_planes::CountsOf(plane, counts);
                std::memcpy(row + x0, counts, static_cast<std::size_t>(n));
            } else {
                vote_planes::CountsOf(plane, counts);
                for (std::int32_t l = 0; l < n; ++l) row[x0 + l] = static_cast<T>(counts[l]);
            }
        }
    }
}

}  // namespace QZ_Korvcore_V3::hough_detail::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
