#pragma once
// The passes of the blob analysis built on each blob's distance to the background: the largest
// inscribed circle and the shortest chord across the blob's ridge.

#include <cstdint>

#include "core/image_classes.h"
#include "ops/blob_analysis/blob_features.h"

namespace QZ_Korvcore_V3::blob_passes {

// inCircleCentre and the two ends of the diameter towards the nearest background pixel.
template <class T>
void CalcInCircle(const IntImage<T>& labelled, BlobAnalyseTab& W);

// minCord and its ends, ignoring ridge values up to minMinCord (below 0: "[SetSelectedToValue]
// low > high" for a blob of 2 or more pixels).
template <class T>
void CalcMinCord(const IntImage<T>& labelled, std::int32_t minMinCord, BlobAnalyseTab& W);

}  // namespace QZ_Korvcore_V3::blob_passes
