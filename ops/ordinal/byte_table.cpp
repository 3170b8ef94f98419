#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "ops/ordinal/byte_permutes.h"
#include "ops/ordinal/pixel_loops.h"

#if defined(__AVX512BW__)
#include <immintrin.h>
#endif

namespace QZ_Korvcore_V3::ordinal_detail {

#ifdef KORV_BYTE_BLOCKS
namespace {
// A range of up to 256 entries from index 0: indices from 128 on are looked up in its second
// half by the index with its top bit flipped, which the first half's blocks take as negative.
template <int kLow, int kHigh>
struct RangeBlocks {
    ByteBlocks<kLow> low;
    ByteBlocks<kHigh ? kHigh : 1> high;

    static RangeBlocks Load(const unsigned char (&range)[256]) {
        return {ByteBlocks<kLow>::Load(range), ByteBlocks<kHigh ? kHigh : 1>::Load(range + 128)};
    }
    // Every index below 16 * (kLow + kHigh).
    __m256i operator[](__m256i index) const {
        const __m256i r = low[index];
        if constexpr (kHigh == 0) return r;
        else return _mm256_or_si256(r, high[_mm256_xor_si256(index, _mm256_set1_epi8(static_cast<char>(0x80)))]);
    }
};

// p[i] = range[p[i] - first] (wrapping in 8 bits) for the whole vectors of p[0, n), each index
// below 16 * (kLow + kHigh); returns the bytes done.
template <int kLow, int kHigh>
[[KORV_LINE_ALIGNED_LOOPS]]
std::int64_t LookUpBlocks(const unsigned char (&range)[256], unsigned char first, unsigned char* p, std::int64_t n) {
    const auto blocks = RangeBlocks<kLow, kHigh>::Load(range);
    const __m256i base = _mm256_set1_epi8(static_cast<char>(first));
    std::int64_t i = 0;
    for (; i + 32 <= n; i += 32) {
        auto* at = reinterpret_cast<__m256i*>(p + i);
        _mm256_storeu_si256(at, blocks[_mm256_sub_epi8(_mm256_loadu_si256(at), base)]);
    }
    return i;
}

// The same for 16-bit values through the low and the high bytes of their entries: the indices
// of two vectors packed into bytes (each 128-bit lane's half of each in turn, an order the
// unpacks of the looked-up bytes undo); returns the values done. kOneHigh: every entry has the
// high byte highs[0] (a table of values within one 256-aligned window, such as the powers or
// stretches of 8-bit data held in 16 bits), so only the low bytes are looked up, half the shuffles.
template <int kLow, int kHigh, bool kOneHigh>
[[KORV_LINE_ALIGNED_LOOPS]]
std::int64_t LookUpWordBlocks(const unsigned char (&lows)[256], const unsigned char (&highs)[256], std::uint16_t first,
                              std::uint16_t* p, std::int64_t n) {
    const auto low = RangeBlocks<kLow, kHigh>::Load(lows);
    [[maybe_unused]] const auto high = kOneHigh ? RangeBlocks<kLow, kHigh>{} : RangeBlocks<kLow, kHigh>::Load(highs);
    const __m256i oneHigh = _mm256_set1_epi8(static_cast<char>(highs[0]));
    const __m256i base = _mm256_set1_epi16(static_cast<short>(first));
    std::int64_t i = 0;
    for (; i + 32 <= n; i += 32) {
        auto* at = reinterpret_cast<__m256i*>(p + i);
        const __m256i a = _mm256_sub_epi16(_mm256_loadu_si256(at), base);
        const __m256i b = _mm256_sub_epi16(_mm256_loadu_si256(at + 1), base);
        const __m256i index = _mm256_packus_epi16(a, b);
        const __m256i lo = low[index];
        __m256i hi = oneHigh;
        if constexpr (!kOneHigh) hi = high[index];
        _mm256_storeu_si256(at, _mm256_unpacklo_epi8(lo, hi));
        _mm256_storeu_si256(at + 1, _mm256_unpackhi_epi8(lo, hi));
    }
    return i;
}

// The loops for a range of at most 16 * (k + 1) entries, at k.
using BlockLoop = std::int64_t (*)(const unsigned char (&)[256], unsigned char, unsigned char*, std::int64_t);
using WordBlockLoop = std::int64_t (*)(const unsigned char (&)[256], const unsigned char (&)[256], std::uint16_t,
                                       std::uint16_t*, std::int64_t);
template <int... k>
constexpr std::array<BlockLoop, sizeof...(k)> MakeBlockLoops(std::integer_sequence<int, k...>) {
    return {&LookUpBlocks<(k < 8 ? k + 1 : 8), (k < 8 ? 0 : k - 7)>...};
}
template <bool kOneHigh, int... k>
constexpr std::array<WordBlockLoop, sizeof...(k)> MakeWordBlockLoops(std::integer_sequence<int, k...>) {
    return {&LookUpWordBlocks<(k < 8 ? k + 1 : 8), (k < 8 ? 0 : k - 7), kOneHigh>...};
}
constexpr std::array<BlockLoop, 16> kBlockLoops = MakeBlockLoops(std::make_integer_sequence<int, 16>{});
constexpr std::array<WordBlockLoop, 16> kWordBlockLoops =
    MakeWordBlockLoops<false>(std::make_integer_sequence<int, 16>{});
constexpr std::array<WordBlockLoop, 16> kWordLowBlockLoops =
    MakeWordBlockLoops<true>(std::make_integer_sequence<int, 16>{});

std::size_t BlocksLess1(std::int64_t count) {
    return static_cast<std::size_t>((count + 15) / 16 - 1);
}

// LookUpByteRange in byte shuffles: one per 16 entries of the range, so a narrow range costs less.
void LookUpBlockRange(const unsigned char table[256], unsigned char first, std::int64_t count, unsigned char* p,
                      std::int64_t n) {
    alignas(32) unsigned char range[256] = {};
    for (std::int64_t k = 0; k < count; ++k) range[k] = table[static_cast<unsigned char>(first + k)];
    std::int64_t i = kBlockLoops[BlocksLess1(count)](range, first, p, n);
    for (; i < n; ++i) p[i] = table[p[i]];
}

// The whole vectors of LookUpWords for a table of at most 256 entries; returns the values done.
std::int64_t LookUpWordBlockRange(const std::uint16_t* table, std::int64_t count, std::uint16_t first,
                                  std::uint16_t* p, std::int64_t n) {
    alignas(32) unsigned char lows[256] = {}, highs[256] = {};
    bool oneHigh = true;
    for (std::int64_t k = 0; k < count; ++k) {
        lows[k] = static_cast<unsigned char>(table[k]);
        highs[k] = static_cast<unsigned char>(table[k] >> 8);
        oneHigh &= highs[k] == highs[0];
    }
    if (oneHigh) return kWordLowBlockLoops[BlocksLess1(count)](lows, highs, first, p, n);
    return kWordBlockLoops[BlocksLess1(count)](lows, highs, first, p, n);
}
}  // namespace
#endif

[[KORV_LINE_ALIGNED_LOOPS]]
void LookUpBytes(const unsigned char table[256], unsigned char* p, std::int64_t n) {
#ifdef KORV_BYTE_BLOCKS
    LookUpBlockRange(table, 0, 256, p, n);
#else
    std::int64_t i = 0;
#if defined(__AVX512VBMI__) && defined(__AVX512BW__)
    // Two 128-byte permutes cover the table's halves; the byte's top bit picks the half. The
    // same 512-bit loop for images past the caches: a 256-bit form has twice the permutes per
    // byte, and the permutes, not the memory, set the pace.
    const ByteTableLanes lanes = ByteTableLanes::Load(table);
    for (; i + 64 <= n; i += 64) _mm512_storeu_si512(p + i, lanes[_mm512_loadu_si512(p + i)]);
#endif
    for (; i < n; ++i) p[i] = table[p[i]];
#endif
}

[[KORV_LINE_ALIGNED_LOOPS]]
void LookUpByteRange(const unsigned char table[256], [[maybe_unused]] unsigned char first, std::int64_t count,
                     unsigned char* p, std::int64_t n) {
#ifdef KORV_BYTE_BLOCKS
    LookUpBlockRange(table, first, count, p, n);
#else
    if (count > 128) return LookUpBytes(table, p, n);
    std::int64_t i = 0;
#if defined(__AVX512VBMI__) && defined(__AVX512BW__)
    // The range's entries from index 0 (v - first, wrapping in 8 bits): one or two vectors,
    // one permute per 64 bytes instead of two and a blend. (The zero-masked permute with
    // every lane set is the plain one, without the undefined vector GCC 12 warns about.)
    alignas(64) unsigned char range[128] = {};
    for (std::int64_t k = 0; k < count; ++k) range[k] = table[static_cast<unsigned char>(first + k)];
    const __m512i r0 = _mm512_load_si512(range), r1 = _mm512_load_si512(range + 64);
    const __m512i base = _mm512_set1_epi8(static_cast<char>(first));
    if (count <= 64) {
        for (; i + 64 <= n; i += 64) {
            const __m512i index = _mm512_sub_epi8(_mm512_loadu_si512(p + i), base);
            _mm512_storeu_si512(p + i, _mm512_maskz_permutexvar_epi8(~__mmask64{0}, index, r0));
        }
    } else {
        for (; i + 64 <= n; i += 64) {
            const __m512i index = _mm512_sub_epi8(_mm512_loadu_si512(p + i), base);
            _mm512_storeu_si512(p + i, _mm512_permutex2var_epi8(r0, index, r1));
        }
    }
#endif
    for (; i < n; ++i) p[i] = table[p[i]];
#endif
}

[[KORV_LINE_ALIGNED_LOOPS]]
void LookUpWords(const std::uint16_t* table, [[maybe_unused]] std::int64_t count, std::uint16_t first, std::uint16_t* p,
                 std::int64_t n) {
    std::int64_t i = 0;
#if defined(__AVX512VBMI__) && defined(__AVX512BW__)
    if (count <= kPermutedWords) {
        // The entries' low and high bytes in two byte tables, looked up as LookUpBytes does: 64
        // values take four byte permutes where the word permutes below take eight. Every index
        // fits a byte; the pack puts two vectors' indices into the halves of each 128-bit lane,
        // an order the unpacks of the results undo.
        alignas(64) unsigned char low[kPermutedWords] = {}, high[kPermutedWords] = {};
        for (std::int64_t k = 0; k < count; ++k) {
            low[k] = static_cast<unsigned char>(table[k]);
            high[k] = static_cast<unsigned char>(table[k] >> 8);
        }
        const ByteTableLanes lows = ByteTableLanes::Load(low), highs = ByteTableLanes::Load(high);
        const __m512i base = _mm512_set1_epi16(static_cast<short>(first));
        for (; i + 64 <= n; i += 64) {
            const __m512i a = _mm512_sub_epi16(_mm512_loadu_si512(p + i), base);
            const __m512i b = _mm512_sub_epi16(_mm512_loadu_si512(p + i + 32), base);
            const __m512i index = _mm512_packus_epi16(a, b);
            const __m512i lo = lows[index], hi = highs[index];
            _mm512_storeu_si512(p + i, _mm512_unpacklo_epi8(lo, hi));
            _mm512_storeu_si512(p + i + 32, _mm512_unpackhi_epi8(lo, hi));
        }
    }
#endif
#if defined(__AVX512BW__)
    if (count <= kPermutedWords) {
        // What is left of the 64-value steps, or every value where the processor has no byte
        // permute: the table in eight vectors of 32 entries; a two-vector permute picks an entry
        // of each 64 by the index's low six bits, bits 6 and 7 pick among the four results.
        alignas(64) std::uint16_t padded[kPermutedWords] = {};
        for (std::int64_t k = 0; k < count; ++k) padded[k] = table[k];
        __m512i t[8];
        for (int k = 0; k < 8; ++k) t[k] = _mm512_load_si512(padded + 32 * k);
        const __m512i base = _mm512_set1_epi16(static_cast<short>(first));
        const __m512i bit6 = _mm512_set1_epi16(64), bit7 = _mm512_set1_epi16(128);
        for (; i + 32 <= n; i += 32) {
            const __m512i index = _mm512_sub_epi16(_mm512_loadu_si512(p + i), base);
            const __m512i r0 = _mm512_permutex2var_epi16(t[0], index, t[1]);
            const __m512i r1 = _mm512_permutex2var_epi16(t[2], index, t[3]);
            const __m512i r2 = _mm512_permutex2var_epi16(t[4], index, t[5]);
            const __m512i r3 = _mm512_permutex2var_epi16(t[6], index, t[7]);
            const __mmask32 upper64 = _mm512_test_epi16_mask(index, bit6);
            const __mmask32 upper128 = _mm512_test_epi16_mask(index, bit7);
            const __m512i low = _mm512_mask_blend_epi16(upper64, r0, r1);
            const __m512i high = _mm512_mask_blend_epi16(upper64, r2, r3);
            _mm512_storeu_si512(p + i, _mm512_mask_blend_epi16(upper128, low, high));
        }
    }
#endif
#ifdef KORV_BYTE_BLOCKS
    if (count <= kPermutedWords) i = LookUpWordBlockRange(table, count, first, p, n);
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

}  // namespace QZ_Korvcore_V3::ordinal_detail
