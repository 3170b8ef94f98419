#pragma once
// Conversions between complex images and the six ordinal image types.

#include <complex>

#include "base/enum_registry.h"
#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// The real view taken of a complex pixel. Scoped: its words are common ones.
enum class ConvComplex : int { Real, Imaginary, Magnitude, Phase, Power };

// dest takes src's size; each pixel becomes the chosen view, computed in src's precision and
// stored by the plain numeric cast. Power is the stored magnitude squared in dest's type.
template <class C, class D>
void ConvertComplexToOrdImage(const ComplexImage<C>& src, OrdImage<D>& dest, ConvComplex conv);

// dest takes src's size; each pixel becomes (value, 0).
template <class S, class C>
void ConvertOrdToComplexImage(const OrdImage<S>& src, ComplexImage<C>& dest);

}  // namespace QZ_Korvcore_V3

template <>
struct QZ_Util::EnumNames<QZ_Korvcore_V3::ConvComplex> {
    static constexpr const char* key = "enum QZ_Korvcore_V3::ConvComplex";
    static constexpr const char* list = "Real Imaginary Magnitude Phase Power";
};
