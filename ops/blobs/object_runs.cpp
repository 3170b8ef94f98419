#include "ops/blobs/object_runs.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/blobs/object_runs.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::object_runs_detail::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// The bits of the lanes of m at bit k on (lanes past 64 - k never set).
template <class D>
HWY_INLINE std::uint64_t MaskBitsAt(D d, hn::Mask<D> m, int k) {
    std::uint8_t bytes[8] = {};
    hn::StoreMaskBits(d, m, bytes);
    std::uint64_t bits;
    std::memcpy(&bits, bytes, sizeof bits);
    return bits << k;
}

// The 64-bit mask of 64 pixels from p of same(i) set: whole vectors of the lanes of T's size.
template <class T, class Same>
HWY_INLINE std::uint64_t SameMask64(Same same) {
    using U = std::make_unsigned_t<T>;
    const hn::CappedTag<U, 64> d;
    constexpr int kLanes = static_cast<int>(hn::MaxLanes(d));
    std::uint64_t bits = 0;
#pragma GCC unroll 16
    for (int k = 0; k < 64; k += kLanes) bits |= MaskBitsAt(d, same(d, k), k);
    return bits;
}

template <class T>
void NonZeroMasksAt(const T* p, std::int32_t blocks, std::uint64_t* masks) {
    using U = std::make_unsigned_t<T>;
    const auto* u = reinterpret_cast<const U*>(p);
    for (std::int32_t b = 0; b < blocks; ++b, u += 64) {
#if HWY_TARGET == HWY_SCALAR
        std::uint64_t m = 0;
        for (int k = 0; k < 64; ++k) m |= std::uint64_t{u[k] != 0} << k;
        masks[b] = m;
#else
        masks[b] = ~SameMask64<T>([u](auto d, int k) { return hn::Eq(hn::LoadU(d, u + k), hn::Zero(d)); });
#endif
    }
}

template <class T>
void ChangeMasksAt(const T* p, std::int32_t blocks, std::uint64_t* masks) {
    using U = std::make_unsigned_t<T>;
    const auto* u = reinterpret_cast<const U*>(p);
    for (std::int32_t b = 0; b < blocks; ++b, u += 64) {
#if HWY_TARGET == HWY_SCALAR
        std::uint64_t m = 0;
        for (int k = 0; k < 64; ++k) m |= std::uint64_t{u[k] != u[k + 1]} << k;
        masks[b] = m;
#else
        masks[b] = ~SameMask64<T>([u](auto d, int k) { return hn::Eq(hn::LoadU(d, u + k), hn::LoadU(d, u + k + 1)); });
#endif
    }
}

}  // namespace QZ_Korvcore_V3::object_runs_detail::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3::object_runs_detail {

template <class T>
void NonZeroMasks(const T* p, std::int32_t blocks, std::uint64_t* masks) {
    KORV_DISPATCH(NonZeroMasksAt<T>)(p, blocks, masks);
}
template <class T>
void ChangeMasks(const T* p, std::int32_t blocks, std::uint64_t* masks) {
    KORV_DISPATCH(ChangeMasksAt<T>)(p, blocks, masks);
}

#define KORV_INSTANTIATE(T)                                                          \
    template void NonZeroMasks(const T*, std::int32_t, std::uint64_t*);              \
    template void ChangeMasks(const T*, std::int32_t, std::uint64_t*);
KORV_INSTANTIATE(char)
KORV_INSTANTIATE(signed char)
KORV_INSTANTIATE(unsigned char)
KORV_INSTANTIATE(short)
KORV_INSTANTIATE(int)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3::object_runs_detail

#endif
