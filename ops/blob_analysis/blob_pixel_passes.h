#pragma once
// The two passes of the blob analysis that scan the whole labelled image: areas, bounding boxes,
// extreme points and moment sums in one scan, the grey-weighted sums in a second.

#include "core/image_classes.h"
#include "ops/blob_analysis/blob_features.h"
#include "ops/blobs/label_blobs.h"

namespace QZ_Korvcore_V3::blob_passes {

// What the first scan accumulates besides areas and bounding boxes.
struct BasicScan {
    bool extremes = false;  // the eight extreme-point fields
    bool moments = false;   // first- and second-order sums
    bool thirdOrder = false;  // the third-order sums as well (implies moments)
};

// Fills area, bounding box and the asked-for fields of W's records (record k-1 for label k);
// pixels whose label lies outside 1 .. W.size() are passed over. The same result at every
// thread count.
template <class T>
void CalcBasic(const IntImage<T>& labelled, const BasicScan& scan, BlobAnalyseTab& W);

// CalcBasic of the labelled image whose object pixels are the runs of `labelled` (their labels
// as pixel values), a run at a time, on the calling thread.
void CalcBasicOfRuns(const ImageRuns& labelled, const BasicScan& scan, BlobAnalyseTab& W);

// Adds the grey value g, x g and y g of every labelled pixel to sumPixels, sumWX and sumWY.
template <class T>
void WeightedCoG(const IntImage<T>& labelled, const IntImage<T>& gray, BlobAnalyseTab& W);

}  // namespace QZ_Korvcore_V3::blob_passes
