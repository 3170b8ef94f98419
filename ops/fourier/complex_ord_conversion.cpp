/*
 * Turns complex pixels into one real number each, and real pixels into complex ones with a zero
 * imaginary part. The view is chosen once per image: the switch picks a StoreView instance whose
 * view is a template argument, so the pixel loop carries no run-time choice. Both directions size
 * dest from src and then copy with one flat index.
 */
#include "ops/fourier/complex_ord_conversion.h"

#include <cstdint>
#include <type_traits>

#include "base/error.h"
#include "base/numeric_cast.h"
#include "core/pixel_type_lists.h"

namespace QZ_Korvcore_V3 {

namespace {
// The stored magnitude squared in the destination type: integers multiply in 32-bit
// wrap-around arithmetic and keep their low bits, floating types multiply in their own precision.
template <class D>
D SquareInType(D m) {
    if constexpr (std::is_integral_v<D>) {
        // Going through int32 keeps the sign, and the unsigned product wraps where a signed one
        // would overflow with undefined behaviour. For a 16-bit D, 300 squared is 90000, stored as
        // 90000 - 65536 = 24464.
        const auto wide = static_cast<std::uint32_t>(static_cast<std::int32_t>(m));
        return static_cast<D>(static_cast<std::int32_t>(wide * wide));
    } else {
        return m * m;
    }
}

template <ConvComplex kView, class C, class D>
void StoreView(const C* from, D* to, std::int64_t n) {
    for (std::int64_t i = 0; i < n; ++i) {
        // Power squares after the cast, so an integer D loses the fraction first: (1, 1) has
        // magnitude 1.414, stored as 1, and its power is 1, not 2. Phase lies within -pi to pi,
        // which leaves an integer D very few distinct values.
        const C z = from[i];
        if constexpr (kView == ConvComplex::Real) to[i] = NumericCast<D>(z.real());
        else if constexpr (kView == ConvComplex::Imaginary) to[i] = NumericCast<D>(z.imag());
        else if constexpr (kView == ConvComplex::Magnitude) to[i] = NumericCast<D>(std::abs(z));
        else if constexpr (kView == ConvComplex::Phase) to[i] = NumericCast<D>(std::arg(z));
        else to[i] = SquareInType(NumericCast<D>(std::abs(z)));
    }
}
}  // namespace

template <class C, class D>
void ConvertComplexToOrdImage(const ComplexImage<C>& src, OrdImage<D>& dest, ConvComplex conv) {
    if (!src.IsInitialised()) return RaiseOrDefer("ConvertComplexToOrdImage", "src is not initialised");
    dest.Resize(src.GetHeightWidth());
    if (!dest.IsInitialised()) return;  // allocation failure deferred inside a parallel region
    const C* from = src.GetFirstPixelPtr();
    D* to = dest.GetFirstPixelPtr();
    const std::int64_t n = src.NrPixels();
    // A new enumerator needs a case here as well as its name in the header's EnumNames list, in
    // the same position.
    switch (conv) {
        case ConvComplex::Real: return StoreView<ConvComplex::Real>(from, to, n);
        case ConvComplex::Imaginary: return StoreView<ConvComplex::Imaginary>(from, to, n);
        case ConvComplex::Magnitude: return StoreView<ConvComplex::Magnitude>(from, to, n);
        case ConvComplex::Phase: return StoreView<ConvComplex::Phase>(from, to, n);
        case ConvComplex::Power: return StoreView<ConvComplex::Power>(from, to, n);
    }
}

template <class S, class C>
void ConvertOrdToComplexImage(const OrdImage<S>& src, ComplexImage<C>& dest) {
    using Part = typename C::value_type;
    if (!src.IsInitialised()) return RaiseOrDefer("ConvertOrdToComplexImage", "src is not initialised");
    dest.Resize(src.GetHeightWidth());
    // As above, a deferred allocation failure leaves no pixels to write.
    if (!dest.IsInitialised()) return;
    const S* from = src.GetFirstPixelPtr();
    C* to = dest.GetFirstPixelPtr();
    const std::int64_t n = src.NrPixels();
    for (std::int64_t i = 0; i < n; ++i) to[i] = C(static_cast<Part>(from[i]), Part(0));
}

// D is the destination in the first line and the source in the second, so one pass over the type
// pairs covers both directions.
#define KORV_INSTANTIATE_PAIR(C, D)                                                                  \
    template void ConvertComplexToOrdImage(const ComplexImage<C>&, OrdImage<D>&, ConvComplex);       \
    template void ConvertOrdToComplexImage(const OrdImage<D>&, ComplexImage<C>&);
#define KORV_INSTANTIATE_ROW(C) KORV_FOR_EACH_ORD_TYPE_WITH(KORV_INSTANTIATE_PAIR, C)
KORV_FOR_EACH_COMPLEX_TYPE(KORV_INSTANTIATE_ROW)
#undef KORV_INSTANTIATE_ROW
#undef KORV_INSTANTIATE_PAIR

}  // namespace QZ_Korvcore_V3
