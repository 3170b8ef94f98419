#include <cstdint>

#include "ops/ordinal/byte_permutes.h"
#include "ops/ordinal/remembered_values.h"

#if defined(__AVX512F__) || defined(__AVX2__)
#include <immintrin.h>
#endif

namespace QZ_Korvcore_V3::ordinal_detail {

#if defined(__AVX512F__)
namespace {
// The lower and the upper 256 bits. (The zero-masked forms with every lane set are the plain
// instructions; the unmasked ones pass GCC 12 an undefined vector it warns about.)
__m256i LowerHalf(__m512i v) {
    return _mm512_maskz_extracti64x4_epi64(0xF, v, 0);
}
__m256i UpperHalf(__m512i v) {
    return _mm512_maskz_extracti64x4_epi64(0xF, v, 1);
}
}  // namespace
#endif

// A block of pixels at a time: the hash and both slots of each pixel's pair in vector lanes,
// gathered; a block where some pixel is in neither slot is left to the caller, which computes
// and remembers it. The hash is PairOf's, lane by lane, so both forms find the same slots.
[[KORV_LINE_ALIGNED_LOOPS]]
std::int64_t FindRemembered(const RememberedSlot<float>* slots, std::uint32_t* p, std::int64_t i, std::int64_t end) {
#if defined(__AVX512F__)
    using Slot = RememberedSlot<float>;
    static_assert(sizeof(Slot) == 8, "a slot is one 64-bit word: the key below, the result above");
    const __m512i mix = _mm512_set1_epi32(static_cast<int>(Slot::kMix));
    const __m512i keysOf = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    const __m512i resultsOf = _mm512_setr_epi32(1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
    const __m512i one = _mm512_set1_epi32(1), zero = _mm512_setzero_si512();
    constexpr __mmask16 kAll = 0xFFFF;
    for (; end - i >= 16; i += 16) {
        const __m512i v = _mm512_loadu_si512(p + i);
        // The index of the pair's first slot, in slots: twice the pair's.
        const __m512i pair = _mm512_maskz_srli_epi32(kAll, _mm512_mullo_epi32(v, mix), Slot::kShift);
        const __m512i first = _mm512_maskz_slli_epi32(kAll, pair, 1);
        __m512i low = _mm512_mask_i32gather_epi64(zero, 0xFF, LowerHalf(first), slots, 8);
        __m512i high = _mm512_mask_i32gather_epi64(zero, 0xFF, UpperHalf(first), slots, 8);
        const __mmask16 inFirst = _mm512_cmpeq_epi32_mask(_mm512_permutex2var_epi32(low, keysOf, high), v);
        if (inFirst != 0xFFFF) {
            // The second slot for the others: their words replace the first slot's.
            const __mmask16 others = static_cast<__mmask16>(~inFirst);
            const __m512i second = _mm512_add_epi32(first, one);
            low = _mm512_mask_i32gather_epi64(low, static_cast<__mmask8>(others), LowerHalf(second), slots, 8);
            high = _mm512_mask_i32gather_epi64(high, static_cast<__mmask8>(others >> 8), UpperHalf(second), slots, 8);
            const __mmask16 inSecond =
                _mm512_mask_cmpeq_epi32_mask(others, _mm512_permutex2var_epi32(low, keysOf, high), v);
            if ((inFirst | inSecond) != 0xFFFF) return i;
        }
        _mm512_storeu_si512(p + i, _mm512_permutex2var_epi32(low, resultsOf, high));
    }
#elif defined(__AVX2__)
    // 8 pixels a step, each pair's slot read as one 64-bit word (key below, result above), two
    // to a 128-bit load: AVX2 gathers of the keys and the results, or of the slots, measured
    // slower. The even and odd words of the slots of pixels 0-3 and 4-7 hold the keys and the
    // results of pixels 0, 1, 4, 5, 2, 3, 6, 7; one cross-lane permute of the pixels (and of the
    // results) matches that order.
    using Slot = RememberedSlot<float>;
    static_assert(sizeof(Slot) == 8, "a slot is one 64-bit word: the key below, the result above");
    const auto* words = reinterpret_cast<const double*>(slots);
    const __m256i mix = _mm256_set1_epi32(static_cast<int>(Slot::kMix));
    // The slots of the eight pixels at slot indices `at` (two to each 64-bit word, taken from
    // the register: read back from memory, a vector's store held up the loads): their keys and
    // their results, in the order above.
    const auto read = [words](__m256i at, __m256i& keys, __m256i& results) {
        const __m128i a = _mm256_castsi256_si128(at), b = _mm256_extracti128_si256(at, 1);
        const auto two = [words](std::uint64_t q) {
            return _mm_loadh_pd(_mm_load_sd(words + static_cast<std::uint32_t>(q)), words + (q >> 32));
        };
        const auto lower = [](__m128i x) { return static_cast<std::uint64_t>(_mm_cvtsi128_si64(x)); };
        const auto upper = [](__m128i x) { return static_cast<std::uint64_t>(_mm_extract_epi64(x, 1)); };
        const __m256d low = _mm256_insertf128_pd(_mm256_castpd128_pd256(two(lower(a))), two(upper(a)), 1);
        const __m256d high = _mm256_insertf128_pd(_mm256_castpd128_pd256(two(lower(b))), two(upper(b)), 1);
        keys = _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castpd_ps(low), _mm256_castpd_ps(high), 0x88));
        results = _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castpd_ps(low), _mm256_castpd_ps(high), 0xDD));
    };
    const __m256i one = _mm256_set1_epi32(1);
    for (; end - i >= 8; i += 8) {
        auto* at = reinterpret_cast<__m256i*>(p + i);
        const __m256i v = _mm256_loadu_si256(at);
        const __m256i crossed = _mm256_permute4x64_epi64(v, 0xD8);
        // The index of each pair's first slot, in slots: twice the pair's.
        const __m256i first = _mm256_slli_epi32(_mm256_srli_epi32(_mm256_mullo_epi32(v, mix), Slot::kShift), 1);
        __m256i keys, results;
        read(first, keys, results);
        const __m256i inFirst = _mm256_cmpeq_epi32(keys, crossed);
        if (_mm256_movemask_ps(_mm256_castsi256_ps(inFirst)) != 0xFF) {
            // The second slots, for the pixels not in their first.
            __m256i keys2, results2;
            read(_mm256_add_epi32(first, one), keys2, results2);
            const __m256i found = _mm256_or_si256(inFirst, _mm256_cmpeq_epi32(keys2, crossed));
            if (_mm256_movemask_ps(_mm256_castsi256_ps(found)) != 0xFF) return i;
            results = _mm256_blendv_epi8(results2, results, inFirst);
        }
        _mm256_storeu_si256(at, _mm256_permute4x64_epi64(results, 0xD8));
    }
