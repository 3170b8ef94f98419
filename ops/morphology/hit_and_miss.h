#pragma once
// Pattern operations of the binary morphology: a match is a pixel that is a mask position of
// both masks, with every hit cell on a pixel of exactly 1 and every miss cell on a 0. Results
// take src's size and connectivity.
//
// Entry refusals under the operation's name: a src without pixels ("image is not initialised";
// Thinning: "src is not initialised"), dest being src, then a hit mask and then a miss mask
// without cells ("mask.size == 0"). The erosions' strip and origin refusals pass through, the
// miss mask's first.

#include "core/image_classes.h"
#include "core/mask.h"

namespace QZ_Korvcore_V3 {

// dest is 1 at the matches and 0 elsewhere.
template <class T>
void HitAndMiss(const IntImage<T>& src, IntImage<T>& dest, const Mask<int>& hitMask, const Mask<int>& missMask);

// dest is src with its lowest bit set at the matches.
template <class T>
void Thickening(const IntImage<T>& src, IntImage<T>& dest, const Mask<int>& hitMask, const Mask<int>& missMask);

// dest is src minus 1 at the matches, wrapping in the pixel type.
template <class T>
void Thinning(const IntImage<T>& src, IntImage<T>& dest, const Mask<int>& hitMask, const Mask<int>& missMask);

// src thinned by eight fixed 3 x 3 pairs, pass after pass, until a pass changes nothing.
template <class T>
void Skeleton(const IntImage<T>& src, IntImage<T>& dest);

}  // namespace QZ_Korvcore_V3
