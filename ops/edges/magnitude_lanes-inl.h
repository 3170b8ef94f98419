// Included once per target (no include guard of its own): the magnitude row of 8- and 16-bit
// derivatives in registers, one pass from the derivative rows to the stored magnitudes, where the
// general row keeps its sums and roots in memory between passes.
#if defined(KORV_OPS_EDGES_MAGNITUDE_LANES_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_OPS_EDGES_MAGNITUDE_LANES_INL_H_
#undef KORV_OPS_EDGES_MAGNITUDE_LANES_INL_H_
#else
#define KORV_OPS_EDGES_MAGNITUDE_LANES_INL_H_
#endif

#include <hwy/highway.h>

#include <cstdint>
#include <type_traits>

#include "ops/edges/edge_rows-inl.h"
#include "ops/edges/square_root.h"
#include "simd/lane_ops-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::edge_detail::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128
// As MagnitudeRow: the float root of non-negative 32-bit sums, truncated, corrected to the exact
// integer roots, rounded below the table's size. The roots' squares pass 2^31 near the top, so
// the comparisons are unsigned.
template <class D32>
HWY_INLINE hn::Vec<D32> RoundedRoots(D32, hn::Vec<D32> sums) {
    const hn::RebindToUnsigned<D32> du;
    const hn::RebindToFloat<D32> df;
    const auto sum = hn::BitCast(du, sums);
    const auto one = hn::Set(du, 1u);
    // A comparison's lanes are all ones where it holds: added, they take one off.
    auto r = hn::BitCast(du, simd::HWY_NAMESPACE::TruncToInt32(hn::RebindToSigned<decltype(df)>(), hn::Sqrt(hn::ConvertTo(df, sums))));
    r = hn::Add(r, hn::VecFromMask(du, r * r > sum));
    const auto next = r + one;
    r = hn::Add(next, hn::VecFromMask(du, next * next > sum));
    const auto product = r * (r + one);
    const auto tabled = hn::Set(du, static_cast<std::uint32_t>(QZ_LUTs::kSquareRootTabSize));
    r = hn::Sub(r, hn::VecFromMask(du, hn::And(sum > product, tabled > sum)));
    return hn::BitCast(D32(), r);
}

// The magnitudes of a vector of 16-bit derivatives in pixel order, the 16-bit lanes holding each
// root's low bits; `wrapped` set (nothing else meant) where a sum of squares wrapped negative,
// which the per-pixel rule must report. One multiply-add of (dy, dx) pairs gives dy^2 + dx^2
// with the unsigned sum's 32 bits (a pair of -32768 wraps to the smallest int either way); the
// pairs of the low and high half of each 128-bit block, packed back block by block.
template <class D16>
HWY_INLINE hn::Vec<D16> Roots16(D16 d16, hn::Vec<D16> y, hn::Vec<D16> x, bool& wrapped) {
    const hn::Repartition<std::int32_t, D16> d32;
    const auto low = hn::InterleaveLower(d16, y, x), high = hn::InterleaveUpper(d16, y, x);
    auto spare = hn::Zero(d32);
    auto sumLow = hn::ReorderWidenMulAccumulate(d32, low, low, hn::Zero(d32), spare);
    sumLow = hn::RearrangeToOddPlusEven(sumLow, spare);
    spare = hn::Zero(d32);
    auto sumHigh = hn::ReorderWidenMulAccumulate(d32, high, high, hn::Zero(d32), spare);
    sumHigh = hn::RearrangeToOddPlusEven(sumHigh, spare);
    wrapped = !hn::AllFalse(d32, hn::Or(sumLow, sumHigh) < hn::Zero(d32));
    // The roots stay below 2^16: moved down by 2^15 they fit the signed pack, and the top bit
    // flipped back gives their low 16 bits.
    const auto bias = hn::Set(d32, 32768);
    const auto packed = hn::ReorderDemote2To(d16, hn::Sub(RoundedRoots(d32, sumLow), bias),
                                             hn::Sub(RoundedRoots(d32, sumHigh), bias));
    return hn::Xor(packed, hn::Set(d16, static_cast<std::int16_t>(-32768)));
}

// Whole vectors of magnitudes of 8- or 16-bit derivatives from column 0 on; returns the first
// column not done: where a vector's sums wrapped (16-bit derivatives only).
template <class T>
HWY_INLINE std::int32_t MagnitudeLanes(const T* dy, const T* dx, std::int32_t n, T* out) {
    const hn::ScalableTag<std::int16_t> d16;
    const auto lanes = static_cast<std::int32_t>(hn::Lanes(d16));
    std::int32_t c = 0;
    bool wrapped = false;
    if constexpr (sizeof(T) == 2) {
        const auto* y = reinterpret_cast<const std::int16_t*>(dy);
        const auto* x = reinterpret_cast<const std::int16_t*>(dx);
        auto* to = reinterpret_cast<std::int16_t*>(out);
        for (; c + lanes <= n; c += lanes) {
            const auto roots = Roots16(d16, hn::LoadU(d16, y + c), hn::LoadU(d16, x + c), wrapped);
            if (wrapped) break;
            hn::StoreU(roots, d16, to + c);
        }
    } else {
        // 8-bit derivatives never wrap the sum. The low byte of each root (they reach 361).
        using L = std::conditional_t<std::is_signed_v<T>, std::int8_t, std::uint8_t>;
        const hn::Rebind<L, decltype(d16)> d8;
        const hn::Rebind<std::uint8_t, decltype(d16)> du8;
        const auto* y = reinterpret_cast<const L*>(dy);
        const auto* x = reinterpret_cast<const L*>(dx);
        auto* to = reinterpret_cast<std::uint8_t*>(out);
        for (; c + lanes <= n; c += lanes) {
            const auto roots = Roots16(d16, hn::PromoteTo(d16, hn::LoadU(d8, y + c)),
                                       hn::PromoteTo(d16, hn::LoadU(d8, x + c)), wrapped);
            hn::StoreU(hn::DemoteTo(du8, hn::And(roots, hn::Set(d16, 0xFF))), du8, to + c);
        }
    }
    return c;
}
#endif

// MagnitudeRow's results; 8- and 16-bit rows go through registers a vector of 16-bit lanes at a
// time. A vector whose sums wrapped sends the rest of the row to MagnitudeRow, which reports it
// at the same pixel.
template <class T>
void FastMagnitudeRow(const T* dy, const T* dx, std::int32_t n, T* out, MagnitudeScratch& scratch) {
    std::int32_t c = 0;
#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128
    if constexpr (std::is_integral_v<T> && sizeof(T) <= 2) c = MagnitudeLanes(dy, dx, n, out);
#endif
    HWY_NAMESPACE::MagnitudeRow(dy + c, dx + c, n - c, out + c, scratch);
}

}  // namespace QZ_Korvcore_V3::edge_detail::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
