#pragma once
// The vector distance transform: for every pixel of an integer image, the offset to its nearest
// zero pixel in the Euclidean sense, by a column pass and a row pass over the lower envelope of
// the squared distances.

#include <complex>

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// dest gets src's size; pixel (x, y) becomes (column of the nearest zero pixel - x, its row - y);
// a zero pixel gets (0, 0), and a source without any zero pixel gives (0, 0) everywhere. Ties
// within a column go to the zero pixel above, ties between columns to the column further right.
// "[VectorDistanceT] src is not initialised" (dest already resized).
template <class T, class C>
void VectorDistanceT(const IntImage<T>& src, ComplexImage<std::complex<C>>& dest);

}  // namespace QZ_Korvcore_V3
