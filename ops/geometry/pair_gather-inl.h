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
        const hn::Half<decltype(du)> dh;
        const hn::Half<decltype(dh)> dq;
        const hn::Repartition<std::uint8_t, decltype(du)> d8;
        using Narrow = std::conditional_t<size == 1, std::uint8_t, std::uint16_t>;
        const std::int64_t lanes = static_cast<std::int64_t>(hn::Lanes(d));
        const auto zero = hn::Zero(d), one = hn::Set(d, 1), two = hn::Set(d, 2), stride = hn::Set(d, rowStride);
        // A byte shuffle splits each 128-bit block's pairs into their first pixels and their second
        // ones (1 byte: the block's lanes 0 and 1; 2 bytes: lanes 0-1 and 2-3; a 1-byte lower pair
        // lies in its word's upper half); one lane permutation then gathers every block's first
        // pixels in the lower half of the vector, their second ones after them.
        alignas(16) static constexpr std::uint8_t kSplit[3][16] = {
            {0, 4, 8, 12, 1, 5, 9, 13, 0, 0, 0, 0, 0, 0, 0, 0},
            {2, 6, 10, 14, 3, 7, 11, 15, 0, 0, 0, 0, 0, 0, 0, 0},
            {0, 1, 4, 5, 8, 9, 12, 13, 2, 3, 6, 7, 10, 11, 14, 15}};
        const auto upperSplit = hn::LoadDup128(d8, kSplit[size == 1 ? 0 : 2]);
        const auto lowerSplit = hn::LoadDup128(d8, kSplit[size == 1 ? 1 : 2]);
        alignas(64) std::int32_t order[HWY_MAX_BYTES / 4] = {};
        const std::int64_t blocks = lanes / 4;
        for (std::int64_t k = 0; k < lanes; ++k) {
            if constexpr (size == 1) {
                if (k < 2 * blocks) order[k] = static_cast<std::int32_t>(4 * (k % blocks) + k / blocks);
            } else {
                const std::int64_t half = k / (2 * blocks), m = k % (2 * blocks);
                order[k] = static_cast<std::int32_t>(4 * (m / 2) + 2 * half + m % 2);
            }
        }
        const auto permute = hn::SetTableIndices(du, order);
        // A read's first pixels and its second ones, into their own arrays.
        auto pairs = [&](hn::Vec<decltype(du)> words, hn::Vec<decltype(d8)> split, T* first, T* second) {
            const auto parts =
                hn::TableLookupLanes(hn::BitCast(du, hn::TableLookupBytes(hn::BitCast(d8, words), split)), permute);
            auto store = [&](auto dn, auto v, T* to) {
                const hn::Repartition<Narrow, decltype(dn)> dp;
                hn::StoreU(hn::BitCast(dp, v), dp, reinterpret_cast<Narrow*>(to));
            };
            if constexpr (size == 1) {
                const auto both = hn::LowerHalf(dh, parts);
                store(dq, hn::LowerHalf(dq, both), first);
                store(dq, hn::UpperHalf(dq, both), second);
            } else {
                store(dh, hn::LowerHalf(dh, parts), first);
                store(dh, hn::UpperHalf(dh, parts), second);
            }
        };
        for (; j + lanes <= n; j += lanes) {
            const auto o = hn::LoadU(d, offsets + j), kind = hn::LoadU(d, kinds + j);
            const auto blend = kind == two;
            // Bytes: 4 read from 2 before the pair, or from the pair itself in the source's first
            // two bytes (a row below follows it there).
            auto upperAt = o, lowerAt = hn::Add(o, stride), back = zero;
            if constexpr (size == 1) {
                back = hn::IfThenElseZero(o > one, two);
                upperAt = hn::Sub(upperAt, back);
                lowerAt = hn::Sub(lowerAt, two);
            }
            auto upper = hn::BitCast(du, sn::GatherLanes32<static_cast<int>(size)>(d, blend, zero, src, upperAt));
            const auto lower = hn::BitCast(du, sn::GatherLanes32<static_cast<int>(size)>(d, blend, zero, src, lowerAt));
            if constexpr (size == 1) upper = upper >> hn::BitCast(du, hn::ShiftLeft<3>(back));
            pairs(upper, upperSplit, p00 + j, right + j);
            pairs(lower, lowerSplit, down + j, diagonal + j);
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
