#pragma once
// Measurement images: every pixel of a labelled image becomes the value one feature has for
// the blob the pixel belongs to, so that each blob is painted with, say, its area.

#include "core/image_classes.h"
#include "ops/blob_analysis/blob_analysis.h"

namespace QZ_Korvcore_V3 {

// In place on labelledImage, with grey values from grayImage. The factor multiplies only real
// features, which are then rounded (+0.5, truncated); a real coordinate is rounded the same way
// without the factor; useXOrY picks a coordinate's x (0) or y. Values keep their low-order bits
// in the pixel type. Pixels below 0 carry no label and stay as they are.
// Errors under "GrayScaleBlobMeasure": "labelledImage is not initialised", "labelledImage and
// grayImage should have same height and width"; and those of the analysis. On failure the image
// is unchanged.
template <class T>
void GrayScaleBlobMeasure(IntImage<T>& labelledImage, const IntImage<T>& grayImage, BlobAnalyse feature, T factor,
                          int useXOrY, const BlobAnalyseModifier& baMod);

// The labelled image as its own grey image.
template <class T>
void BlobMeasure(IntImage<T>& labelledImage, BlobAnalyse feature, T factor, int useXOrY,
                 const BlobAnalyseModifier& baMod);

}  // namespace QZ_Korvcore_V3
