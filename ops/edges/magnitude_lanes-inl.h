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

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::edge_detail::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128
// As MagnitudeRow: the float root of non-negative 32-bit sums, truncated, corrected to the exact
// integer roots, rounded below the table's size. The roots' squares pass 2^31 near the top, so
// the comparisons are unsigned.
template <class D32>
HWY_INLINE hn::Vec<D32> RoundedRoots(D32 d, hn::Vec<D32> sums) {
    const hn::RebindToUnsigned<D32> du;
    const hn::RebindToFloat<D32> df;
    const auto sum = hn::BitCast(du, sums);
    const auto one = hn::Set(du, 1u);
    auto r = hn::BitCast(du, hn::ConvertTo(d, hn::Sqrt(hn::ConvertTo(df, sums))));
    r = hn::IfThenElse(r * r > sum, r - one, r);
    const auto next = r + one;
    r = hn::IfThenElse(next * next > sum, r, next);
    const auto product = r * (r + one);
    const auto tabled = hn::Set(du, static_cast<std::uint32_t>(QZ_LUTs::kSquareRootTabSize));
    r = hn::IfThenElse(hn::And(sum > product, tabled > sum), r + one, r);
    return hn::BitCast(d, r);
}

// Whole vectors of 32-bit lanes of magnitudes of 8- or 16-bit derivatives from column c on;
// returns the first column not done: where a sum of squares wrapped negative (16-bit
// derivatives only), which the per-pixel rule must report.
template <class T>
HWY_INLINE std::int32_t MagnitudeLanes(const T* dy, const T* dx, std::int32_t n, T* out) {
    const hn::ScalableTag<std::int32_t> d32;
    const hn::RebindToUnsigned<decltype(d32)> du;
    // Highway's lane type of T (char is signed char's twin).
    using L = std::conditional_t<std::is_signed_v<T>, std::make_signed_t<T>, T>;
    using U = std::make_unsigned_t<T>;
    const hn::Rebind<L, decltype(d32)> dt;
    const auto* ly = reinterpret_cast<const L*>(dy);
    const auto* lx = reinterpret_cast<const L*>(dx);
    auto* lout = reinterpret_cast<L*>(out);
    const hn::Rebind<U, decltype(d32)> dn;
    const auto lanes = static_cast<std::int32_t>(hn::Lanes(d32));
    std::int32_t c = 0;
    for (; c + lanes <= n; c += lanes) {
        // The unsigned sum's 32 bits, as the rule takes them (a pair of -32768 wraps to the
        // smallest int).
        const auto y = hn::BitCast(du, hn::PromoteTo(d32, hn::LoadU(dt, ly + c)));
        const auto x = hn::BitCast(du, hn::PromoteTo(d32, hn::LoadU(dt, lx + c)));
        const auto sum = hn::BitCast(d32, y * y + x * x);
        if constexpr (sizeof(T) == 2)
            if (!hn::AllFalse(d32, sum < hn::Zero(d32))) break;
        auto r = RoundedRoots(d32, sum);
        // The low bits of each root, as the conversion to the pixel type keeps them: the roots of
        // 16-bit derivatives stay below 2^16, those of 8-bit ones reach 361.
        if constexpr (sizeof(T) == 1) r = hn::And(r, hn::Set(d32, 0xFF));
        hn::StoreU(hn::BitCast(dt, hn::DemoteTo(dn, r)), dt, lout + c);
    }
    return c;
}
#endif

// MagnitudeRow's results; 8- and 16-bit rows go through registers a vector of 32-bit lanes at a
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
