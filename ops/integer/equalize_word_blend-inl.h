// The blend of local equalisation for 16-bit pixels, a vector at a time, from a row's combined
// mappings (base + x * slope a bin, see RowTerms): each pixel's bin computed, its two terms
// gathered, the sum taken modulo 2^32 as the scalar rule does, and the pixel keeping the low 16
// bits of the divided sum. Included once per target (no include guard of its own), after
// equalize_byte_blend-inl.h (its divisions).

#include <hwy/cache_control.h>
#include <hwy/highway.h>

#include <cstdint>

#include "ops/integer/equalize_byte_blend-inl.h"
#include "simd/equalize_quads-inl.h"

#if defined(KORV_OPS_INTEGER_EQUALIZE_WORD_BLEND_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_OPS_INTEGER_EQUALIZE_WORD_BLEND_INL_H_
#undef KORV_OPS_INTEGER_EQUALIZE_WORD_BLEND_INL_H_
#else
#define KORV_OPS_INTEGER_EQUALIZE_WORD_BLEND_INL_H_
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::equalize_detail::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128

// The bins (v - min) / binSize of the lanes offset = v - min < 2^15, binSize at most 2^15, with
// reciprocal = ceil(2^31 / binSize): offset * reciprocal / 2^31, truncated, is exact (the excess
// over the quotient stays below offset / 2^31, less than 1 / binSize, as offset * binSize <
// 2^31), and faster than a division. The 64-bit products of the even lanes and of the odd ones,
// each quotient put back in its lane.
template <class V>
HWY_INLINE V BinsOf(V offset, V reciprocal) {
    const hn::DFromV<V> d32;
    const hn::Repartition<std::uint64_t, decltype(d32)> d64;
    const auto even = hn::ShiftRight<31>(hn::MulEven(offset, reciprocal));
    const auto odd = hn::ShiftLeft<1>(hn::MulEven(hn::BitCast(d32, hn::ShiftRight<32>(hn::BitCast(d64, offset))), reciprocal));
    return hn::OddEven(hn::BitCast(d32, odd), hn::BitCast(d32, even));
}

// The reciprocal of BinsOf for bins binSize values wide.
inline std::uint32_t BinReciprocal(std::uint32_t binSize) {
    return static_cast<std::uint32_t>(((std::uint64_t{1} << 31) + binSize - 1) / binSize);
}

// One row of a cell, subX 16-bit pixels in place, all within min .. 32767; terms the row's
// combined mappings, bins binSize values wide from min. divide(v) takes the sums in 32-bit lanes
// to the quotients.
template <class Divide>
void BlendWordRow(std::int16_t* cell, const RowTerms* terms, std::uint32_t min, std::uint32_t binSize,
                  std::uint32_t subX, Divide divide) {
    const hn::ScalableTag<std::uint32_t> d32;
    const hn::RebindToSigned<decltype(d32)> di32;
    const hn::Rebind<std::int16_t, decltype(d32)> dPixels;  // one pixel a 32-bit lane
    const hn::Rebind<std::uint16_t, decltype(d32)> dWords;
    const auto lanes = static_cast<std::uint32_t>(hn::Lanes(d32));
    const auto lowest = hn::Set(d32, min), reciprocal = hn::Set(d32, BinReciprocal(binSize));
    const auto low16 = hn::Set(d32, 0xFFFFu), step = hn::Set(d32, lanes);
    const hn::Repartition<std::uint64_t, decltype(d32)> d64;
    const hn::Half<decltype(di32)> dHalf;
    // A bin's base and slope as one 64-bit word, the base in its low half.
    const auto* pairs = reinterpret_cast<const std::uint64_t*>(terms);
    auto x = hn::Iota(d32, 0);
    const auto blend = [&](const std::int16_t* p) HWY_ATTR {
        const auto v = hn::BitCast(d32, hn::PromoteTo(di32, hn::LoadU(dPixels, p)));
        const auto bin = hn::BitCast(di32, BinsOf(hn::Sub(v, lowest), reciprocal));
        const auto low = hn::BitCast(d32, simd::HWY_NAMESPACE::EqualizeGatherPairs(d64, pairs, hn::LowerHalf(dHalf, bin)));
        const auto high = hn::BitCast(d32, simd::HWY_NAMESPACE::EqualizeGatherPairs(d64, pairs, hn::UpperHalf(dHalf, bin)));
        const auto base = hn::ConcatEven(d32, high, low), slope = hn::ConcatOdd(d32, high, low);
        const auto q = hn::And(divide(hn::Add(base, hn::Mul(x, slope))), low16);
        x = hn::Add(x, step);
        return hn::BitCast(dPixels, hn::DemoteTo(dWords, hn::BitCast(di32, q)));
    };
    std::uint32_t x0 = 0;
    for (; x0 + lanes <= subX; x0 += lanes) {
        // The row of a large image comes from memory, which the hardware did not fetch ahead of
        // this loop: the line 1 KB on is asked for now.
        hwy::Prefetch(cell + x0 + 512);
        hn::StoreU(blend(cell + x0), dPixels, cell + x0);
    }
    if (x0 < subX) {
        // The last pixels through a copy, the lanes past them the lowest value (bin 0, not stored).
        const std::uint32_t n = subX - x0;
        alignas(64) std::int16_t tail[32];
        for (std::int16_t& t : tail) t = static_cast<std::int16_t>(min);
        for (std::uint32_t i = 0; i < n; ++i) tail[i] = cell[x0 + i];
        hn::Store(blend(tail), dPixels, tail);
        for (std::uint32_t i = 0; i < n; ++i) cell[x0 + i] = tail[i];
    }
}

#endif

}  // namespace QZ_Korvcore_V3::equalize_detail::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
