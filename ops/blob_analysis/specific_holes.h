#pragma once
// Holes of the blobs of a binary image (holes.h) kept only when their value of one blob feature
// lies in a closed range.

#include <cstdint>

#include "core/coordinates.h"
#include "core/image_classes.h"
#include "ops/blob_analysis/blob_analysis.h"

namespace QZ_Korvcore_V3 {

// The image becomes 1 on the holes whose value v of `feature` (the x or y of a coordinate, as
// useXOrY says) has low <= v <= high, and 0 elsewhere; returns the number of those holes. The
// background is split with `connected` (the 4-neighbourhood unless EightConnected); the outside
// is never a hole. The holes are measured in the image framed by one pixel, so coordinate
// features read one more than in the image. Grey values come from grayImage framed by 0s; when
// grayImage is the image itself, every pixel of the k-th hole in raster order reads k + 1. The image's connectivity
// setting is kept; on error the image is unchanged.
// Errors under "FindSpecificGrayScaleHoles": "image is not initialised", "BlobAnalyse
// BA_NrOfHoles and BA_AreaHoles can not be used", "does NOT support BA_PolygonVertices tool";
// those of the framing, the labelling (too many holes for the pixel type) and the analysis.
template <class T>
std::int32_t FindSpecificGrayScaleHoles(IntImage<T>& image, const IntImage<T>& grayImage, Connected connected,
                                        BlobAnalyse feature, double low, double high, UseXOrY useXOrY,
                                        const BlobAnalyseModifier& baMod);

// Sets the pixels of the selected holes to 1 and keeps every other pixel; the same selection and
// result, errors under "FillSpecificGrayScaleHoles".
template <class T>
std::int32_t FillSpecificGrayScaleHoles(IntImage<T>& image, const IntImage<T>& grayImage, Connected connected,
                                        BlobAnalyse feature, double low, double high, UseXOrY useXOrY,
                                        const BlobAnalyseModifier& baMod);

// The two above with the image as its own grey image.
template <class T>
std::int32_t FindSpecificHoles(IntImage<T>& image, Connected connected, BlobAnalyse feature, double low, double high,
                               UseXOrY useXOrY, const BlobAnalyseModifier& baMod);
template <class T>
std::int32_t FillSpecificHoles(IntImage<T>& image, Connected connected, BlobAnalyse feature, double low, double high,
                               UseXOrY useXOrY, const BlobAnalyseModifier& baMod);

}  // namespace QZ_Korvcore_V3
