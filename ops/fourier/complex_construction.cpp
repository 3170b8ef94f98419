/*
 * Fills a complex image pixel by pixel from two ordinal images, read as polar or rectangular
 * parts, and conjugates a complex image in place. Both builders go through PreparePair first,
 * which settles the size of dest and whether there is anything to write, then walk all three
 * buffers with one flat index. That shared index is why the sizes must agree before the loop.
 */
#include "ops/fourier/complex_construction.h"

#include <cmath>
#include <cstdint>

#include "base/error.h"
#include "core/pixel_type_lists.h"

namespace QZ_Korvcore_V3 {

namespace {
// Checks the pair and sizes dest; false when nothing is to be written.
template <class S, class C>
bool PreparePair(const char* name, const char* message, const OrdImage<S>& first, const OrdImage<S>& second,
                 ComplexImage<C>& dest) {
    // RaiseOrDefer can return inside a parallel region, so false tells the caller to leave; dest
    // still has its old size and pixels.
    if (!first.SameHeightWidth(second)) {
        RaiseOrDefer(name, message);
        return false;
    }
    // Two empty sources pass the size test; they give an empty result without reading a pixel.
    if (!first.IsInitialised()) {
        dest.Resize(HeightWidth(0, 0));
        return false;
    }
    // No starting values are needed, since the callers' loops write every pixel. False here means
    // an allocation failure was deferred.
    dest.ResizeUninitialised(first.GetHeightWidth());
    return dest.IsInitialised();
}
}  // namespace

template <class S, class C>
void ComplexImageFromPolar(const OrdImage<S>& magnitude, const OrdImage<S>& phase, ComplexImage<C>& dest) {
    using R = typename C::value_type;
    if (!PreparePair("ComplexImageFromPolar", "magnitude and phase image should have the same dimensions", magnitude,
                     phase, dest))
        return;
    const S* m = magnitude.GetFirstPixelPtr();
    const S* p = phase.GetFirstPixelPtr();
    C* to = dest.GetFirstPixelPtr();
    const std::int64_t n = magnitude.NrPixels();
    for (std::int64_t i = 0; i < n; ++i) {
        const R mi = static_cast<R>(m[i]);
        const R pi = static_cast<R>(p[i]);
        // The variable pi is this pixel's phase, not the constant. Magnitude 2 with phase 3 gives
        // about (-1.98, 0.28).
        to[i] = C(std::cos(pi) * mi, std::sin(pi) * mi);
    }
}

template <class S, class C>
void ComplexImageFromRectangular(const OrdImage<S>& real, const OrdImage<S>& imaginary, ComplexImage<C>& dest) {
    using R = typename C::value_type;
    if (!PreparePair("ComplexImageFromRectangular", "real and imaginary image should have the same dimensions", real,
                     imaginary, dest))
        return;
    const S* re = real.GetFirstPixelPtr();
    const S* im = imaginary.GetFirstPixelPtr();
    C* to = dest.GetFirstPixelPtr();
    const std::int64_t n = real.NrPixels();
    for (std::int64_t i = 0; i < n; ++i) to[i] = C(static_cast<R>(re[i]), static_cast<R>(im[i]));
}

template <class C>
void Conjugate(ComplexImage<C>& image) {
    // Unlike the two builders, which accept a pair of empty sources, this treats an empty image as
    // an error.
    if (!image.IsInitialised()) return RaiseOrDefer("Conjugate", "image is not initialised");
    C* z = image.GetFirstPixelPtr();
    const std::int64_t n = image.NrPixels();
    for (std::int64_t i = 0; i < n; ++i) z[i] = C(z[i].real(), -z[i].imag());
}

#define KORV_INSTANTIATE_PAIR(C, S)                                                                              \
    template void ComplexImageFromPolar(const OrdImage<S>&, const OrdImage<S>&, ComplexImage<C>&);               \
    template void ComplexImageFromRectangular(const OrdImage<S>&, const OrdImage<S>&, ComplexImage<C>&);
#define KORV_INSTANTIATE_ROW(C)                                   \
    KORV_FOR_EACH_ORD_TYPE_WITH(KORV_INSTANTIATE_PAIR, C)         \
    template void Conjugate(ComplexImage<C>&);
// Conjugate depends on C alone, so it sits in the row macro; in the pair macro it would be
// instantiated again for each ordinal type.
KORV_FOR_EACH_COMPLEX_TYPE(KORV_INSTANTIATE_ROW)
#undef KORV_INSTANTIATE_ROW
#undef KORV_INSTANTIATE_PAIR

}  // namespace QZ_Korvcore_V3
