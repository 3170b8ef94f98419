#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/ordinal/byte_table.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "ops/ordinal/byte_blocks-inl.h"
#include "ops/ordinal/pixel_loops.h"
#include "simd/lane_ops-inl.h"
#include "simd/lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::ordinal_detail::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128
// p[i] = range[p[i] - first] (wrapping in 8 bits) for the whole vectors of p[0, n), each index
// below 16 * (kLow + kHigh); returns the bytes done.
template <int kLow, int kHigh>
[[KORV_LINE_ALIGNED_LOOPS]]
std::int64_t LookUpBlocks(const unsigned char* range, unsigned char first, unsigned char* p, std::int64_t n) {
    const hn::ScalableTag<std::uint8_t> d;
    const auto lanes = static_cast<std::int64_t>(hn::Lanes(d));
    const auto blocks = RangeBlocks<kLow, kHigh>::Load(range);
    const auto base = hn::Set(d, first);
    std::int64_t i = 0;
    for (; i + lanes <= n; i += lanes) hn::StoreU(blocks[hn::Sub(hn::LoadU(d, p + i), base)], d, p + i);
    return i;
}

// The same for 16-bit values through the low and the high bytes of their entries: the indices
// of two vectors packed into bytes (each 128-bit block's half of each in turn, an order the
// interleaves of the looked-up bytes undo); returns the values done. kOneHigh: every entry has
// the high byte highs[0] (a table of values within one 256-aligned window, such as the powers or
// stretches of 8-bit data held in 16 bits), so only the low bytes are looked up, half the shuffles.
template <int kLow, int kHigh, bool kOneHigh>
[[KORV_LINE_ALIGNED_LOOPS]]
std::int64_t LookUpWordBlocks(const unsigned char* lows, const unsigned char* highs, std::uint16_t first,
                              std::uint16_t* p, std::int64_t n) {
    const hn::ScalableTag<std::uint8_t> d8;
    const hn::ScalableTag<std::uint16_t> d16;
    const auto lanes = static_cast<std::int64_t>(hn::Lanes(d16));
    const auto low = RangeBlocks<kLow, kHigh>::Load(lows);
    [[maybe_unused]] const auto high = kOneHigh ? RangeBlocks<kLow, kHigh>{} : RangeBlocks<kLow, kHigh>::Load(highs);
    const auto oneHigh = hn::Set(d8, highs[0]);
    const auto base = hn::Set(d16, first);
    std::int64_t i = 0;
    for (; i + 2 * lanes <= n; i += 2 * lanes) {
        const auto a = hn::Sub(hn::LoadU(d16, p + i), base);
        const auto b = hn::Sub(hn::LoadU(d16, p + i + lanes), base);
        const auto index = simd::HWY_NAMESPACE::PackBlocksU8(d8, a, b);
        const auto lo = low[index];
        auto hi = oneHigh;
        if constexpr (!kOneHigh) hi = high[index];
        hn::StoreU(hn::BitCast(d16, hn::InterleaveLower(d8, lo, hi)), d16, p + i);
        hn::StoreU(hn::BitCast(d16, hn::InterleaveUpper(d8, lo, hi)), d16, p + i + lanes);
    }
    return i;
}

// The loops for a range of at most 16 * (k + 1) entries, at k.
using BlockLoop = std::int64_t (*)(const unsigned char*, unsigned char, unsigned char*, std::int64_t);
using WordBlockLoop = std::int64_t (*)(const unsigned char*, const unsigned char*, std::uint16_t, std::uint16_t*,
                                       std::int64_t);
template <int... k>
constexpr std::array<BlockLoop, sizeof...(k)> MakeBlockLoops(std::integer_sequence<int, k...>) {
    return {&LookUpBlocks<(k < 8 ? k + 1 : 8), (k < 8 ? 0 : k - 7)>...};
}
template <bool kOneHigh, int... k>
constexpr std::array<WordBlockLoop, sizeof...(k)> MakeWordBlockLoops(std::integer_sequence<int, k...>) {
    return {&LookUpWordBlocks<(k < 8 ? k + 1 : 8), (k < 8 ? 0 : k - 7), kOneHigh>...};
}

