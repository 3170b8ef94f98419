#pragma once
// A 16- or 32-bit integer image through a small table, a vector of pixels at a time by permutes
// where the processor has 512-bit ones: each pair of table vectors is one permute over every
// pixel, the pair its index's high bits select is kept. One look-up per pixel from memory waits
// on the pixel's own load; the permutes do not.
// The rule is LUT's: table[p - offset] where 0 <= p - offset < size, the pixel unchanged (and
// reported) elsewhere.

#include <algorithm>
#include <cstdint>
#include <type_traits>

#if defined(__AVX512F__) && defined(__AVX512BW__)
#include <immintrin.h>
#define KORV_LUT_SMALL_TABLE 1
#endif

namespace QZ_Korvcore_V3::lut_detail {

template <class T>
class SmallTable {
    static_assert(std::is_same_v<T, short> || std::is_same_v<T, int>);

public:
    static constexpr std::int64_t kLanes = 64 / static_cast<std::int64_t>(sizeof(T));  // pixels per vector
    static constexpr std::int64_t kBlock = 2 * kLanes;  // entries one permute reaches
    // Beyond this many pairs the permutes cost more than the look-ups they replace.
    static constexpr std::int64_t kMaxBlocks = 16;
    static constexpr std::int64_t kMaxEntries = kBlock * kMaxBlocks;

    // True when a table of `size` entries is applied here.
    static constexpr bool Fits(std::int64_t size) {
#ifdef KORV_LUT_SMALL_TABLE
        return size >= 1 && size <= kMaxEntries;
#else
        return size < 0;  // never
#endif
    }

    // table holds size entries, Fits(size).
    SmallTable(const T* table, std::int64_t size, T offset)
        : size_(size), blocks_((size + kBlock - 1) / kBlock), offset_(offset) {
        std::fill(std::copy(table, table + size, entries_), entries_ + kMaxEntries, T{0});
    }

    // px[begin, end) through the table; missed is set when a pixel had no entry.
    void Run(T* px, std::int64_t begin, std::int64_t end, bool& missed) const {
        std::int64_t i = begin;
        bool miss = false;
#ifdef KORV_LUT_SMALL_TABLE
        Vectors(px, i, end, miss);
#endif
        const std::int64_t first = offset_;
        for (; i < end; ++i) {
            const auto index = static_cast<std::uint64_t>(static_cast<std::int64_t>(px[i]) - first);
            if (index < static_cast<std::uint64_t>(size_)) px[i] = entries_[index];
            else miss = true;
        }
        if (miss) missed = true;
    }

private:
#ifdef KORV_LUT_SMALL_TABLE
    // The whole vectors from i on; i ends after them.
    void Vectors(T* px, std::int64_t& i, std::int64_t end, bool& miss) const {
        constexpr bool kShort = sizeof(T) == 2;
        constexpr int kShift = kShort ? 6 : 5;  // log2(kBlock)
        using Mask = std::conditional_t<kShort, __mmask32, __mmask16>;
        const __m512i offset = kShort ? _mm512_set1_epi16(offset_) : _mm512_set1_epi32(offset_);
        const __m512i size = kShort ? _mm512_set1_epi16(static_cast<short>(size_))
                                    : _mm512_set1_epi32(static_cast<int>(size_));
        const std::int64_t blocks = blocks_;
        const T* entries = entries_;
        Mask outside = 0;
        for (; i + kLanes <= end; i += kLanes) {
            const __m512i v = _mm512_loadu_si512(px + i);
            // The index wraps within the lane; a pixel below the offset is outside whatever it
            // wraps to. The zero-masked shifts with every lane set are the plain instructions
            // (the unmasked ones pass GCC 12 an undefined vector it warns about).
            __m512i index;
            Mask inside;
            __m512i high;
            if constexpr (kShort) {
                index = _mm512_sub_epi16(v, offset);
                inside = _mm512_cmpge_epi16_mask(v, offset) & _mm512_cmplt_epu16_mask(index, size);
                high = _mm512_maskz_srli_epi16(0xFFFFFFFF, index, kShift);
            } else {
                index = _mm512_sub_epi32(v, offset);
                inside = _mm512_cmpge_epi32_mask(v, offset) & _mm512_cmplt_epu32_mask(index, size);
                high = _mm512_maskz_srli_epi32(0xFFFF, index, kShift);
            }
            __m512i r = v;
            for (std::int64_t b = 0; b < blocks; ++b) {
                const __m512i low = _mm512_load_si512(entries + 2 * b * kLanes);
                const __m512i upper = _mm512_load_si512(entries + (2 * b + 1) * kLanes);
                if constexpr (kShort) {
                    const Mask here = inside & _mm512_cmpeq_epi16_mask(high, _mm512_set1_epi16(static_cast<short>(b)));
                    r = _mm512_mask_mov_epi16(r, here, _mm512_permutex2var_epi16(low, index, upper));
                } else {
                    const Mask here = inside & _mm512_cmpeq_epi32_mask(high, _mm512_set1_epi32(static_cast<int>(b)));
                    r = _mm512_mask_mov_epi32(r, here, _mm512_permutex2var_epi32(low, index, upper));
                }
            }
            _mm512_storeu_si512(px + i, r);
            outside |= static_cast<Mask>(~inside);
        }
        if (outside != 0) miss = true;
    }
#endif

    std::int64_t size_;
    std::int64_t blocks_;
    T offset_;
    alignas(64) T entries_[kMaxEntries];
};

}  // namespace QZ_Korvcore_V3::lut_detail
