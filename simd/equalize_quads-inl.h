// Included once per target (no include guard of its own): the look-up of local equalisation's
// byte blend, a 32-bit table entry for each of a vector's pixels. Highway 1.0.3's gather is
// slower here than building the vector from the loaded entries, which GCC does by inserts
// into each 128-bit block. The scalar fallback has no such vectors.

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
}  // namespace equalize_quads_detail

// Lane 4 b + i of the result (i < 4) holds table[p[16 b + i]]: block b of the vector the
// entries of four pixels, the blocks 16 pixels apart.
template <class D>
HWY_INLINE hn::VFromD<D> EqualizeQuads(D d, const std::uint32_t* table, const std::uint8_t* p) {
    using V = hn::VFromD<D>;
    static_assert(sizeof(hn::TFromD<D>) == 4);
    using Raw = decltype(V::raw);
    constexpr std::size_t kLanes = sizeof(Raw) / 4;
    (void)d;
    return equalize_quads_detail::Quads<V, Raw>(table, p, std::make_index_sequence<kLanes>());
}

#endif

}  // namespace QZ_Korvcore_V3::simd::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