inline std::size_t BlocksLess1(std::int64_t count) {
    return static_cast<std::size_t>((count + 15) / 16 - 1);
}
#endif

// table[p[i]] over p[0, n) for a range of `count` entries from `first` (all of p's bytes lie in
// it): one byte shuffle per 16 entries of the range, so a narrow range costs less.
void LookUpBlockRange(const unsigned char table[256], unsigned char first, std::int64_t count, unsigned char* p,
                      std::int64_t n) {
    std::int64_t i = 0;
#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128
    static constexpr std::array<BlockLoop, 16> kBlockLoops = MakeBlockLoops(std::make_integer_sequence<int, 16>{});
    alignas(64) unsigned char range[256] = {};
    for (std::int64_t k = 0; k < count; ++k) range[k] = table[static_cast<unsigned char>(first + k)];
    i = kBlockLoops[BlocksLess1(count)](range, first, p, n);
#else
    static_cast<void>(first), static_cast<void>(count);
#endif
    for (; i < n; ++i) p[i] = table[p[i]];
}

[[KORV_LINE_ALIGNED_LOOPS]]
void LookUpWords(const std::uint16_t* table, std::int64_t count, std::uint16_t first, std::uint16_t* p,
                 std::int64_t n) {
    std::int64_t i = 0;
#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128
    if (count <= kPermutedWords) {
        static constexpr std::array<WordBlockLoop, 16> kWordBlockLoops =
            MakeWordBlockLoops<false>(std::make_integer_sequence<int, 16>{});
        static constexpr std::array<WordBlockLoop, 16> kWordLowBlockLoops =
            MakeWordBlockLoops<true>(std::make_integer_sequence<int, 16>{});
        alignas(64) unsigned char lows[256] = {}, highs[256] = {};
        bool oneHigh = true;
        for (std::int64_t k = 0; k < count; ++k) {
            lows[k] = static_cast<unsigned char>(table[k]);
            highs[k] = static_cast<unsigned char>(table[k] >> 8);
            oneHigh &= highs[k] == highs[0];
        }
        i = (oneHigh ? kWordLowBlockLoops : kWordBlockLoops)[BlocksLess1(count)](lows, highs, first, p, n);
    }
#else
    static_cast<void>(count);
#endif
    // Eight look-ups before their stores: stored and loaded in turn, each look-up waits for the
    // processor to rule out that the store before it changed its table entry.
    for (; i + 8 <= n; i += 8) {
        std::uint16_t looked[8];
        for (int k = 0; k < 8; ++k) looked[k] = table[static_cast<std::uint16_t>(p[i + k] - first)];
        for (int k = 0; k < 8; ++k) p[i + k] = looked[k];
    }
    for (; i < n; ++i) p[i] = table[static_cast<std::uint16_t>(p[i] - first)];
}

}  // namespace QZ_Korvcore_V3::ordinal_detail::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3::ordinal_detail {

void LookUpBytes(const unsigned char table[256], unsigned char* p, std::int64_t n) {
    KORV_DISPATCH(LookUpBlockRange)(table, 0, 256, p, n);
}

void LookUpByteRange(const unsigned char table[256], unsigned char first, std::int64_t count, unsigned char* p,
                     std::int64_t n) {
    KORV_DISPATCH(LookUpBlockRange)(table, first, count, p, n);
}

void LookUpWords(const std::uint16_t* table, std::int64_t count, std::uint16_t first, std::uint16_t* p,
                 std::int64_t n) {
    KORV_DISPATCH(LookUpWords)(table, count, first, p, n);
}

}  // namespace QZ_Korvcore_V3::ordinal_detail
#endif
