// The bin computation of the 16-bit blend, compiled once per instruction set like the blend.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "tests/ops/integer/equalize_bins_kernel.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

#include "ops/integer/equalize_word_blend-inl.h"
#include "simd/dispatch.h"
#include "tests/ops/integer/equalize_bins_kernel.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

void BinsKernel(const std::uint32_t* offsets, std::size_t n, std::uint32_t binSize, std::uint32_t* bins) {
#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128
    const hn::ScalableTag<std::uint32_t> d;
    const auto reciprocal = hn::Set(d, equalize_detail::HWY_NAMESPACE::BinReciprocal(binSize));
    for (std::size_t i = 0; i < n; i += hn::Lanes(d))
        hn::StoreU(equalize_detail::HWY_NAMESPACE::BinsOf(hn::LoadU(d, offsets + i), reciprocal), d, bins + i);
#else
    // The fallback blends with the plain rule.
    for (std::size_t i = 0; i < n; ++i) bins[i] = offsets[i] / binSize;
#endif
}
}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace QZ_Korvcore_V3 {
void EqualizeBinsOf(const std::uint32_t* offsets, std::size_t n, std::uint32_t binSize, std::uint32_t* bins) {
    KORV_DISPATCH(BinsKernel)(offsets, n, binSize, bins);
}
}  // namespace QZ_Korvcore_V3
#endif
