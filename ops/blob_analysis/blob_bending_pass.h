#pragma once
// The bending pass of the blob analysis: how much the direction of the grey-value edge turns
// along each blob's traced boundary.

#include <cstdint>
#include <vector>

#include "core/image_classes.h"
#include "ops/blob_analysis/blob_features.h"
#include "ops/blobs/chain_code.h"

namespace QZ_Korvcore_V3::blob_passes {

// Along chain i, the Scharr edge direction (thousandths of a radian) of the grey image cut at
// record i's bounding box is compared between neighbouring boundary points, the last point
// against the first; a change (modulo 3141) above maxEdgeDiff adds 1 to curvature and its
// square in radians to bendingEnergy. Blobs without boundary points keep 0.
template <class T>
void CalcBendingEnergy(const IntImage<T>& gray, const std::vector<ChainCode>& chains, std::int32_t maxEdgeDiff,
                       BlobAnalyseTab& W);

}  // namespace QZ_Korvcore_V3::blob_passes
