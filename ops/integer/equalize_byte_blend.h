#pragma once
// The blend of local equalisation for byte pixels, 64 at a time: each of the four mappings
// about a cell, with the bin of every grey value folded in, is a table of 256 bytes (a mapped
// value never exceeds the image's maximum), held in four registers and read by byte
// permutations instead of a look-up per pixel. The blend is the 32-bit rule of the scalar form:
// xInv * left + x * right is exact in a multiply-add of 16-bit pairs (x, xInv <= 32767 and the
// values <= 255), the row weights then multiply and add modulo 2^32 as the scalar numbers do,
// and the pixel keeps the low 8 bits of the divided sum. With 256-bit registers and no byte
// permutes the same rule runs 32 pixels at a time, the four tables looked up together (below).

#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__AVX512VBMI__) && defined(__AVX512BW__)
#include <immintrin.h>
#define KORV_EQUALIZE_BYTE_LANES 1
#define KORV_EQUALIZE_BYTE_BLEND 1
#elif defined(__AVX2__) && !defined(__AVX512F__)
#include <immintrin.h>
#define KORV_EQUALIZE_BYTE_QUADS 1
#define KORV_EQUALIZE_BYTE_BLEND 1
#endif

namespace QZ_Korvcore_V3::equalize_detail {

// The widest cell the blend takes: its column weights are 16-bit numbers.
constexpr std::uint32_t kMaxByteBlendWidth = 32767;

#ifdef KORV_EQUALIZE_BYTE_LANES

// The zero-masked forms with every lane set stand for the plain instructions: GCC 12 warns about
// the undefined vector the unmasked ones pass.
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

// Pixel p of 64 sits, after the two byte interleavings of BlendByteRows, in 32-bit lane
// 4j + i of quarter k, where p = 16j + 4k + i: its column weights (xInv, x) for x = p are the
// 16-bit pair (-p, p) of that lane added to (subX, 0).
struct ColumnWeights {
    __m512i quarter[4];
};

inline ColumnWeights FirstColumnWeights(std::uint32_t subX) {
    alignas(64) static constexpr auto kPairs = [] {
        struct Pairs {
            std::int16_t w[4][32];
        } pairs{};
        for (int k = 0; k < 4; ++k)
            for (int lane = 0; lane < 16; ++lane) {
                const int p = 16 * (lane / 4) + 4 * k + lane % 4;
                pairs.w[k][2 * lane] = static_cast<std::int16_t>(-p);
                pairs.w[k][2 * lane + 1] = static_cast<std::int16_t>(p);
            }
        return pairs;
    }();
    const __m512i width = _mm512_set1_epi32(static_cast<std::int32_t>(subX & 0xFFFF));
    ColumnWeights c;
    for (int k = 0; k < 4; ++k) c.quarter[k] = _mm512_add_epi16(width, _mm512_load_si512(kPairs.w[k]));
    return c;
}

// `rows` rows of a cell (rows `stride` bytes apart, the first at `cell`), subX pixels each (at
// most kMaxByteBlendWidth) in place; lu .. rb the folded tables of the cell's upper-left ..
// lower-right regions, firstY the first row's place in the cell and subY the cell's height (the
// row weights). The tables are loaded once for all the rows. divide(v) takes 16 sums in 32-bit
// lanes to the quotients. The looked-up bytes of a left and a right table are interleaved, then
// spread to 16 bits: each 32-bit lane holds the (left, right) pair of one pixel for the
// multiply-add, in an order that the packs at the end undo.
template <class Divide>
void BlendByteRows(std::uint8_t* cell, std::size_t stride, std::uint32_t rows, const std::uint8_t* lu,
                   const std::uint8_t* ru, const std::uint8_t* lb, const std::uint8_t* rb, std::uint32_t subX,
                   std::uint32_t firstY, std::uint32_t subY, Divide divide) {
    const ByteTable tlu = LoadByteTable(lu), tru = LoadByteTable(ru), tlb = LoadByteTable(lb), trb = LoadByteTable(rb);
    const __m512i low8 = _mm512_set1_epi32(0xFF);
    const __m512i zero = _mm512_setzero_si512();
    // 64 pixels v of row y, w their column weights. Inlined in both loops below: a call per
    // vector would pass the tables through memory.
    const auto blend64 = [&](__m512i v, const ColumnWeights& w, std::uint32_t y) __attribute__((always_inline)) {
        const __m512i wy = _mm512_set1_epi32(static_cast<std::int32_t>(y));
        const __m512i wyInv = _mm512_set1_epi32(static_cast<std::int32_t>(subY - y));
        const __m512i upperLeft = LookUp(tlu, v), upperRight = LookUp(tru, v);
        const __m512i lowerLeft = LookUp(tlb, v), lowerRight = LookUp(trb, v);
        const __m512i upperLow = _mm512_unpacklo_epi8(upperLeft, upperRight);
        const __m512i upperHigh = _mm512_unpackhi_epi8(upperLeft, upperRight);
        const __m512i lowerLow = _mm512_unpacklo_epi8(lowerLeft, lowerRight);
        const __m512i lowerHigh = _mm512_unpackhi_epi8(lowerLeft, lowerRight);
        auto blend = [&](__m512i upperPairs, __m512i lowerPairs, __m512i weights) {
            const __m512i upper = _mm512_madd_epi16(upperPairs, weights);
            const __m512i lower = _mm512_madd_epi16(lowerPairs, weights);
            const __m512i sum = _mm512_add_epi32(_mm512_mullo_epi32(wyInv, upper), _mm512_mullo_epi32(wy, lower));
            return _mm512_and_si512(divide(sum), low8);
        };
        // Byte pairs spread to 16-bit pairs, from the low or the high half of each 128-bit lane.
        auto low = [&](__m512i pairs) { return _mm512_unpacklo_epi8(pairs, zero); };
        auto high = [&](__m512i pairs) { return _mm512_unpackhi_epi8(pairs, zero); };
        const __m512i q0 = blend(low(upperLow), low(lowerLow), w.quarter[0]);
        const __m512i q1 = blend(high(upperLow), high(lowerLow), w.quarter[1]);
        const __m512i q2 = blend(low(upperHigh), low(lowerHigh), w.quarter[2]);
        const __m512i q3 = blend(high(upperHigh), high(lowerHigh), w.quarter[3]);
        // Within each 128-bit lane: pixels 0-7 and 8-15 as words, then all 16 as bytes.
        return _mm512_packus_epi16(_mm512_packus_epi32(q0, q1), _mm512_packus_epi32(q2, q3));
    };
    if (subX <= 64) {
        // One vector a row (cells of 32 or 64 pixels, the usual width): the next row is loaded
        // before this one is stored. Rows a multiple of 4 KB apart would otherwise have each
        // load wait on the store before it, whose address looks the same to the processor.
        const __mmask64 tail = subX == 64 ? ~__mmask64{0} : (__mmask64{1} << subX) - 1;
        const ColumnWeights w = FirstColumnWeights(subX);
        __m512i v = _mm512_maskz_loadu_epi8(tail, cell);
        for (std::uint32_t r = 0; r < rows; ++r, cell += stride) {
            const __m512i next = r + 1 < rows ? _mm512_maskz_loadu_epi8(tail, cell + stride) : zero;
            _mm512_mask_storeu_epi8(cell, tail, blend64(v, w, firstY + r));
            v = next;
        }
        return;
    }
    // 64 columns on: xInv - 64 and x + 64 in every pair (lanes past the row compute what is
    // not stored).
    const __m512i step = _mm512_set1_epi32(static_cast<std::int32_t>(0x0040FFC0));
    for (std::uint32_t r = 0; r < rows; ++r, cell += stride) {
        ColumnWeights w = FirstColumnWeights(subX);
        for (std::uint32_t x0 = 0; x0 < subX; x0 += 64) {
            // The row of a large image comes from memory, which the hardware did not fetch ahead
            // of this loop: the line 1 KB on is asked for now (a 4096 x 4096 blend an eighth faster).
            _mm_prefetch(reinterpret_cast<const char*>(cell + x0) + 1024, _MM_HINT_T0);
            const std::uint32_t n = subX - x0 < 64 ? subX - x0 : 64;
            const __mmask64 tail = n == 64 ? ~__mmask64{0} : (__mmask64{1} << n) - 1;
            const __m512i v = _mm512_maskz_loadu_epi8(tail, cell + x0);
            _mm512_mask_storeu_epi8(cell + x0, tail, blend64(v, w, firstY + r));
            for (__m512i& q : w.quarter) q = _mm512_add_epi16(q, step);
        }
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

// f(divide) with the lane division by a cell's area: a shift for a power of two (the usual
// region sizes), else the division in double; the same quotients either way.
template <class F>
void WithAreaDivide(std::uint32_t area, F&& f) {
    if (area != 0 && (area & (area - 1)) == 0) f(ShiftDivide{_mm_cvtsi32_si128(std::countr_zero(area))});
    else f(AreaDivide{_mm512_set1_pd(area)});
}

#elif defined(KORV_EQUALIZE_BYTE_QUADS)

// Without byte permutes the four mappings of a cell are one table of 256 words, the value's
// upper-left, upper-right, lower-left and lower-right mapping in bytes 0 to 3: one look-up a
// pixel fetches all four, faster than in-lane byte shuffles of 16 entries or a gather of the
// words.
struct QuadTable {
    alignas(32) std::uint32_t entry[256];
};

inline void FoldQuads(QuadTable& quads, const std::uint8_t* lu, const std::uint8_t* ru, const std::uint8_t* lb,
                      const std::uint8_t* rb) {
    for (int v = 0; v < 256; v += 16) {
        auto load = [v](const std::uint8_t* table) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(table + v));
        };
        const __m128i upperLow = _mm_unpacklo_epi8(load(lu), load(ru)), upperHigh = _mm_unpackhi_epi8(load(lu), load(ru));
        const __m128i lowerLow = _mm_unpacklo_epi8(load(lb), load(rb)), lowerHigh = _mm_unpackhi_epi8(load(lb), load(rb));
        auto* to = reinterpret_cast<__m128i*>(quads.entry + v);
        _mm_store_si128(to, _mm_unpacklo_epi16(upperLow, lowerLow));
        _mm_store_si128(to + 1, _mm_unpackhi_epi16(upperLow, lowerLow));
        _mm_store_si128(to + 2, _mm_unpacklo_epi16(upperHigh, lowerHigh));
        _mm_store_si128(to + 3, _mm_unpackhi_epi16(upperHigh, lowerHigh));
    }
}

// The quads of pixels p[0..3] in the low 128-bit lane and of p[16..19] in the high one: a word
// loaded and inserted per pixel (scalar stores to a buffer, read back as a vector, took a
// third longer).
[[gnu::always_inline]] inline __m256i QuadsOf(const QuadTable& quads, const std::uint8_t* p) {
    auto entry = [&](int k) { return static_cast<int>(quads.entry[p[k]]); };
    __m128i low = _mm_cvtsi32_si128(entry(0)), high = _mm_cvtsi32_si128(entry(16));
    low = _mm_insert_epi32(low, entry(1), 1);
    high = _mm_insert_epi32(high, entry(17), 1);
    low = _mm_insert_epi32(low, entry(2), 2);
    high = _mm_insert_epi32(high, entry(18), 2);
    low = _mm_insert_epi32(low, entry(3), 3);
    high = _mm_insert_epi32(high, entry(19), 3);
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

// Pixel p of 32 has its quad in vector j = (p % 16) / 4 of QuadsOf(p + 4 j), in 32-bit lane
// p % 4 + 4 (p / 16): its column weights (xInv, x) for x = p are the 16-bit pair (-p, p) of
// that lane added to (subX, 0).
struct ColumnWeights {
    __m256i quarter[4];
};

inline ColumnWeights FirstColumnWeights(std::uint32_t subX) {
    alignas(32) static constexpr auto kPairs = [] {
        struct Pairs {
            std::int16_t w[4][16];
        } pairs{};
        for (int j = 0; j < 4; ++j)
            for (int lane = 0; lane < 8; ++lane) {
                const int p = 4 * j + lane % 4 + 16 * (lane / 4);
                pairs.w[j][2 * lane] = static_cast<std::int16_t>(-p);
                pairs.w[j][2 * lane + 1] = static_cast<std::int16_t>(p);
            }
        return pairs;
    }();
    const __m256i width = _mm256_set1_epi32(static_cast<std::int32_t>(subX & 0xFFFF));
    ColumnWeights c;
    for (int j = 0; j < 4; ++j)
        c.quarter[j] = _mm256_add_epi16(width, _mm256_load_si256(reinterpret_cast<const __m256i*>(kPairs.w[j])));
    return c;
}

// BlendByteRows as the byte-permute form above, 32 pixels at a time through the cell's quads.
// Each quad's (upper-left, upper-right) and (lower-left, lower-right) bytes are spread to 16-bit
// pairs by in-lane shuffles for the multiply-adds; the packs at the end give the pixels in order.
template <class Divide>
void BlendByteRows(std::uint8_t* cell, std::size_t stride, std::uint32_t rows, const std::uint8_t* lu,
                   const std::uint8_t* ru, const std::uint8_t* lb, const std::uint8_t* rb, std::uint32_t subX,
                   std::uint32_t firstY, std::uint32_t subY, Divide divide) {
    QuadTable quads;
    FoldQuads(quads, lu, ru, lb, rb);
    const __m256i upperBytes = _mm256_setr_epi8(0, -1, 1, -1, 4, -1, 5, -1, 8, -1, 9, -1, 12, -1, 13, -1, 0, -1, 1, -1,
                                                4, -1, 5, -1, 8, -1, 9, -1, 12, -1, 13, -1);
    const __m256i lowerBytes = _mm256_setr_epi8(2, -1, 3, -1, 6, -1, 7, -1, 10, -1, 11, -1, 14, -1, 15, -1, 2, -1, 3,
                                                -1, 6, -1, 7, -1, 10, -1, 11, -1, 14, -1, 15, -1);
    const __m256i low8 = _mm256_set1_epi32(0xFF);
    // 32 columns on: xInv - 32 and x + 32 in every pair (lanes past the row compute what is not
    // stored).
    const __m256i step = _mm256_set1_epi32(static_cast<std::int32_t>(0x0020FFE0));
    const ColumnWeights first = FirstColumnWeights(subX);
    for (std::uint32_t r = 0; r < rows; ++r, cell += stride) {
        const std::uint32_t y = firstY + r;
        const __m256i wy = _mm256_set1_epi32(static_cast<std::int32_t>(y));
        const __m256i wyInv = _mm256_set1_epi32(static_cast<std::int32_t>(subY - y));
        ColumnWeights w = first;
        // 32 pixels from p, their column weights w.
        const auto blend32 = [&](const std::uint8_t* p) __attribute__((always_inline)) {
            auto blend = [&](int j) {
                const __m256i q = QuadsOf(quads, p + 4 * j);
                const __m256i upper = _mm256_madd_epi16(_mm256_shuffle_epi8(q, upperBytes), w.quarter[j]);
                const __m256i lower = _mm256_madd_epi16(_mm256_shuffle_epi8(q, lowerBytes), w.quarter[j]);
                const __m256i sum = _mm256_add_epi32(_mm256_mullo_epi32(wyInv, upper), _mm256_mullo_epi32(wy, lower));
                w.quarter[j] = _mm256_add_epi16(w.quarter[j], step);
                return _mm256_and_si256(divide(sum), low8);
            };
            const __m256i q0 = blend(0), q1 = blend(1), q2 = blend(2), q3 = blend(3);
            return _mm256_packus_epi16(_mm256_packus_epi32(q0, q1), _mm256_packus_epi32(q2, q3));
        };
        std::uint32_t x0 = 0;
        for (; x0 + 32 <= subX; x0 += 32) {
            // The row of a large image comes from memory, which the hardware did not fetch ahead
            // of this loop: the line 1 KB on is asked for now.
            _mm_prefetch(reinterpret_cast<const char*>(cell + x0) + 1024, _MM_HINT_T0);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(cell + x0), blend32(cell + x0));
        }
        if (x0 < subX) {
            // The last pixels through a copy, the lanes past them zero.
            const std::uint32_t n = subX - x0;
            alignas(32) std::uint8_t tail[32] = {};
            for (std::uint32_t i = 0; i < n; ++i) tail[i] = cell[x0 + i];
            _mm256_store_si256(reinterpret_cast<__m256i*>(tail), blend32(tail));
            for (std::uint32_t i = 0; i < n; ++i) cell[x0 + i] = tail[i];
        }
    }
}

// Division by a power of two.
struct ShiftDivide {
    __m128i count;  // the shift in the low 64 bits
    __m256i operator()(__m256i v) const { return _mm256_srl_epi32(v, count); }
};

// Division by any area, in double, as the byte-permute form's: the unsigned sums converted
// through their signed values less 2^31 (exact), and the quotients, below 2^31 for an area of
// at least 3, truncated as signed numbers.
struct AreaDivide {
    __m256d area;
    __m256i operator()(__m256i v) const {
        const __m256i shifted = _mm256_xor_si256(v, _mm256_set1_epi32(static_cast<std::int32_t>(0x80000000u)));
        const __m256d half = _mm256_set1_pd(2147483648.0);
        const __m256d a = _mm256_add_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(shifted)), half);
        const __m256d b = _mm256_add_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(shifted, 1)), half);
        const __m128i qa = _mm256_cvttpd_epi32(_mm256_div_pd(a, area));
        const __m128i qb = _mm256_cvttpd_epi32(_mm256_div_pd(b, area));
        return _mm256_inserti128_si256(_mm256_castsi128_si256(qa), qb, 1);
    }
};

template <class F>
void WithAreaDivide(std::uint32_t area, F&& f) {
    if (area != 0 && (area & (area - 1)) == 0) f(ShiftDivide{_mm_cvtsi32_si128(std::countr_zero(area))});
    else f(AreaDivide{_mm256_set1_pd(area)});
}

#endif

}  // namespace QZ_Korvcore_V3::equalize_detail
