#pragma once
// Projections of an ordinal image onto its axes: the sum of every column (one row) or of every
// row (one column), kept in the pixel type. Integer sums wrap; real sums run from positive zero
// in a fixed order (top to bottom, left to right) in the pixel type's precision, so the result
// is the same at every thread count.

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// dest becomes 1 x width of src.
template <class T>
void SumColumns(const OrdImage<T>& src, OrdImage<T>& dest);

// dest becomes height of src x 1.
template <class T>
void SumRows(const OrdImage<T>& src, OrdImage<T>& dest);

}  // namespace QZ_Korvcore_V3
