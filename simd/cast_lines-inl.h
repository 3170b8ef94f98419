// Included once per target (no include guard of its own): whole vectors of a conversion's result
// made in registers from the source values they take, by the plain-cast rule of cast_kernel.h:
// floating values truncate (the smallest 32-bit integer for NaN, infinities and values out of
// range), integers keep their low bits, conversions to floating values round to nearest. The
// narrowing ones gather the low parts of several vectors and store once, not with a narrowing
// store per vector. The scalar fallback has no vector lines: its conversions are the plain loop.

#include <hwy/cache_control.h>
#include <hwy/highway.h>
#include <immintrin.h>

#include <cstdint>
#include <type_traits>

#include "simd/cast_kernel.h"
#include "simd/lane_ops-inl.h"

#if defined(KORV_SIMD_CAST_LINES_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_SIMD_CAST_LINES_INL_H_
#undef KORV_SIMD_CAST_LINES_INL_H_
#else
#define KORV_SIMD_CAST_LINES_INL_H_
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::cast_detail::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Whether this target makes whole vectors of results (the x86 targets).
inline constexpr bool kVectorLines = HWY_TARGET != HWY_EMU128 && HWY_TARGET != HWY_SCALAR;

// The lane type a result of type D is stored as: the low bits of an integer, unsigned.
template <class D>
using StoredLane = std::conditional_t<
    std::is_floating_point_v<D>, D,
    std::conditional_t<sizeof(D) == 4, std::int32_t, std::conditional_t<sizeof(D) == 2, std::uint16_t, std::uint8_t>>>;

#if HWY_TARGET != HWY_EMU128 && HWY_TARGET != HWY_SCALAR
// Lanes(d32) values from p as 32-bit integers by the plain-cast rule: integers widen (signed
// ones with their sign), floating values truncate.
template <class D32, class S>
HWY_INLINE hn::Vec<D32> Int32Lanes(D32 d32, const S* p) {
    if constexpr (std::is_same_v<S, std::int32_t>) {
        return hn::LoadU(d32, p);
    } else if constexpr (std::is_same_v<S, float>) {
        return simd::HWY_NAMESPACE::TruncToInt32(d32, hn::LoadU(hn::Rebind<float, D32>(), p));
    } else if constexpr (std::is_same_v<S, double>) {
        const hn::Half<D32> dh;
        const hn::Rebind<double, decltype(dh)> dd;
        return hn::Combine(d32, simd::HWY_NAMESPACE::TruncToInt32(dh, hn::LoadU(dd, p + hn::Lanes(dh))),
                           simd::HWY_NAMESPACE::TruncToInt32(dh, hn::LoadU(dd, p)));
    } else if constexpr (sizeof(S) == 2) {
        return hn::PromoteTo(d32, hn::LoadU(hn::Rebind<std::int16_t, D32>(), reinterpret_cast<const std::int16_t*>(p)));
    } else if constexpr (std::is_signed_v<S>) {
        return hn::PromoteTo(d32, hn::LoadU(hn::Rebind<std::int8_t, D32>(), reinterpret_cast<const std::int8_t*>(p)));
    } else {
        return hn::PromoteTo(d32, hn::LoadU(hn::Rebind<std::uint8_t, D32>(), p));
    }
}

// The low 16 bits of the lanes of a and then of b, in order, as one vector of d16. With AVX2
// the packs of the masked lanes work within 128-bit halves and one permute puts them in order,
// fewer steps than Highway's ConcatEven, which orders each pack on its own.
template <class D16, class V32>
HWY_INLINE hn::Vec<D16> LowWords(D16 d16, V32 a, V32 b) {
#if HWY_TARGET == HWY_AVX2
    const __m256i low = _mm256_set1_epi32(0xFFFF);
    return hn::Vec<D16>{_mm256_permute4x64_epi64(
        _mm256_packus_epi32(_mm256_and_si256(a.raw, low), _mm256_and_si256(b.raw, low)), 0xD8)};
#else
    return hn::ConcatEven(d16, hn::BitCast(d16, b), hn::BitCast(d16, a));
#endif
}
// The low bytes of the lanes of a, b, c and d, in order, as one vector of d8.
template <class D8, class V32>
HWY_INLINE hn::Vec<D8> LowBytes(D8 d8, V32 a, V32 b, V32 c, V32 d) {
#if HWY_TARGET == HWY_AVX2
    (void)d8;
    const __m256i low = _mm256_set1_epi32(0xFF);
    const __m256i ab = _mm256_packus_epi32(_mm256_and_si256(a.raw, low), _mm256_and_si256(b.raw, low));
    const __m256i cd = _mm256_packus_epi32(_mm256_and_si256(c.raw, low), _mm256_and_si256(d.raw, low));
    return hn::Vec<D8>{
        _mm256_permutevar8x32_epi32(_mm256_packus_epi16(ab, cd), _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7))};
#else
    const hn::Repartition<std::uint16_t, D8> d16;
    return hn::ConcatEven(d8, hn::BitCast(d8, LowWords(d16, c, d)), hn::BitCast(d8, LowWords(d16, a, b)));
#endif
}

