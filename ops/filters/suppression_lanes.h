#pragma once
// Non-maximum suppression of one row of 8- or 16-bit pixels in AVX-512 lanes. Included by the
// suppression's .cpp file only.
//
// Thirty-two pixels at a time in 16-bit lanes: the sector from the direction's code, the two
// neighbour pairs by blends, and every pixel that the code lets whole-number comparisons decide
// (see kTame) written at once. The others are packed together and go through the interpolation
// in double lanes, eight at a time, as the per-pixel rule computes it; their results are then
// spread back to their columns.

#if defined(__AVX512F__) && defined(__AVX512BW__) && defined(__AVX512VL__) && defined(__AVX512VBMI2__)
#define KORV_NMS_LANES 1

#include <immintrin.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include "ops/filters/direction_weights.h"

namespace QZ_Korvcore_V3::suppression_detail {

// The masked forms of the conversions throughout: GCC 12 warns about the others.
inline constexpr __mmask32 kAll = ~__mmask32{0};

// Unsigned 16-bit pixels compare unsigned; 8-bit ones widen exactly into signed lanes.
template <class T>
inline constexpr bool kUnsignedLanes = std::is_unsigned_v<T> && sizeof(T) == 2;

// The pixels at p of the lanes in m (the others 0), widened to 16 bits.
template <class T>
__m512i LoadLanes(const T* p, __mmask32 m) {
    if constexpr (sizeof(T) == 2) {
        return _mm512_maskz_loadu_epi16(m, p);
    } else {
        const __m256i v = _mm256_maskz_loadu_epi8(m, p);
        return std::is_signed_v<T> ? _mm512_maskz_cvtepi8_epi16(kAll, v) : _mm512_maskz_cvtepu8_epi16(kAll, v);
    }
}
// The directions at p as table indices: their bits read unsigned.
template <class T>
__m512i LoadIndices(const T* p, __mmask32 m) {
    if constexpr (sizeof(T) == 2) return _mm512_maskz_loadu_epi16(m, p);
    else return _mm512_maskz_cvtepu8_epi16(kAll, _mm256_maskz_loadu_epi8(m, p));
}
// Stores the lanes in m back at the pixel width.
template <class T>
void StoreLanes(T* p, __mmask32 m, __m512i v) {
    if constexpr (sizeof(T) == 2) _mm512_mask_storeu_epi16(p, m, v);
    else _mm256_mask_storeu_epi8(p, m, _mm512_maskz_cvtepi16_epi8(kAll, v));
}

template <class T>
__mmask32 Above(__m512i a, __m512i b) {
    if constexpr (kUnsignedLanes<T>) return _mm512_cmpgt_epu16_mask(a, b);
    else return _mm512_cmpgt_epi16_mask(a, b);
}
template <class T>
__m512i Larger(__m512i a, __m512i b) {
    if constexpr (kUnsignedLanes<T>) return _mm512_max_epu16(a, b);
    else return _mm512_max_epi16(a, b);
}
template <class T>
__m512i Smaller(__m512i a, __m512i b) {
    if constexpr (kUnsignedLanes<T>) return _mm512_min_epu16(a, b);
    else return _mm512_min_epi16(a, b);
}

// The codes of 32 table indices, in 16-bit lanes: two gathers of four bytes each, the low byte
// kept (the table has three bytes to spare at its end).
inline __m512i GatherCodes(__m512i index, const std::uint8_t* codes) {
    const __m512i zero = _mm512_setzero_si512();
    const __m512i lo = _mm512_maskz_cvtepu16_epi32(0xFFFF, _mm512_maskz_extracti64x4_epi64(0xF, index, 0));
    const __m512i hi = _mm512_maskz_cvtepu16_epi32(0xFFFF, _mm512_maskz_extracti64x4_epi64(0xF, index, 1));
    const __m512i a = _mm512_mask_i32gather_epi32(zero, 0xFFFF, lo, codes, 1);
    const __m512i b = _mm512_mask_i32gather_epi32(zero, 0xFFFF, hi, codes, 1);
    // The low halves of a's lanes, then of b's.
    const __m512i even = _mm512_set_epi16(62, 60, 58, 56, 54, 52, 50, 48, 46, 44, 42, 40, 38, 36, 34, 32, 30, 28, 26,
                                          24, 22, 20, 18, 16, 14, 12, 10, 8, 6, 4, 2, 0);
    return _mm512_and_si512(_mm512_permutex2var_epi16(a, even, b), _mm512_set1_epi16(0xFF));
}

// The codes of 32 directions (value lanes) from the buckets of the table, each 64-entry table
// in two registers.
class BucketLookup {
public:
    explicit BucketLookup(const DirectionTable& table) : shift_(table.bucketShift) {
        Fill(first_, table.first);
        Fill(next_, table.next);
        Fill(start_, table.start);
    }