#else
    (void)slots, (void)p, (void)end;
#endif
    return i;
}

[[KORV_LINE_ALIGNED_LOOPS]]
std::int64_t FindRemembered(const RememberedSlot<int>* slots, std::uint32_t* p, std::int64_t i, std::int64_t end) {
    // The same layout as a float slot's: a 32-bit key and a 32-bit result.
    return FindRemembered(reinterpret_cast<const RememberedSlot<float>*>(slots), p, i, end);
}

#if defined(__AVX512VBMI__) && defined(__AVX512BW__)
namespace {
// The places in the list of 16 pixels, and the lanes where a pixel is listed (its place below
// kListedValues; for a float, its bits those of the integer it truncates to). The conversions
// are the zero-masked forms with every lane set, as in LowerHalf.
__m512i ListedPlaces(__m512i v, __m512i first, bool floats, __mmask16& listed) {
    constexpr __mmask16 kAll = 0xFFFF;
    const __m512i whole = floats ? _mm512_maskz_cvttps_epi32(kAll, _mm512_castsi512_ps(v)) : v;
    const __m512i place = _mm512_sub_epi32(whole, first);
    listed = _mm512_cmplt_epu32_mask(place, _mm512_set1_epi32(kListedValues));
    if (floats) listed &= _mm512_cmpeq_epi32_mask(_mm512_castps_si512(_mm512_maskz_cvtepi32_ps(kAll, whole)), v);
    return place;
}
}  // namespace
#endif

std::int64_t FindListed(const ListedResults& listed, [[maybe_unused]] std::int32_t first, [[maybe_unused]] bool floats,
                        [[maybe_unused]] std::uint32_t* p, std::int64_t i, [[maybe_unused]] std::int64_t end) {
#if defined(__AVX512VBMI__) && defined(__AVX512BW__)
    // Four vectors' places packed into the bytes of one: per 128-bit lane, four places of each
    // vector in turn, an order the unpacks of the looked-up bytes undo.
    const ByteTableLanes b0 = ByteTableLanes::Load(listed.bytes[0]), b1 = ByteTableLanes::Load(listed.bytes[1]);
    const ByteTableLanes b2 = ByteTableLanes::Load(listed.bytes[2]), b3 = ByteTableLanes::Load(listed.bytes[3]);
    const ByteTableLanes known = ByteTableLanes::Load(listed.known);
    const __m512i base = _mm512_set1_epi32(first);
    for (; end - i >= 64; i += 64) {
        const __m512i a = _mm512_loadu_si512(p + i), b = _mm512_loadu_si512(p + i + 16);
        const __m512i c = _mm512_loadu_si512(p + i + 32), d = _mm512_loadu_si512(p + i + 48);
        __mmask16 la, lb, lc, ld;
        const __m512i pa = ListedPlaces(a, base, floats, la), pb = ListedPlaces(b, base, floats, lb);
        const __m512i pc = ListedPlaces(c, base, floats, lc), pd = ListedPlaces(d, base, floats, ld);
        if ((la & lb & lc & ld) != 0xFFFF) return i;
        const __m512i places = _mm512_packus_epi16(_mm512_packus_epi32(pa, pb), _mm512_packus_epi32(pc, pd));
        if (_mm512_movepi8_mask(known[places]) != ~__mmask64{0}) return i;
        const __m512i r0 = b0[places], r1 = b1[places], r2 = b2[places], r3 = b3[places];
        const __m512i low01 = _mm512_unpacklo_epi8(r0, r1), high01 = _mm512_unpackhi_epi8(r0, r1);
        const __m512i low23 = _mm512_unpacklo_epi8(r2, r3), high23 = _mm512_unpackhi_epi8(r2, r3);
        _mm512_storeu_si512(p + i, _mm512_unpacklo_epi16(low01, low23));
        _mm512_storeu_si512(p + i + 16, _mm512_unpackhi_epi16(low01, low23));
        _mm512_storeu_si512(p + i + 32, _mm512_unpacklo_epi16(high01, high23));
        _mm512_storeu_si512(p + i + 48, _mm512_unpackhi_epi16(high01, high23));
    }
#endif
    (void)listed;
    return i;
}

}  // namespace QZ_Korvcore_V3::ordinal_detail
