#pragma once
// Taking bands out of a multi-channel image (an ordinal image whose NrChans bands lie next to
// each other for every logical pixel) and putting chosen bands together again. Destinations are
// sized here; values are copied unchanged. Band counts below 1, band indices and positions
// outside the image are refused before anything is written.

#include <functional>
#include <vector>

#include "core/image_classes.h"
#include "core/xy_coord.h"

namespace QZ_Korvcore_V3 {

// Every band into the table: entry b becomes height x logical width and holds band b. The table
// is cut to NrChans entries; it must hold at least that many images, none of them src.
template <class T>
void MCGetChans(const OrdImage<T>& src, std::vector<OrdImage<T>*>& imageTab);

// pixel becomes one row of NrChans values: the bands of logical pixel (x, y).
template <class T>
void MCGetPixel(const OrdImage<T>& src, OrdImage<T>& pixel, int x, int y);

// dest holds, for every logical pixel, src1's bands followed by src2's; the sources must have
// the same height and logical width.
template <class T>
void MCMerge(const OrdImage<T>& src1, const OrdImage<T>& src2, OrdImage<T>& dest);

// dest band i is src band channelIds[i]; repetitions are allowed.
template <class T>
void MCSelectChans(const OrdImage<T>& src, OrdImage<T>& dest, const std::vector<int>& channelIds);

// dest holds src bands first to last; a range of one band is refused.
template <class T>
void MCSelectRange(const OrdImage<T>& src, OrdImage<T>& dest, int first, int last);

// dest band i is src band order[i], for the NrChans first entries of order.
template <class T>
void MCReorder(const OrdImage<T>& src, OrdImage<T>& dest, const std::vector<int>& order);

// The region of size.height rows and size.width logical pixels from topLeft (a logical column
// and a row), clipped to the image, with all bands; the errors are those of ROI.
template <class T>
void MCROI(const OrdImage<T>& src, OrdImage<T>& dest, const XYCoord& topLeft, const HeightWidth& size);

// reduction(bands of one logical pixel, its place in dest) for every logical pixel, in storage
// order; dest becomes height x logical width. dest's NrChans stays.
template <class T>
void MCReduce(const OrdImage<T>& src, FloatImage& dest, const std::function<void(const T*, float*)>& reduction);

// (nir - vis) / (nir + vis) per logical pixel in single precision; -1 where the sum is within
// the single-precision epsilon of zero or not a number.
template <class T>
void MCNDVI(const OrdImage<T>& src, FloatImage& dest, int nirBand, int visBand);

}  // namespace QZ_Korvcore_V3