    template <class T>
    __m512i Codes(__m512i direction) const {
        const __m512i lowest = _mm512_set1_epi16(static_cast<short>(std::numeric_limits<T>::lowest()));
        const __m512i key = _mm512_sub_epi16(direction, lowest);
        const __m512i bucket = _mm512_srl_epi16(key, _mm_cvtsi32_si128(shift_));
        const __mmask32 later = _mm512_cmpge_epu16_mask(key, _mm512_permutex2var_epi16(start_[0], bucket, start_[1]));
        return _mm512_mask_blend_epi16(later, _mm512_permutex2var_epi16(first_[0], bucket, first_[1]),
                                       _mm512_permutex2var_epi16(next_[0], bucket, next_[1]));
    }

private:
    static void Fill(__m512i* to, const std::uint16_t* from) {
        to[0] = _mm512_loadu_si512(from);
        to[1] = _mm512_loadu_si512(from + 32);
    }

    int shift_;
    __m512i first_[2], next_[2], start_[2];
};

// Eight packed 16-bit values widened to double lanes.
template <class T>
__m512d DoubleLanes(const std::uint16_t* p) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return _mm512_maskz_cvtepi32_pd(
        0xFF, kUnsignedLanes<T> ? _mm256_maskz_cvtepu16_epi32(0xFF, v) : _mm256_maskz_cvtepi16_epi32(0xFF, v));
}

// The packed pixels of a row that need the interpolation: their value, the two pairs and the
// direction's index, and per block of 32 columns which of them were packed. Every array has a
// block to spare: a packed block is stored whole.
class OpenPixels {
public:
    explicit OpenPixels(std::int64_t width)
        : lanes_(static_cast<std::size_t>(width + 64)), blocks_(static_cast<std::size_t>(width / 32 + 1)) {
        for (auto& v : values_) v.resize(lanes_);
    }

    std::uint16_t* Values(int k) { return values_[k].data(); }
    std::vector<__mmask32>& Blocks() { return blocks_; }

    enum : int { kHere, kP0, kP1, kQ0, kQ1, kIndex, kResult, kArrays };

private:
    std::size_t lanes_;
    std::vector<std::uint16_t> values_[kArrays];
    std::vector<__mmask32> blocks_;
};

