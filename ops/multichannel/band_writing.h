#pragma once
// Writing bands into a multi-channel image (NrChans bands next to each other for every logical
// pixel) and rearranging a whole one: a band table into one image, one pixel's bands, all bands
// as tiles, and the transposition. Band counts below 1, positions outside the image and result
// sizes beyond the image limits are refused before anything is written.

#include <vector>

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// dest becomes the table's height by n x its width with NrChans n, band k being entry k (all of
// its stored values, whatever its own NrChans); returns n. The entries must be alike in size; an
// entry that is dest itself is read as it was before the call.
template <class T>
int MCSetChans(OrdImage<T>& dest, const std::vector<const OrdImage<T>*>& imageTab);

// The bands of logical pixel (x, y) become pixel's values in storage order; pixel may have any
// shape with NrChans values.
template <class T>
void MCSetPixel(OrdImage<T>& image, const OrdImage<T>& pixel, int x, int y);

// dest becomes one band of nrV rows of nrH tiles, each tile one band of src (height x logical
// width), filled row by row; tiles after the last band are zero, bands past nrH x nrV are left
// out. nrH or nrV below 1 leaves dest without pixels.
template <class T>
void MCTile(const OrdImage<T>& src, OrdImage<T>& dest, int nrH, int nrV);

// dest's logical pixel (x, y) is src's (y, x) with all its bands in order.
template <class T>
void MCTranspose(const OrdImage<T>& src, OrdImage<T>& dest);

}  // namespace QZ_Korvcore_V3
