// Included once per target (no include guard of its own): non-maximum suppression of one row of
// 8- or 16-bit pixels in vector lanes, for the targets where whole-number lanes decide most
// pixels and only the rest go through the interpolation. kSuppressionLanes says whether the
// target has such a row; the others take the per-pixel rule.
//
// AVX-512 with VBMI2: thirty-two pixels at a time in 16-bit lanes, the sector from the
// direction's code, the two neighbour pairs by blends, and every pixel that the code lets
// whole-number comparisons decide (see kTame) written at once. The others are compressed
// together and go through the interpolation in double lanes, eight at a time, as the per-pixel
// rule computes it; their results are then expanded back to their columns.
//
// AVX2 (and AVX-512 without VBMI2): sixteen pixels at a time, decided the same way. Without a
// compress the others are not packed: the interpolation runs in double lanes over each group of
// four pixels that holds one of them, with the same products and sums as the per-pixel rule.
//
// The direction rules are the filters' (ops/filters/direction_weights.h): the includer includes
// them first, so the vector layer depends on no operation family.

#include <bit>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include <hwy/highway.h>


#if defined(KORV_SIMD_SUPPRESSION_LANES_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_SIMD_SUPPRESSION_LANES_INL_H_
#undef KORV_SIMD_SUPPRESSION_LANES_INL_H_
#else
#define KORV_SIMD_SUPPRESSION_LANES_INL_H_
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::simd::HWY_NAMESPACE {

using suppression_detail::DirectionIndex;
using suppression_detail::DirectionTable;
using suppression_detail::kSectorBits;
using suppression_detail::kTame;
using suppression_detail::SuppressedByNeighbours;

// The rows of one run of a kernel: made once per block of rows, Row once per interior row
// (columns [1, end) of it; out = 0 where the pixel is below floor or the rule clears it, the
// pixel elsewhere).
template <class T>
class SuppressionLanes;

#if HWY_TARGET == HWY_AVX3_DL
inline constexpr bool kSuppressionLanes = true;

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

template <class T>
class SuppressionLanes {
public:
    SuppressionLanes(const DirectionTable& table, std::int64_t width, double) : table_(table), open_(width) {}

    void Row(const T* up, const T* mid, const T* down, const T* angles, T* out, std::int64_t end, T floor) {
        SuppressRowInLanes(up, mid, down, angles, out, end, table_, floor, open_);
    }

private:
    const DirectionTable& table_;
    OpenPixels open_;
};

#elif HWY_TARGET == HWY_AVX2 || HWY_TARGET == HWY_AVX3
inline constexpr bool kSuppressionLanes = true;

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

    // Written out: an implicit constructor is not compiled for the target.
    CodeRuns() : codes_(_mm256_setzero_si256()) {}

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
    __m256i codes_;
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
void SuppressRowInLanes(const T* up, const T* mid, const T* down, const T* angles, T* out, std::int64_t end,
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

template <class T>
class SuppressionLanes {
public:
    SuppressionLanes(const DirectionTable& table, std::int64_t, double scale)
        : table_(table), runs_(CodeRuns::Of<T>(table)), scale_(scale) {}

    void Row(const T* up, const T* mid, const T* down, const T* angles, T* out, std::int64_t end, T floor) {
        SuppressRowInLanes(up, mid, down, angles, out, end, table_, runs_, floor, scale_);
    }

private:
    const DirectionTable& table_;
    CodeRuns runs_;
    double scale_;
};

#else
inline constexpr bool kSuppressionLanes = false;
#endif

}  // namespace QZ_Korvcore_V3::simd::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
