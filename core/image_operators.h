#pragma once
// The in-place arithmetic and logic operators of images: `target op= source` combines every
// element of the target with the element at the same place of a source image of the same pixel
// type and size, `target op= value` with one value of the pixel type. *=, +=, -= and /= exist for
// all fourteen pixel types; %=, &=, |= and ^= for the four integer types only.
//
// Failures (size mismatch, zero divisor) raise QZ_Korvcore_V3::Error from the calling thread,
// never from inside the loop (called inside a parallel region they are recorded instead). /= and
// %= of an image zero the elements whose divisor is zero, finish the loop, and then raise.

#include <type_traits>

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

template <class T> void operator*=(NumImage<T>& target, const NumImage<T>& source);
template <class T> void operator*=(NumImage<T>& target, const std::type_identity_t<T>& value);
template <class T> void operator+=(NumImage<T>& target, const NumImage<T>& source);
template <class T> void operator+=(NumImage<T>& target, const std::type_identity_t<T>& value);
template <class T> void operator-=(NumImage<T>& target, const NumImage<T>& source);
template <class T> void operator-=(NumImage<T>& target, const std::type_identity_t<T>& value);
template <class T> void operator/=(NumImage<T>& target, const NumImage<T>& source);
template <class T> void operator/=(NumImage<T>& target, const std::type_identity_t<T>& value);

template <class T> void operator%=(IntImage<T>& target, const IntImage<T>& source);
template <class T> void operator%=(IntImage<T>& target, const std::type_identity_t<T>& value);
template <class T> void operator&=(IntImage<T>& target, const IntImage<T>& source);
template <class T> void operator&=(IntImage<T>& target, const std::type_identity_t<T>& value);
template <class T> void operator|=(IntImage<T>& target, const IntImage<T>& source);
template <class T> void operator|=(IntImage<T>& target, const std::type_identity_t<T>& value);
template <class T> void operator^=(IntImage<T>& target, const IntImage<T>& source);
template <class T> void operator^=(IntImage<T>& target, const std::type_identity_t<T>& value);

}  // namespace QZ_Korvcore_V3
