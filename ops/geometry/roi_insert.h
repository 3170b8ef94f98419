#pragma once
// Moving upright rectangles of pixels between two images of one pixel type.

#include "core/image.h"
#include "core/xy_coord.h"

namespace QZ_Korvcore_V3 {

// dest becomes the part of src whose top-left pixel is topLeft, size rows by columns clipped at
// src's right and bottom edges. An integer dest takes src's connectivity; NrChans stays.
template <class T>
void ROI(const NumImage<T>& src, NumImage<T>& dest, const XYCoord& topLeft, const HeightWidth& size);

// Copies insertImage over image with its top-left pixel at topLeft, clipped at image's right
// and bottom edges. An empty insertImage copies nothing; an image inserted into itself is
// copied as it was before the call.
template <class T>
void Insert(NumImage<T>& image, const NumImage<T>& insertImage, XYCoord topLeft);

}  // namespace QZ_Korvcore_V3
