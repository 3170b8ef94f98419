#pragma once
// A 256-byte table looked up for every byte of a vector, where the processor has a byte permute
// (or, with 256-bit registers only, byte shuffles of 16 entries).

#if defined(__AVX512VBMI__) && defined(__AVX512BW__)
#include <immintrin.h>

namespace QZ_Korvcore_V3::ordinal_detail {

// table[index] for every byte of index, the table in four vectors: the bytes of the upper half
// are looked up first, in place of their index, the others then in place of theirs, not a
// look-up of each half and a blend of the two.
inline __m512i LookUpHalves(__m512i index, __m512i t0, __m512i t1, __m512i t2, __m512i t3) {
    const __mmask64 upper = _mm512_movepi8_mask(index);
    const __m512i high = _mm512_mask2_permutex2var_epi8(t2, index, upper, t3);
    return _mm512_mask2_permutex2var_epi8(t0, high, _knot_mask64(upper), t1);
}

// A 256-byte table's four vectors.
struct ByteTableLanes {
    __m512i t0, t1, t2, t3;

    static ByteTableLanes Load(const void* table) {
        const auto* bytes = static_cast<const unsigned char*>(table);
        return {_mm512_loadu_si512(bytes), _mm512_loadu_si512(bytes + 64), _mm512_loadu_si512(bytes + 128),
                _mm512_loadu_si512(bytes + 192)};
    }
    __m512i operator[](__m512i index) const { return LookUpHalves(index, t0, t1, t2, t3); }
};

}  // namespace QZ_Korvcore_V3::ordinal_detail
#elif defined(__AVX2__) && !defined(__AVX512F__)
#include <immintrin.h>

#define KORV_BYTE_BLOCKS 1

namespace QZ_Korvcore_V3::ordinal_detail {

// A table of 16 * kBlocks bytes looked up for every byte of a 256-bit vector by in-lane byte
// shuffles, 16 entries each. Block k is kept as its xor with block k - 1, and the index less
// 16 k (saturating at -128) stays non-negative exactly for the blocks up to the index's own:
// a shuffle by a negative index gives zero, so the xor of the shuffles is the entry. An index
// from 128 on (negative as a signed byte) gives zero.
template <int kBlocks>
struct ByteBlocks {
    static_assert(kBlocks >= 1 && kBlocks <= 8);
    __m256i delta[kBlocks];

    static ByteBlocks Load(const unsigned char* table) {
        ByteBlocks b;
        __m128i previous = _mm_setzero_si128();
        for (int k = 0; k < kBlocks; ++k) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(table + 16 * k));
            b.delta[k] = _mm256_broadcastsi128_si256(_mm_xor_si128(block, previous));
            previous = block;
        }
        return b;
    }
    // Every index below 16 * kBlocks, or from 128 on.
    __m256i operator[](__m256i index) const {
        const __m256i sixteen = _mm256_set1_epi8(16);
        __m256i r = _mm256_shuffle_epi8(delta[0], index);
#pragma GCC unroll 8
        for (int k = 1; k < kBlocks; ++k) {
            index = _mm256_subs_epi8(index, sixteen);
            r = _mm256_xor_si256(r, _mm256_shuffle_epi8(delta[k], index));
        }
        return r;
    }
};

}  // namespace QZ_Korvcore_V3::ordinal_detail
#endif
