#pragma once
// A 256-byte table looked up for every byte of a vector, where the processor has a byte permute.

#if defined(__AVX512VBMI__) && defined(__AVX512BW__)
#include <immintrin.h>

namespace QZ_Korvcore_V3::ordinal_detail {

// table[index] for every byte of index, the table in four vectors: the bytes of the upper half
// are looked up first, in place of their index, the others then in place of theirs. (A look-up
// of each half and a blend of the two measured up to twice as slow.)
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
#endif
