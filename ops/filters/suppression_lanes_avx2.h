#pragma once
// Non-maximum suppression of one row of 8- or 16-bit pixels in AVX2 lanes, for processors
// without AVX-512. Included by the suppression's .cpp file only.
//
// Sixteen pixels at a time in 16-bit lanes: the codes of their directions, the two neighbour
// pairs by blends, and every pixel that the code lets whole-number comparisons decide (see kTame)
// written at once. Without a compress the others are not packed: the interpolation runs in double
// lanes over each group of four pixels that holds one of them, with the same products and sums
// as the per-pixel rule.

#if defined(__AVX2__) && !defined(__AVX512F__)
#define KORV_NMS_AVX2_LANES 1

#include <immintrin.h>

#include <cstdint>
#include <limits>
#include <type_traits>

#include "ops/filters/direction_weights.h"

namespace QZ_Korvcore_V3::suppression_detail {

// The pixels of a block; 8-bit ones widen exactly into signed 16-bit lanes.
template <class T>
__m256i LoadWideLanes(const T* p) {
    if constexpr (sizeof(T) == 2) return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return std::is_signed_v<T> ? _mm256_cvtepi8_epi16(v) : _mm256_cvtepu8_epi16(v);
}
// Stores 16-bit lanes back at the pixel width (8-bit values pack without saturating).
template <class T>
void StoreWideLanes(T* p, __m256i v) {
    if constexpr (sizeof(T) == 2) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
    } else {
        const __m256i packed = std::is_signed_v<T> ? _mm256_packs_epi16(v, v) : _mm256_packus_epi16(v, v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(_mm256_permute4x64_epi64(packed, 0x08)));
    }
}
// The table indices of eight directions from p: their bits read unsigned, in 32-bit lanes.
template <class T>
__m256i IndicesOfEight(const T* p) {
    if constexpr (sizeof(T) == 2) return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    else return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

// The codes of sixteen directions in 16-bit lanes: two gathers of four bytes each, the low byte
// kept (the table has three bytes to spare at its end). The masked forms of the gathers
// throughout: GCC 12 warns about the others.
template <class T>
__m256i GatherCodesOfSixteen(const T* angles, const std::uint8_t* codes) {
    const __m256i low = _mm256_set1_epi32(0xFF), zero = _mm256_setzero_si256(), all = _mm256_set1_epi32(-1);
    const int* words = reinterpret_cast<const int*>(codes);
    const __m256i a = _mm256_mask_i32gather_epi32(zero, words, IndicesOfEight(angles), all, 1);
    const __m256i b = _mm256_mask_i32gather_epi32(zero, words, IndicesOfEight(angles + 8), all, 1);
    // The pack interleaves the 128-bit halves of a and b; the permute puts them back in order.
    return _mm256_permute4x64_epi64(_mm256_packus_epi32(_mm256_and_si256(a, low), _mm256_and_si256(b, low)), 0xD8);
}

// The codes of directions from the runs of equal code that the table's buckets hold, where there
// are at most sixteen (the usual scales): a direction's run is the count of the runs' first values
// it is at or above, and a byte shuffle reads the run's code. A compare per run instead of two
// gathers, which took a third of the time of a block.
class CodeRuns {
public:
    template <class T>
    static CodeRuns Of(const DirectionTable& table) {
        CodeRuns runs;
        runs.Count(table, std::numeric_limits<T>::lowest());
        return runs;
    }

    bool Counted() const { return counted_; }

    // The codes of sixteen directions (value lanes).
    __m256i Codes(__m256i direction) const {
        // The run counted up in the low byte; the high byte's set top bit makes the shuffle give 0.
        __m256i run = _mm256_set1_epi16(static_cast<short>(0x8000));
        for (int k = 0; k < bounds_; ++k) run = _mm256_sub_epi16(run, _mm256_cmpgt_epi16(direction, belowStarts_[k]));
        return _mm256_shuffle_epi8(codes_, run);
    }

private:
    static constexpr int kMaxRuns = 16;

    void Count(const DirectionTable& table, int lowest) {
        if (!table.byBuckets) return;
        std::uint8_t codes[kMaxRuns] = {};
        int runs = 0, starts[kMaxRuns] = {};
        auto begin = [&](int key, std::uint16_t code) {
            if (runs > 0 && codes[runs - 1] == code) return true;
            if (runs == kMaxRuns) return false;
            starts[runs] = key;
            codes[runs++] = static_cast<std::uint8_t>(code);
            return true;
        };
        for (int b = 0; b < DirectionTable::kBuckets; ++b)
            if (!begin(b << table.bucketShift, table.first[b]) || !begin(table.start[b], table.next[b])) return;
        // A direction at or above a run's first value (its key plus T's lowest) is above the value
        // before it.
        for (int k = 1; k < runs; ++k)
            belowStarts_[k - 1] = _mm256_set1_epi16(static_cast<short>(starts[k] + lowest - 1));
        bounds_ = runs - 1;
        codes_ = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(codes)));
        counted_ = true;
    }

    bool counted_ = false;
    int bounds_ = 0;
    __m256i codes_ = _mm256_setzero_si256();
    __m256i belowStarts_[kMaxRuns - 1] = {};
};

