// Included once per target (no include guard of its own): conversions of the filters' vectors of
// doubles that Highway 1.0.3 has only in another form. Its truncating conversion to 32-bit
// integers saturates; the filters' plain-cast rule gives the smallest 32-bit integer for NaN,
// infinities and every value outside the range, which is the processor's own conversion.

#include <hwy/highway.h>

#include <cstddef>
#include <cstdint>

#if defined(KORV_SIMD_FILTER_CASTS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_SIMD_FILTER_CASTS_INL_H_
#undef KORV_SIMD_FILTER_CASTS_INL_H_
#else
#define KORV_SIMD_FILTER_CASTS_INL_H_
#endif

#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128
#include <immintrin.h>
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::simd::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// The full vector of doubles v truncated to 32-bit integers, lane for lane (di: the integers'
// tag, as many lanes as v has); NaN, infinities and values outside the 32-bit range give its
// smallest value.
template <class DI, class VD>
HWY_INLINE hn::Vec<DI> TruncIndefiniteI32(DI di, VD v) {
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
    // The zero-masked form with every lane set is the plain instruction; the unmasked one passes
    // GCC 12 an undefined vector it warns about.
    (void)di;
    return hn::Vec<DI>{_mm512_maskz_cvttpd_epi32(0xFF, v.raw)};
#elif HWY_TARGET == HWY_AVX2
    (void)di;
    return hn::Vec<DI>{_mm256_cvttpd_epi32(v.raw)};
#elif HWY_TARGET == HWY_SSE4 || HWY_TARGET == HWY_SSSE3
    (void)di;
    return hn::Vec<DI>{_mm_cvttpd_epi32(v.raw)};
#else
    const hn::Rebind<double, DI> dd;
    const auto inRange = hn::And(hn::Gt(v, hn::Set(dd, -2147483649.0)), hn::Lt(v, hn::Set(dd, 2147483648.0)));
    return hn::DemoteTo(di, hn::IfThenElse(inRange, v, hn::Set(dd, -2147483648.0)));
#endif
}

}  // namespace QZ_Korvcore_V3::simd::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
