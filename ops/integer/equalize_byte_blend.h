#pragma once
// The blend of local equalisation for byte pixels, 64 at a time: each of the four mappings
// about a cell, with the bin of every grey value folded in, is a table of 256 bytes (a mapped
// value never exceeds the image's maximum), held in four registers and read by byte
// permutations instead of a look-up per pixel. The blend is the 32-bit rule of the scalar form:
// xInv * left + x * right is exact in a multiply-add of 16-bit pairs (x, xInv <= 32767 and the
// values <= 255), the row weights then multiply and add modulo 2^32 as the scalar numbers do,
// and the pixel keeps the low 8 bits of the divided sum.

#include <cstdint>

#if defined(__AVX512VBMI__) && defined(__AVX512BW__)
#include <immintrin.h>
#define KORV_EQUALIZE_BYTE_LANES 1
#endif

namespace QZ_Korvcore_V3::equalize_detail {

// The widest cell the blend takes: its column weights are 16-bit numbers.
constexpr std::uint32_t kMaxByteBlendWidth = 32767;

#ifdef KORV_EQUALIZE_BYTE_LANES

// The zero-masked forms with every lane set stand for the plain instructions: GCC 12 warns about
// the undefined vector the unmasked ones pass.
inline constexpr __mmask32 kAll32 = 0xFFFFFFFF;
inline constexpr __mmask16 kAll16 = 0xFFFF;

struct ByteTable {
    __m512i part[4];
};

inline ByteTable LoadByteTable(const std::uint8_t* table) {
    return {{_mm512_loadu_si512(table), _mm512_loadu_si512(table + 64), _mm512_loadu_si512(table + 128),
             _mm512_loadu_si512(table + 192)}};
}

// table[v] for 64 bytes v: two 128-byte permutations, the top bit choosing between them.
inline __m512i LookUp(const ByteTable& t, __m512i v) {
    const __m512i low = _mm512_permutex2var_epi8(t.part[0], v, t.part[1]);
    const __m512i high = _mm512_permutex2var_epi8(t.part[2], v, t.part[3]);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), low, high);
}

// Half h (32 bytes) of v as 16-bit lanes.
inline __m512i Words(__m512i v, int h) {
    return _mm512_maskz_cvtepu8_epi16(kAll32, h == 0 ? _mm512_maskz_extracti64x4_epi64(0xF, v, 0) : _mm512_maskz_extracti64x4_epi64(0xF, v, 1));
}

// One row of a cell, subX pixels (at most kMaxByteBlendWidth) in place; lu .. rb the folded
// tables of the cell's upper-left .. lower-right regions, y and yInv the row's weights.
// divide(v) takes 16 sums in 32-bit lanes to the quotients.
template <class Divide>
void BlendByteRow(std::uint8_t* cell, const std::uint8_t* lu, const std::uint8_t* ru, const std::uint8_t* lb,
                  const std::uint8_t* rb, std::uint32_t subX, std::uint32_t y, std::uint32_t yInv, Divide divide) {
    const ByteTable tlu = LoadByteTable(lu), tru = LoadByteTable(ru), tlb = LoadByteTable(lb), trb = LoadByteTable(rb);
    const __m512i wy = _mm512_set1_epi32(static_cast<std::int32_t>(y));
    const __m512i wyInv = _mm512_set1_epi32(static_cast<std::int32_t>(yInv));
    alignas(64) static constexpr std::int16_t kLaneIndex[32] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                                                11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                                                22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
    const __m512i lanes = _mm512_load_si512(kLaneIndex);
    const __m512i width = _mm512_set1_epi16(static_cast<std::int16_t>(subX));
    const __m512i low8 = _mm512_set1_epi32(0xFF);
    const __m512i order = _mm512_set_epi64(7, 5, 3, 1, 6, 4, 2, 0);
    for (std::uint32_t x0 = 0; x0 < subX; x0 += 64) {
        const std::uint32_t n = subX - x0 < 64 ? subX - x0 : 64;
        const __mmask64 tail = n == 64 ? ~__mmask64{0} : (__mmask64{1} << n) - 1;
        const __m512i v = _mm512_maskz_loadu_epi8(tail, cell + x0);
        const __m512i vlu = LookUp(tlu, v), vru = LookUp(tru, v), vlb = LookUp(tlb, v), vrb = LookUp(trb, v);
        __m512i halves[2];
        for (int h = 0; h < 2; ++h) {
            // Column weights of these 32 pixels (lanes past the row compute what is not stored).
            const __m512i x = _mm512_add_epi16(_mm512_set1_epi16(static_cast<std::int16_t>(x0 + 32 * h)), lanes);
            const __m512i xInv = _mm512_sub_epi16(width, x);
            const __m512i wLow = _mm512_unpacklo_epi16(xInv, x), wHigh = _mm512_unpackhi_epi16(xInv, x);
            const __m512i l = Words(vlu, h), r = Words(vru, h), lo = Words(vlb, h), ro = Words(vrb, h);
            // Pixels 0-3 of each 8 in the low half, 4-7 in the high one.
            auto blend = [&](__m512i upper, __m512i lower) {
                const __m512i sum = _mm512_add_epi32(_mm512_mullo_epi32(wyInv, upper), _mm512_mullo_epi32(wy, lower));
                return _mm512_and_si512(divide(sum), low8);
            };
            const __m512i first = blend(_mm512_madd_epi16(_mm512_unpacklo_epi16(l, r), wLow),
                                        _mm512_madd_epi16(_mm512_unpacklo_epi16(lo, ro), wLow));
            const __m512i second = blend(_mm512_madd_epi16(_mm512_unpackhi_epi16(l, r), wHigh),
                                         _mm512_madd_epi16(_mm512_unpackhi_epi16(lo, ro), wHigh));
            halves[h] = _mm512_packus_epi32(first, second);  // the 32 pixels in order, as words
        }
        // Bytes of both halves, each 128-bit lane holding 8 of the first and 8 of the second.
        const __m512i bytes = _mm512_maskz_permutexvar_epi64(0xFF, order, _mm512_packus_epi16(halves[0], halves[1]));
        _mm512_mask_storeu_epi8(cell + x0, tail, bytes);
    }
}

// Division by a power of two.
struct ShiftDivide {
    __m128i count;  // the shift in the low 64 bits
    __m512i operator()(__m512i v) const { return _mm512_maskz_srl_epi32(kAll16, v, count); }
};

// Division by any area, in double: exact for every 32-bit sum, as a quotient below a whole
// number n lies at least 1 / area below it, beyond its rounding error of n * 2^-53 (n * area
// stays below 2^32).
struct AreaDivide {
    __m512d area;
    __m512i operator()(__m512i v) const {
        const __m512d a = _mm512_div_pd(_mm512_maskz_cvtepu32_pd(0xFF, _mm512_maskz_extracti64x4_epi64(0xF, v, 0)), area);
        const __m512d b = _mm512_div_pd(_mm512_maskz_cvtepu32_pd(0xFF, _mm512_maskz_extracti64x4_epi64(0xF, v, 1)), area);
        return _mm512_maskz_inserti64x4(0xFF, _mm512_castsi256_si512(_mm512_maskz_cvttpd_epu32(0xFF, a)),
                                  _mm512_maskz_cvttpd_epu32(0xFF, b), 1);
    }
};

#endif

}  // namespace QZ_Korvcore_V3::equalize_detail