// Four 16-bit lanes (group g of a half's eight, widened to 32 bits in `wide`) as doubles.
inline __m256d DoublesOfFour(__m256i wide, int g) {
    return _mm256_cvtepi32_pd(g == 0 ? _mm256_castsi256_si128(wide) : _mm256_extracti128_si256(wide, 1));
}
// Eight 16-bit lanes (half 0: the first eight) widened to 32 bits.
inline __m256i WidenHalf(__m256i v, int half) {
    return _mm256_cvtepi16_epi32(half == 0 ? _mm256_castsi256_si128(v) : _mm256_extracti128_si256(v, 1));
}

// The lanes of `open` that the interpolation clears (all ones), as the per-pixel rule computes
// it: a = (1 - wt) p0 + wt p1, b likewise from q0 and q1, cleared where a or b is above the
// pixel. Groups of four without an open lane are left out: their weights come from a table too
// large for the nearer caches. A group's four weights are read one by one, which took less time
// than a gather of four doubles.
template <class T>
__m256i InterpolationClears(__m256i open, __m256i here, __m256i p0, __m256i p1, __m256i q0, __m256i q1,
                            const T* angles, const double* weights) {
    const unsigned openBytes = static_cast<unsigned>(_mm256_movemask_epi8(open));
    const __m256d one = _mm256_set1_pd(1.0);
    unsigned clearBits = 0;  // bit k: lane k is cleared
    for (int half = 0; half < 2; ++half) {
        if (((openBytes >> (16 * half)) & 0xFFFF) == 0) continue;
        const __m256i wHere = WidenHalf(here, half), wP0 = WidenHalf(p0, half), wP1 = WidenHalf(p1, half);
        const __m256i wQ0 = WidenHalf(q0, half), wQ1 = WidenHalf(q1, half);
        for (int g = 0; g < 2; ++g) {
            const int first = 8 * half + 4 * g;  // the group's first lane
            if (((openBytes >> (2 * first)) & 0xFF) == 0) continue;
            const T* at = angles + first;
            const __m256d wt = _mm256_setr_pd(weights[DirectionIndex(at[0])], weights[DirectionIndex(at[1])],
                                              weights[DirectionIndex(at[2])], weights[DirectionIndex(at[3])]);
            const __m256d rest = _mm256_sub_pd(one, wt);
            const __m256d value = DoublesOfFour(wHere, g);
            const __m256d a =
                _mm256_add_pd(_mm256_mul_pd(rest, DoublesOfFour(wP0, g)), _mm256_mul_pd(wt, DoublesOfFour(wP1, g)));
            const __m256d b =
                _mm256_add_pd(_mm256_mul_pd(rest, DoublesOfFour(wQ0, g)), _mm256_mul_pd(wt, DoublesOfFour(wQ1, g)));
            const __m256d clear =
                _mm256_or_pd(_mm256_cmp_pd(a, value, _CMP_GT_OQ), _mm256_cmp_pd(b, value, _CMP_GT_OQ));
            clearBits |= static_cast<unsigned>(_mm256_movemask_pd(clear)) << first;
        }
    }
    // The bits back to 16-bit lanes.
    const __m256i laneBits =
        _mm256_setr_epi16(1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384, -32768);
    const __m256i bits = _mm256_and_si256(_mm256_set1_epi16(static_cast<short>(clearBits)), laneBits);
    return _mm256_and_si256(open, _mm256_cmpeq_epi16(bits, laneBits));
}

