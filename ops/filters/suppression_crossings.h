#pragma once
// Thin edges from filter responses: non-maximum suppression across the gradient direction, and
// the zero crossings of a signed response. Rows go to several threads where the multi-core rule
// says so.

#include "core/image.h"
#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// dest becomes src with its outermost rows and columns 0 and every interior pixel 0 that one of
// its two neighbours along the gradient (interpolated between the two nearest of the eight) is
// larger than. direction holds the gradient angle times dirScale (negative angles fold by pi).
// Refused under "NonMaximumSuppression": a src without pixels ("image is not initialised") and a
// direction of another size ("image and direction should be of same size"). dest must be
// neither src nor direction.
template <class T>
void NonMaximumSuppression(const NumImage<T>& src, NumImage<T>& dest, const NumImage<T>& direction, T dirScale);

// NonMaximumSuppression for a caller that only tells apart the pixels at or above floor: every
// pixel below it becomes 0 without the rule. With a positive floor the rule would leave such a
// pixel below the floor too (0 or its own value), so a threshold at the floor or above sees the
// same image.
template <class T>
void NonMaximumSuppressionAbove(const NumImage<T>& src, NumImage<T>& dest, const NumImage<T>& direction, T dirScale,
                                T floor);

// dest (src's size) is 1 where src changes sign: of two neighbours of opposite sign the one
// nearer to zero (both on equal magnitudes), and a zero between two neighbours of opposite sign.
// Eight neighbours with EightConnected, four otherwise; a single row or column is a line.
// Refused under "ZeroCrossings": a src without pixels ("src is not initialised") and dest being
// src.
template <class T>
void ZeroCrossings(const NumImage<T>& src, NumImage<T>& dest, Connected connected);

}  // namespace QZ_Korvcore_V3
