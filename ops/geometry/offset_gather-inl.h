// The reads of a nearest-pixel remap: out[j] = from[offsets[j]], or `fill` where the offset is
// negative. Pixels of 1, 2, 4 or 8 bytes are read by the processor's gather where it has one (a
// vector of 32-bit lanes at a time, of 64-bit lanes for 8 bytes); a plain read per pixel
// otherwise. Included once per target (no include guard of its own), inside each caller's
// per-target region.

#include <cstdint>
#include <cstring>

#include <hwy/highway.h>

#include "simd/gather_lanes-inl.h"

#if defined(KORV_OPS_GEOMETRY_OFFSET_GATHER_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_OPS_GEOMETRY_OFFSET_GATHER_INL_H_
#undef KORV_OPS_GEOMETRY_OFFSET_GATHER_INL_H_
#else
#define KORV_OPS_GEOMETRY_OFFSET_GATHER_INL_H_
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {

// wideReads: every pixel an offset names is followed in the source by at least 4 bytes less one
// pixel (pixels of 1 or 2 bytes are read as 4: their lane takes the low bytes). A lane with a
// negative offset reads nothing.
template <class T>
void GatherPixels(const T* __restrict from, const std::int32_t* __restrict offsets, std::int64_t n, T fill,
                  bool wideReads, T* __restrict out) {
    std::int64_t j = 0;
#if HWY_TARGET <= HWY_AVX2
    namespace hn = hwy::HWY_NAMESPACE;
    constexpr std::size_t size = sizeof(T);
    if constexpr (size == 1 || size == 2 || size == 4) {
        if (wideReads || size == 4) {
            const hn::ScalableTag<std::int32_t> d;
            const std::int64_t lanes = static_cast<std::int64_t>(hn::Lanes(d));
            std::uint32_t bits = 0;
            std::memcpy(&bits, &fill, size);
            const auto fills = hn::Set(d, static_cast<std::int32_t>(bits)), none = hn::Set(d, -1);
            const auto low = hn::Set(d, static_cast<std::int32_t>(size == 1 ? 0xFF : 0xFFFF));
            for (; j + lanes <= n; j += lanes) {
                const auto o = hn::LoadU(d, offsets + j);
                const auto v = simd::HWY_NAMESPACE::GatherLanes32<static_cast<int>(size)>(d, o > none, fills, from, o);
                // Each lane's low bytes, narrowed without saturating.
                if constexpr (size == 1) {
                    const hn::Rebind<std::uint8_t, decltype(d)> d8;
                    hn::StoreU(hn::DemoteTo(d8, hn::And(v, low)), d8, reinterpret_cast<std::uint8_t*>(out + j));
                } else if constexpr (size == 2) {
                    const hn::Rebind<std::uint16_t, decltype(d)> d16;
                    hn::StoreU(hn::DemoteTo(d16, hn::And(v, low)), d16, reinterpret_cast<std::uint16_t*>(out + j));
                } else {
                    hn::StoreU(v, d, reinterpret_cast<std::int32_t*>(out + j));
                }
            }
        }
    } else if constexpr (size == 8) {
        const hn::ScalableTag<std::int64_t> d;
        const hn::Rebind<std::int32_t, decltype(d)> d32;
        const std::int64_t lanes = static_cast<std::int64_t>(hn::Lanes(d));
        std::int64_t bits = 0;
        std::memcpy(&bits, &fill, size);
        const auto fills = hn::Set(d, bits), none = hn::Set(d, std::int64_t{-1});
        for (; j + lanes <= n; j += lanes) {
            const auto o = hn::LoadU(d32, offsets + j);
            const auto inside = hn::PromoteTo(d, o) > none;
            hn::StoreU(simd::HWY_NAMESPACE::GatherLanes64<8>(d, inside, fills, from, o), d,
                       reinterpret_cast<std::int64_t*>(out + j));
        }
    }
#else
    (void)wideReads;
#endif
    for (; j < n; ++j) {
        const std::int32_t o = offsets[j];
        const T p = from[o < 0 ? 0 : o];
        out[j] = o < 0 ? fill : p;
    }
}

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