// The rule for the sixteen pixels from column c: out = 0 where the pixel is below floor or the
// rule clears it, the pixel elsewhere.
template <class T>
void SuppressSixteen(const T* up, const T* mid, const T* down, const T* angles, T* out, std::int64_t c,
                     const DirectionTable& table, const CodeRuns& runs, __m256i floorLanes) {
    const __m256i here = LoadWideLanes(mid + c);
    const __m256i low = _mm256_cmpgt_epi16(floorLanes, here);
    if (static_cast<unsigned>(_mm256_movemask_epi8(low)) == 0xFFFFFFFFu) {  // flat parts under Canny's threshold
        StoreWideLanes(out + c, _mm256_setzero_si256());
        return;
    }
    const __m256i code =
        runs.Counted() ? runs.Codes(LoadWideLanes(angles + c)) : GatherCodesOfSixteen(angles + c, table.codes.data());
    const __m256i sector = _mm256_and_si256(code, _mm256_set1_epi16(kSectorBits));
    const __m256i tameBit = _mm256_set1_epi16(kTame);
    const __m256i tame = _mm256_cmpeq_epi16(_mm256_and_si256(code, tameBit), tameBit);
    // Sectors 0, 0 or 1, 2, and 1 to 3.
    const __m256i s0 = _mm256_cmpeq_epi16(sector, _mm256_setzero_si256());
    const __m256i s01 = _mm256_cmpgt_epi16(_mm256_set1_epi16(2), sector);
    const __m256i s2 = _mm256_cmpeq_epi16(sector, _mm256_set1_epi16(2));
    const __m256i s123 = _mm256_andnot_si256(s0, _mm256_cmpgt_epi16(_mm256_set1_epi16(4), sector));
    const __m256i l = LoadWideLanes(mid + c - 1), rt = LoadWideLanes(mid + c + 1);
    const __m256i ul = LoadWideLanes(up + c - 1), u = LoadWideLanes(up + c), ur = LoadWideLanes(up + c + 1);
    const __m256i dl = LoadWideLanes(down + c - 1), dn = LoadWideLanes(down + c), dr = LoadWideLanes(down + c + 1);
    // Sector 4 first, then the others laid over it.
    const __m256i p0 = _mm256_blendv_epi8(_mm256_blendv_epi8(l, dn, s123), rt, s0);
    const __m256i p1 = _mm256_blendv_epi8(_mm256_blendv_epi8(dl, dn, s2), dr, s01);
    const __m256i q0 = _mm256_blendv_epi8(_mm256_blendv_epi8(rt, u, s123), l, s0);
    const __m256i q1 = _mm256_blendv_epi8(_mm256_blendv_epi8(ur, u, s2), ul, s01);
    // Above all four ends: kept; below both ends of a pair: cleared.
    const __m256i kept =
        _mm256_cmpgt_epi16(here, _mm256_max_epi16(_mm256_max_epi16(p0, p1), _mm256_max_epi16(q0, q1)));
    const __m256i cleared =
        _mm256_cmpgt_epi16(_mm256_max_epi16(_mm256_min_epi16(p0, p1), _mm256_min_epi16(q0, q1)), here);
    const __m256i zero = _mm256_or_si256(low, _mm256_and_si256(tame, cleared));
    const __m256i decided = _mm256_or_si256(low, _mm256_and_si256(tame, _mm256_or_si256(kept, cleared)));
    const __m256i open = _mm256_andnot_si256(decided, _mm256_set1_epi16(-1));
    __m256i result = _mm256_andnot_si256(zero, here);
    if (!_mm256_testz_si256(open, open))
        result = _mm256_andnot_si256(InterpolationClears(open, here, p0, p1, q0, q1, angles + c, table.weights.data()),
                                     result);
    StoreWideLanes(out + c, result);
}

// Columns [1, end) of an interior row; rows of fewer than sixteen such columns go pixel by pixel.
template <class T>
void SuppressRowInAvx2Lanes(const T* up, const T* mid, const T* down, const T* angles, T* out, std::int64_t end,
                            const DirectionTable& table, const CodeRuns& runs, T floor, double scale) {
    static_assert(std::is_signed_v<T> || sizeof(T) == 1, "16-bit lanes compare signed");
    constexpr std::int64_t kLanes = 16;
    if (end - 1 < kLanes) {
        for (std::int64_t c = 1; c < end; ++c)
            out[c] = mid[c] < floor ||
                             SuppressedByNeighbours(up + c, mid + c, down + c, angles[c], scale, table.weights.data())
                         ? T{0}
                         : mid[c];
        return;
    }
    const __m256i floorLanes = _mm256_set1_epi16(static_cast<short>(floor));
    std::int64_t c = 1;
    for (; c + kLanes <= end; c += kLanes) SuppressSixteen(up, mid, down, angles, out, c, table, runs, floorLanes);
    // The last columns as the sixteen that end there: the pixels written twice get the same value.
    if (c < end) SuppressSixteen(up, mid, down, angles, out, end - kLanes, table, runs, floorLanes);
}

}  // namespace QZ_Korvcore_V3::suppression_detail

#endif
