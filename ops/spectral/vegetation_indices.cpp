#include "ops/spectral/vegetation_indices.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/spectral/vegetation_indices.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "base/error.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {

// 2^-23 for both precisions, so a float and a double result agree on where div0 goes.
constexpr double kEpsilon = 1.1920928955078125e-07;
// keep ? a : b on the bits: without mask registers GCC moves a select's division into a branch,
// which keeps the loop scalar.
template <class R>
[[gnu::always_inline]] inline R KeepOr(bool keep, R a, R b) {
    using Bits = std::conditional_t<sizeof(R) == 4, std::uint32_t, std::uint64_t>;
    const auto mask = static_cast<Bits>(Bits{0} - static_cast<Bits>(keep));
    return std::bit_cast<R>(static_cast<Bits>((std::bit_cast<Bits>(a) & mask) | (std::bit_cast<Bits>(b) & ~mask)));
}

// The quotient is taken for every pixel and then chosen, so the loop has no branch and
// vectorises (asked for: -O2's cost model leaves a loop with a remainder scalar); a zero sum's inf
// or NaN is never stored.
template <class T, class R>
void IndexLoop(const T* __restrict n, const T* __restrict r, R* __restrict d, std::int64_t count, R div0) {
#pragma omp simd
    for (std::int64_t i = 0; i < count; ++i) {
        const R a = static_cast<R>(n[i]);
        const R b = static_cast<R>(r[i]);
        const R sum = a + b;
        const R q = (a - b) / sum;
#if HWY_TARGET <= HWY_AVX3
        d[i] = std::abs(sum) > static_cast<R>(kEpsilon) ? q : div0;
#else
        d[i] = KeepOr(std::abs(sum) > static_cast<R>(kEpsilon), q, div0);
#endif
    }
}

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

template <class T, class R>
void NDVI(const OrdImage<T>& nir, const OrdImage<T>& red, RealImage<R>& dest, R div0) {
    static constexpr const char* kName = "NDVI";
    if (!nir.IsInitialised()) return RaiseOrDefer(kName, "nir is not initialised");
    if (!red.IsInitialised()) return RaiseOrDefer(kName, "red is not initialised");
    const std::int64_t count = std::int64_t{nir.GetHeight()} * nir.GetWidth();
    if (count != std::int64_t{red.GetHeight()} * red.GetWidth())
        return RaiseOrDefer(kName, "nir and red image should have same size");
    dest.ResizeUninitialised(nir.GetHeightWidth());
    if (!dest.IsInitialised()) return;
    KORV_DISPATCH(IndexLoop<T, R>)(nir.GetFirstPixelPtr(), red.GetFirstPixelPtr(), dest.GetFirstPixelPtr(), count, div0);
}

template <class T, class R>
void NDRE(const OrdImage<T>& nir, const OrdImage<T>& redEdge, RealImage<R>& dest, R div0) {
    NDVI(nir, redEdge, dest, div0);
}

#define KORV_INSTANTIATE_NDVI(T, R)                                                    \
    template void NDVI<T, R>(const OrdImage<T>&, const OrdImage<T>&, RealImage<R>&, R); \
    template void NDRE<T, R>(const OrdImage<T>&, const OrdImage<T>&, RealImage<R>&, R);
#define KORV_INSTANTIATE_NDVI_BOTH(T) \
    KORV_INSTANTIATE_NDVI(T, float) KORV_INSTANTIATE_NDVI(T, double)
KORV_INSTANTIATE_NDVI_BOTH(unsigned char)
KORV_INSTANTIATE_NDVI_BOTH(char)
KORV_INSTANTIATE_NDVI_BOTH(short)
KORV_INSTANTIATE_NDVI_BOTH(int)
KORV_INSTANTIATE_NDVI_BOTH(float)
KORV_INSTANTIATE_NDVI_BOTH(double)
#undef KORV_INSTANTIATE_NDVI_BOTH
#undef KORV_INSTANTIATE_NDVI

}  // namespace QZ_Korvcore_V3

#endif
