// Included once per target (no include guard of its own): the look-ups of local equalisation's
// blends. The byte blend takes a 32-bit table entry for each of a vector's pixels, where
// Highway 1.0.3's gather is slower than building the vector from the loaded entries, inserted
// into each 128-bit block; the 16-bit blend gathers 64-bit entries by 32-bit
// indices, which Highway 1.0.3 would first widen to 64 bits. The scalar fallback has no such
// vectors.

#include <cstddef>
#include <cstdint>
#include <utility>

#include <hwy/highway.h>

#if defined(KORV_SIMD_EQUALIZE_QUADS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_SIMD_EQUALIZE_QUADS_INL_H_
#undef KORV_SIMD_EQUALIZE_QUADS_INL_H_
#else
#define KORV_SIMD_EQUALIZE_QUADS_INL_H_
#endif

#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128
#include <immintrin.h>
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::simd::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128

namespace equalize_quads_detail {
template <class V, class Raw, std::size_t... K>
HWY_INLINE V Quads(const std::uint32_t* table, const std::uint8_t* p, std::index_sequence<K...>) {
    typedef std::uint32_t Lanes __attribute__((vector_size(sizeof(Raw))));
    const Lanes lanes{table[p[16 * (K / 4) + K % 4]]...};
    return V{reinterpret_cast<Raw>(lanes)};
}

#if HWY_TARGET <= HWY_SSE4
// The block of the entries of p[0..3]: a word loaded and inserted per pixel (scalar stores to a
// buffer, read back as a vector, took a third longer; GCC builds the vector by unpacks, more
// instructions than the inserts).
HWY_INLINE __m128i Block(const std::uint32_t* table, const std::uint8_t* p) {
    __m128i block = _mm_cvtsi32_si128(static_cast<int>(table[p[0]]));
    block = _mm_insert_epi32(block, static_cast<int>(table[p[1]]), 1);
    block = _mm_insert_epi32(block, static_cast<int>(table[p[2]]), 2);
    return _mm_insert_epi32(block, static_cast<int>(table[p[3]]), 3);
}
#endif
}  // namespace equalize_quads_detail

// Lane 4 b + i of the result (i < 4) holds table[p[16 b + i]]: block b of the vector the
// entries of four pixels, the blocks 16 pixels apart.
template <class D>
HWY_INLINE hn::VFromD<D> EqualizeQuads(D d, const std::uint32_t* table, const std::uint8_t* p) {
    using V = hn::VFromD<D>;
    static_assert(sizeof(hn::TFromD<D>) == 4);
    (void)d;
#if HWY_TARGET <= HWY_AVX3
    using equalize_quads_detail::Block;
    const __m512i low = _mm512_inserti32x4(_mm512_castsi128_si512(Block(table, p)), Block(table, p + 16), 1);
    return V{_mm512_inserti32x4(_mm512_inserti32x4(low, Block(table, p + 32), 2), Block(table, p + 48), 3)};
#elif HWY_TARGET == HWY_AVX2
    using equalize_quads_detail::Block;
    return V{_mm256_inserti128_si256(_mm256_castsi128_si256(Block(table, p)), Block(table, p + 16), 1)};
#elif HWY_TARGET == HWY_SSE4
    return V{equalize_quads_detail::Block(table, p)};
#else
    using Raw = decltype(V::raw);
    constexpr std::size_t kLanes = sizeof(Raw) / 4;
    return equalize_quads_detail::Quads<V, Raw>(table, p, std::make_index_sequence<kLanes>());
#endif
}

// The entries table[index[k]] of the lanes k of d, index holding as many 32-bit lanes.
template <class D64, class VI32>
HWY_INLINE hn::VFromD<D64> EqualizeGatherPairs(D64 d, const std::uint64_t* table, VI32 index) {
    static_assert(sizeof(hn::TFromD<D64>) == 8);
#if HWY_TARGET <= HWY_AVX3
    (void)d;
    // The masked form with every lane set is the plain gather: the unmasked one passes GCC 12 an
    // undefined vector it warns about.
    return hn::VFromD<D64>{_mm512_mask_i32gather_epi64(_mm512_setzero_si512(), 0xFF, index.raw, table, 8)};
#elif HWY_TARGET == HWY_AVX2
    (void)d;
    return hn::VFromD<D64>{_mm256_i32gather_epi64(reinterpret_cast<const long long*>(table), index.raw, 8)};
#else
    return hn::GatherIndex(d, table, hn::PromoteTo(hn::RebindToSigned<D64>(), index));
#endif
}

#endif

}  // namespace QZ_Korvcore_V3::simd::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
