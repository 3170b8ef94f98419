#pragma once
// Binary morphology of integer images with a structuring mask. Object pixels hold exactly 1,
// everything else is background; results hold only 0 and 1 and take src's size. A mask cell
// takes part when its value is not 0; the mask is laid with its origin on the pixel, never
// reflected. Mask positions are the pixels at which the whole mask lies inside src.
//
// Each operation first refuses, under its own name, a src without pixels ("image is not
// initialised"), dest being src ("src and dest are the same image") and a mask without cells
// ("mask.size == 0"). The strip and origin refusals come from "FixEdges" and
// "InitMaskOffsetTab".

#include "core/image_classes.h"
#include "core/mask.h"

namespace QZ_Korvcore_V3 {

// dest is 1 wherever a mask cell lands when the origin lies on a mask position holding 1.
template <class T>
void Dilation(const IntImage<T>& src, IntImage<T>& dest, const Mask<int>& mask);

// dest is 1 at the mask positions whose every cell lies on a 1; the border strips the mask
// cannot reach are 0.
template <class T>
void Erosion(const IntImage<T>& src, IntImage<T>& dest, const Mask<int>& mask);

// Erosion, then dilation of that result by the same mask.
template <class T>
void Opening(const IntImage<T>& src, IntImage<T>& dest, const Mask<int>& mask);

// Dilation, then erosion of that result by the same mask.
template <class T>
void Closing(const IntImage<T>& src, IntImage<T>& dest, const Mask<int>& mask);

}  // namespace QZ_Korvcore_V3