// Columns [1, end) of an interior row: out = 0 where the pixel is below floor or the rule clears
// it, the pixel elsewhere.
template <class T>
void SuppressRowInLanes(const T* up, const T* mid, const T* down, const T* angles, T* out, std::int64_t end,
                        const DirectionTable& table, T floor, OpenPixels& open) {
    using Packed = OpenPixels;
    const std::uint8_t* codes = table.codes.data();
    const bool byBuckets = table.byBuckets;
    const BucketLookup buckets(table);
    const __m512i sectorBits = _mm512_set1_epi16(kSectorBits), tame = _mm512_set1_epi16(kTame);
    const __m512i floorLanes = _mm512_set1_epi16(static_cast<short>(floor));
    std::uint16_t* packed[Packed::kArrays];
    for (int k = 0; k < Packed::kArrays; ++k) packed[k] = open.Values(k);
    __mmask32* blockOpen = open.Blocks().data();
    std::int64_t n = 0;  // pixels packed so far

    // Decided pixels are written, the others packed.
    for (std::int64_t c = 1, b = 0; c < end; c += 32, ++b) {
        const std::int64_t left = end - c;
        const __mmask32 m = left >= 32 ? ~__mmask32{0} : static_cast<__mmask32>((1u << left) - 1);
        const __m512i here = LoadLanes(mid + c, m);
        const __mmask32 low = Above<T>(floorLanes, here);
        if ((m & ~low) == 0) {  // all below the floor: flat parts of an image under Canny's threshold
            StoreLanes(out + c, m, _mm512_setzero_si512());
            blockOpen[b] = 0;
            continue;
        }
        const __m512i code =
            byBuckets ? buckets.Codes<T>(LoadLanes(angles + c, m)) : GatherCodes(LoadIndices(angles + c, m), codes);
        const __m512i sector = _mm512_and_si512(code, sectorBits);
        const __mmask32 s0 = _mm512_cmpeq_epi16_mask(sector, _mm512_setzero_si512());
        const __mmask32 s1 = _mm512_cmpeq_epi16_mask(sector, _mm512_set1_epi16(1));
        const __mmask32 s2 = _mm512_cmpeq_epi16_mask(sector, _mm512_set1_epi16(2));
        const __mmask32 s3 = _mm512_cmpeq_epi16_mask(sector, _mm512_set1_epi16(3));
        const __mmask32 tamed = _mm512_test_epi16_mask(code, tame);
        const __m512i l = LoadLanes(mid + c - 1, m), rt = LoadLanes(mid + c + 1, m);
        const __m512i ul = LoadLanes(up + c - 1, m), u = LoadLanes(up + c, m), ur = LoadLanes(up + c + 1, m);
        const __m512i dl = LoadLanes(down + c - 1, m), dn = LoadLanes(down + c, m), dr = LoadLanes(down + c + 1, m);
        // Sector 4 first, then 3, 2, 1 and 0 laid over it.
        const __m512i p0 = _mm512_mask_mov_epi16(_mm512_mask_mov_epi16(l, s3 | s2 | s1, dn), s0, rt);
        const __m512i p1 = _mm512_mask_mov_epi16(_mm512_mask_mov_epi16(dl, s2, dn), s1 | s0, dr);
        const __m512i q0 = _mm512_mask_mov_epi16(_mm512_mask_mov_epi16(rt, s3 | s2 | s1, u), s0, l);
        const __m512i q1 = _mm512_mask_mov_epi16(_mm512_mask_mov_epi16(ur, s2, u), s1 | s0, ul);
        // Above all four ends: kept; below both ends of a pair: cleared.
        const __mmask32 kept = Above<T>(here, Larger<T>(Larger<T>(p0, p1), Larger<T>(q0, q1)));
        const __mmask32 cleared = Above<T>(Larger<T>(Smaller<T>(p0, p1), Smaller<T>(q0, q1)), here);
        const __mmask32 zero = low | (tamed & cleared);
        const __mmask32 undecided = m & ~low & ~(tamed & (kept | cleared));
        StoreLanes(out + c, m, _mm512_maskz_mov_epi16(~zero, here));
        blockOpen[b] = undecided;
        if (!undecided) continue;
        const __m512i lanes[] = {here, p0, p1, q0, q1};
        for (int k = 0; k < 5; ++k)
            _mm512_storeu_si512(packed[k] + n, _mm512_maskz_compress_epi16(undecided, lanes[k]));
        _mm512_storeu_si512(packed[Packed::kIndex] + n,
                            _mm512_maskz_compress_epi16(undecided, LoadIndices(angles + c, m)));
        n += std::popcount(undecided);
    }
    if (n == 0) return;

    // The interpolation of the packed pixels: the same products and sums as the per-pixel rule.
    const double* weights = table.weights.data();
    const __m512d one = _mm512_set1_pd(1.0);
    for (std::int64_t k = 0; k < n; k += 8) {
        const __mmask8 valid = n - k >= 8 ? __mmask8{0xFF} : static_cast<__mmask8>((1u << (n - k)) - 1);
        const __m256i index = _mm256_maskz_cvtepu16_epi32(
            0xFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(packed[Packed::kIndex] + k)));
        const __m512d wt = _mm512_mask_i32gather_pd(_mm512_setzero_pd(), valid, index, weights, 8);
        const __m512d rest = _mm512_sub_pd(one, wt);
        const __m512d here = DoubleLanes<T>(packed[Packed::kHere] + k);
        const __m512d a = _mm512_add_pd(_mm512_mul_pd(rest, DoubleLanes<T>(packed[Packed::kP0] + k)),
                                        _mm512_mul_pd(wt, DoubleLanes<T>(packed[Packed::kP1] + k)));
        const __m512d b = _mm512_add_pd(_mm512_mul_pd(rest, DoubleLanes<T>(packed[Packed::kQ0] + k)),
                                        _mm512_mul_pd(wt, DoubleLanes<T>(packed[Packed::kQ1] + k)));
        const __mmask8 clear = _mm512_cmp_pd_mask(a, here, _CMP_GT_OQ) | _mm512_cmp_pd_mask(b, here, _CMP_GT_OQ);
        const __m128i value = _mm_loadu_si128(reinterpret_cast<const __m128i*>(packed[Packed::kHere] + k));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(packed[Packed::kResult] + k),
                         _mm_maskz_mov_epi16(static_cast<__mmask8>(~clear), value));
    }

    // Back to their columns.
    const std::uint16_t* result = packed[Packed::kResult];
    for (std::int64_t c = 1, b = 0; c < end; c += 32, ++b) {
        const __mmask32 undecided = blockOpen[b];
        if (!undecided) continue;
        const __m512i v = _mm512_loadu_si512(result);
        StoreLanes(out + c, undecided, _mm512_maskz_expand_epi16(undecided, v));
        result += std::popcount(undecided);
    }
}

}  // namespace QZ_Korvcore_V3::suppression_detail

#endif
