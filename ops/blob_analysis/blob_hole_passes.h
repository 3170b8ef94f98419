#pragma once
// The hole pass of the blob analysis: the number, area and boundary length of the background
// regions each blob encloses.

#include "core/image_classes.h"
#include "ops/blob_analysis/blob_features.h"

namespace QZ_Korvcore_V3::blob_passes {

// What of the hole features the caller asked for.
struct HoleFeatures {
    bool count = false;      // nrOfHoles
    bool area = false;       // areaHoles
    bool perimeter = false;  // perimeterHoles
};

// Holes are background regions of a blob's bounding box, connected with the connectivity the
// background has (four when the blobs are eight-connected, eight otherwise), that do not reach
// the box's frame. Blobs of fewer than 4 pixels enclose none and keep 0.
template <class T>
void CalcHoles(const IntImage<T>& labelled, const HoleFeatures& wanted, BlobAnalyseTab& W);

}  // namespace QZ_Korvcore_V3::blob_passes