// One whole vector of results (Lanes of ScalableTag<StoredLane<D>>) made from the values at p.
template <class S, class D>
HWY_INLINE auto Line(const S* p) {
    using L = StoredLane<D>;
    const hn::ScalableTag<L> dl;
    if constexpr (std::is_same_v<D, double>) {
        if constexpr (std::is_same_v<S, float>) return hn::PromoteTo(dl, hn::LoadU(hn::Rebind<float, decltype(dl)>(), p));
        else return hn::PromoteTo(dl, Int32Lanes(hn::Rebind<std::int32_t, decltype(dl)>(), p));
    } else if constexpr (std::is_same_v<D, float>) {
        if constexpr (std::is_same_v<S, double>) {
            const hn::Half<decltype(dl)> dh;
            const hn::Rebind<double, decltype(dh)> dd;
            return hn::Combine(dl, hn::DemoteTo(dh, hn::LoadU(dd, p + hn::Lanes(dh))), hn::DemoteTo(dh, hn::LoadU(dd, p)));
        } else {
            return hn::ConvertTo(dl, Int32Lanes(hn::Rebind<std::int32_t, decltype(dl)>(), p));
        }
    } else if constexpr (sizeof(D) == 4) {
        return Int32Lanes(dl, p);
    } else if constexpr (sizeof(S) == sizeof(D)) {
        return hn::LoadU(dl, reinterpret_cast<const L*>(p));
    } else if constexpr (sizeof(D) == 2 && sizeof(S) == 1) {
        if constexpr (std::is_signed_v<S>)
            return hn::BitCast(dl, hn::PromoteTo(hn::Rebind<std::int16_t, decltype(dl)>(),
                                                 hn::LoadU(hn::Rebind<std::int8_t, decltype(dl)>(),
                                                           reinterpret_cast<const std::int8_t*>(p))));
        else return hn::PromoteTo(dl, hn::LoadU(hn::Rebind<std::uint8_t, decltype(dl)>(), p));
    } else if constexpr (sizeof(D) == 2) {
        const hn::Repartition<std::int32_t, decltype(dl)> d32;
        const auto n = hn::Lanes(d32);
        return LowWords(dl, Int32Lanes(d32, p), Int32Lanes(d32, p + n));
    } else if constexpr (sizeof(S) == 2) {
        const hn::Repartition<std::uint16_t, decltype(dl)> d16;
        const auto* words = reinterpret_cast<const std::uint16_t*>(p);
        return hn::ConcatEven(dl, hn::BitCast(dl, hn::LoadU(d16, words + hn::Lanes(d16))),
                              hn::BitCast(dl, hn::LoadU(d16, words)));
    } else {
        const hn::Repartition<std::int32_t, decltype(dl)> d32;
        const auto n = hn::Lanes(d32);
        return LowBytes(dl, Int32Lanes(d32, p), Int32Lanes(d32, p + n), Int32Lanes(d32, p + 2 * n),
                        Int32Lanes(d32, p + 3 * n));
    }
}
#endif

// The whole vectors of results over n >= 0 elements, stored plainly or (kStream, `to` on a
// vector boundary) past the caches; returns how many elements they covered.
template <bool kStream, class S, class D>
HWY_INLINE std::int64_t Lines(const S* from, D* to, std::int64_t n) {
#if HWY_TARGET != HWY_EMU128 && HWY_TARGET != HWY_SCALAR
    using L = StoredLane<D>;
    const hn::ScalableTag<L> dl;
    const auto step = static_cast<std::int64_t>(hn::Lanes(dl));
    L* out = reinterpret_cast<L*>(to);
    std::int64_t i = 0;
    for (; i + step <= n; i += step) {
        if constexpr (kStream) hn::Stream(Line<S, D>(from + i), dl, out + i);
        else hn::StoreU(Line<S, D>(from + i), dl, out + i);
    }
    return i;
#else
    (void)from, (void)to, (void)n;
    return 0;
#endif
}

// CastRange with whole vectors made by Line.
template <class S, class D>
HWY_INLINE void CastVectors(const S* from, D* to, std::int64_t n) {
    const std::int64_t i = Lines<false>(from, to, n);
    CastRange(from + i, to + i, n - i);
}

// CastVectors for results too large for the caches: the vectors from the first vector boundary
// of `to` on are stored past the caches, so their lines are never read from memory first; the
// elements before it, and a target whose elements never meet one, are written in place.
template <class S, class D>
HWY_INLINE void CastVectorsStreamed(const S* from, D* to, std::int64_t n) {
    if constexpr (kVectorLines) {
        constexpr std::int64_t kBytes = HWY_MAX_BYTES;
        constexpr std::int64_t kStep = kBytes / static_cast<std::int64_t>(sizeof(D));
        const auto address = reinterpret_cast<std::uintptr_t>(to);
        std::int64_t i = 0;
        while (i < kStep && (address + static_cast<std::uintptr_t>(i) * sizeof(D)) % kBytes != 0) ++i;
        if (i == kStep || i + kStep > n) return CastVectors(from, to, n);
        CastRange(from, to, i);
        i += Lines<true>(from + i, to + i, n - i);
#if HWY_TARGET != HWY_EMU128 && HWY_TARGET != HWY_SCALAR
        // Other threads may read the result once the loop ends: the streamed stores are made
        // visible first.
        hwy::FlushStream();
#endif
        CastRange(from + i, to + i, n - i);
    } else {
        CastRange(from, to, n);
    }
}

}  // namespace QZ_Korvcore_V3::cast_detail::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
