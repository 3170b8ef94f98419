// The reads of a run of bilinear samples as bilinear_detail::GatherTaps makes them, with the
// processor's gather where it has one: a blend's two upper pixels are one read, its two lower
// pixels another (pixels of 1 or 2 bytes on AVX2 and better, of 4 bytes as well with AVX-512).
// Included once per target (no include guard of its own), inside each caller's per-target region.

#include <cstdint>

#include <hwy/highway.h>

#include "ops/geometry/tap_gather.h"
#include "simd/gather_lanes-inl.h"

#if defined(KORV_OPS_GEOMETRY_PAIR_GATHER_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_OPS_GEOMETRY_PAIR_GATHER_INL_H_
#undef KORV_OPS_GEOMETRY_PAIR_GATHER_INL_H_
#else
#define KORV_OPS_GEOMETRY_PAIR_GATHER_INL_H_
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {

// A sample of kind 2 (a blend) takes its four pixels from offsets[j]; one of kind 1 its own
// pixel as p00 (what it takes as the other three is dropped, as is all a kind 0 takes). A blend
// has a pixel right of it and a row below it, so a read of the pair stays inside the source.
template <class T>
void GatherTapPairs(const T* __restrict src, const std::int32_t* __restrict offsets,
                    const std::int32_t* __restrict kinds, std::int64_t n, std::int32_t rowStride, T* __restrict p00,
                    T* __restrict right, T* __restrict down, T* __restrict diagonal) {
    std::int64_t j = 0;
#if HWY_TARGET <= HWY_AVX2
    namespace hn = hwy::HWY_NAMESPACE;
    namespace sn = simd::HWY_NAMESPACE;
    constexpr std::size_t size = sizeof(T);
    // Kind 1 samples of lanes at .. at + lanes - 1: their own pixel, one by one (they lie on the
    // last row or column).
    auto ownPixels = [&](std::int64_t at, std::int64_t lanes) {
        for (std::int64_t k = at; k < at + lanes; ++k)
            if (kinds[k] == 1) p00[k] = src[offsets[k]];
    };
    if constexpr (size == 1 || size == 2) {
        const hn::ScalableTag<std::int32_t> d;
        const hn::Rebind<std::uint32_t, decltype(d)> du;
        using Narrow = std::conditional_t<size == 1, std::uint8_t, std::uint16_t>;
        const hn::Rebind<Narrow, decltype(d)> dn;
        const std::int64_t lanes = static_cast<std::int64_t>(hn::Lanes(d));
        const auto zero = hn::Zero(d), one = hn::Set(d, 1), two = hn::Set(d, 2), stride = hn::Set(d, rowStride);
        const auto low = hn::Set(du, size == 1 ? 0xFFu : 0xFFFFu);
        // A pixel pair's first pixel and its second one, narrowed to their own lanes.
        auto pairs = [&](hn::Vec<decltype(du)> words, T* first, T* second) {
            hn::StoreU(hn::DemoteTo(dn, hn::BitCast(d, hn::And(words, low))), dn, reinterpret_cast<Narrow*>(first));
            hn::StoreU(hn::DemoteTo(dn, hn::BitCast(d, hn::And(hn::ShiftRight<8 * size>(words), low))), dn,
                       reinterpret_cast<Narrow*>(second));
        };
        for (; j + lanes <= n; j += lanes) {
            const auto o = hn::LoadU(d, offsets + j), kind = hn::LoadU(d, kinds + j);
            const auto blend = kind == two;
            // Bytes: 4 read from 2 before the pair, or from the pair itself in the source's first
            // two bytes (a row below follows it there).
            auto upperAt = o, lowerAt = hn::Add(o, stride);
            auto upperShift = hn::Zero(du), lowerShift = hn::Zero(du);
            if constexpr (size == 1) {
                const auto back = hn::IfThenElseZero(o > one, two);
                upperAt = hn::Sub(upperAt, back);
                upperShift = hn::BitCast(du, hn::ShiftLeft<3>(back));
                lowerAt = hn::Sub(lowerAt, two);
                lowerShift = hn::Set(du, 16u);
            }
            const auto upper = hn::BitCast(du, sn::GatherLanes32<static_cast<int>(size)>(d, blend, zero, src, upperAt));
            const auto lower = hn::BitCast(du, sn::GatherLanes32<static_cast<int>(size)>(d, blend, zero, src, lowerAt));
            pairs(upper >> upperShift, p00 + j, right + j);
            pairs(lower >> lowerShift, down + j, diagonal + j);
            if (!hn::AllFalse(d, kind == one)) ownPixels(j, lanes);
        }
    }
#if HWY_TARGET <= HWY_AVX3
    // Pixels of 4 bytes: a pair is one 64-bit lane. With AVX2 they are read one by one, which
    // measured faster than its gather of four such lanes.
    else if constexpr (size == 4) {
        const hn::ScalableTag<std::int64_t> d;
        const hn::Rebind<std::int32_t, decltype(d)> dh;  // the offsets and kinds of a gather
        const hn::ScalableTag<std::uint32_t> dw;           // its lanes' pixels
        const std::int64_t lanes = static_cast<std::int64_t>(hn::Lanes(d));
        const auto zero = hn::Zero(d), one = hn::Set(d, 1), two = hn::Set(d, 2);
        const auto stride = hn::Set(dh, rowStride);
        for (; j + 2 * lanes <= n; j += 2 * lanes) {
            hn::Vec<decltype(dw)> upper[2], lower[2];
            bool own = false;
            for (int h = 0; h < 2; ++h) {
                const auto o = hn::LoadU(dh, offsets + j + h * lanes);
                const auto kind = hn::PromoteTo(d, hn::LoadU(dh, kinds + j + h * lanes));
                const auto blend = kind == two;
                upper[h] = hn::BitCast(dw, sn::GatherLanes64<4>(d, blend, zero, src, o));
                lower[h] = hn::BitCast(dw, sn::GatherLanes64<4>(d, blend, zero, src, hn::Add(o, stride)));
                own = own || !hn::AllFalse(d, kind == one);
            }
            // The first pixels of the pairs are the even 32-bit lanes, the second ones the odd.
            auto at = [&](T* p) { return reinterpret_cast<std::uint32_t*>(p + j); };
            hn::StoreU(hn::ConcatEven(dw, upper[1], upper[0]), dw, at(p00));
            hn::StoreU(hn::ConcatOdd(dw, upper[1], upper[0]), dw, at(right));
            hn::StoreU(hn::ConcatEven(dw, lower[1], lower[0]), dw, at(down));
            hn::StoreU(hn::ConcatOdd(dw, lower[1], lower[0]), dw, at(diagonal));
            if (own) ownPixels(j, 2 * lanes);
        }
    }
#endif
#endif
    bilinear_detail::GatherTaps(src, offsets + j, kinds + j, n - j, rowStride, p00 + j, right + j, down + j,
                                diagonal + j);
}

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
