#pragma once
// Conversions between multi-channel images and other layouts: three bands to a colour image, a
// table of one-band images, a band-interleaved-by-line image and a mosaic sensor image to one
// multi-channel image. Values are copied, never scaled.

#include <cstdint>
#include <vector>

#include "core/image.h"
#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// A three-band image into an RGB888Image or RGB161616Image of its logical size: band 0 red,
// 1 green, 2 blue, each stored as Merge3Channels stores (low bits, reals truncated first). The
// colour image gets NrChans 1.
template <class T>
void MCConvertToCol(const OrdImage<T>& src, Image& dest);

// dest becomes the images of the table interleaved, one band per image in table order: their
// common height and width, NrChans the table's length. Their own NrChans are not looked at.
template <class T>
void MCFromBands(const std::vector<const OrdImage<T>*>& imageTab, OrdImage<T>& dest);

// dest becomes the image stored band-interleaved by line: every nrBands rows of src hold the
// bands of one row, the last height mod nrBands rows are dropped. Height / nrBands rows, width
// times nrBands, NrChans nrBands; no rows give an image without pixels.
template <class T>
void MCFromBIL(const OrdImage<T>& src, OrdImage<T>& dest, std::int32_t nrBands);

// dest becomes one logical pixel per cell of nrVBands rows by nrHbands columns, band
// r * nrHbands + c from the cell's row r, column c. Rows and columns past the last whole cell
// are dropped. dest may be src.
template <class T>
void MCDemosaic(const OrdImage<T>& src, OrdImage<T>& dest, std::int32_t nrHbands, std::int32_t nrVBands);

}  // namespace QZ_Korvcore_V3
