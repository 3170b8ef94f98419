#pragma once
// The exact and vector distance transforms: for every pixel of an integer image, its nearest
// zero pixel in the Euclidean sense, by a column pass and a row pass over the lower envelope of
// the squared distances. Columns and rows are independent within each pass, so both passes may
// run on several threads with the same result.

#include <complex>

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// dest gets src's size; pixel (x, y) becomes (column of the nearest zero pixel - x, its row - y);
// a zero pixel gets (0, 0), and a source without any zero pixel gives (0, 0) everywhere. Ties
// within a column go to the zero pixel above, ties between columns to the column further right.
// "[VectorDistanceT] src is not initialised" (dest already resized).
template <class T, class C>
void VectorDistanceT(const IntImage<T>& src, ComplexImage<std::complex<C>>& dest);

// In place: every non-zero pixel becomes its Euclidean distance to the nearest zero pixel times
// precision, truncated and stored by the pixel type's low bits; an image without a zero pixel
// becomes all 0. Errors under "ExactDistanceT": "precision must be > 0" (before anything else),
// "src is not initialised".
template <class T>
void ExactDistanceT(IntImage<T>& image, int precision);

}  // namespace QZ_Korvcore_V3
