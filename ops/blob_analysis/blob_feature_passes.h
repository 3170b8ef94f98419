#pragma once
// The passes of the blob analysis that work blob by blob on the records the pixel scans filled:
// each is a loop over the records on the whole team, and record i is written only by
// iteration i, so the results do not depend on the thread count.

#include "core/image_classes.h"
#include "ops/blob_analysis/blob_features.h"

namespace QZ_Korvcore_V3::blob_passes {

// hu1 .. hu7 of every record of 2 or more pixels, from the moment sums up to the third order.
void CalcHuMoments(BlobAnalyseTab& W);

// The grey-value statistics of every record with pixels, over the grey values of the blob's own
// pixels (those of its label inside its bounding box).
template <class T>
void CalcGrayStatistics(const IntImage<T>& labelled, const IntImage<T>& gray, BlobAnalyseTab& W);

}  // namespace QZ_Korvcore_V3::blob_passes
