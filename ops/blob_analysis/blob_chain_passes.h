#pragma once
// The passes of the blob analysis that work on each blob's traced outer boundary: the chains
// themselves, perimeter and form factor, the oriented bounding box, the vertex count of the
// polygon approximation and the longest chord. Each is a loop over the records on the whole
// team; record i and chain i belong to iteration i alone.

#include <cstdint>
#include <vector>

#include "core/image_classes.h"
#include "ops/blob_analysis/blob_features.h"
#include "ops/blobs/chain_code.h"

namespace QZ_Korvcore_V3::blob_passes {

// Chain i traces record i's blob from its first pixel (topMostLeft, top) on a copy of the image
// framed by one row and column of 0; blobs of fewer than 2 pixels keep an empty chain.
template <class T>
void CalcChainCodes(const IntImage<T>& labelled, const BlobAnalyseTab& W, std::vector<ChainCode>& chains);

// perimeter, and formFactor when asked for; blobs of fewer than 2 pixels: their area.
void CalcPerimeter(const std::vector<ChainCode>& chains, bool formFactor, BlobAnalyseTab& W);

// The corners of the rectangle around the boundary along and across the blob's orientation.
void CalcBoundingBox(const std::vector<ChainCode>& chains, BlobAnalyseTab& W);

// The extremes over a blob's points of v = x cos + y sin and u = y cos - x sin, theta the blob's
// orientation, and the corners of the box they give, as CalcBoundingBox sets them. A line's
// function takes its extremes over the blob on its outer boundary, so the ends of the blob's
// runs (holes filled) give the box of the traced boundary.
class OrientedExtremes {
public:
    explicit OrientedExtremes(const BlobAnalyseResult& r);
    void Add(const XYCoord& p) {
        const double v = p.x * c_ + p.y * s_;
        const double u = p.y * c_ - p.x * s_;
        if (empty_ || v < vmin_) vmin_ = v;
        if (empty_ || v > vmax_) vmax_ = v;
        if (empty_ || u < umin_) umin_ = u;
        if (empty_ || u > umax_) umax_ = u;
        empty_ = false;
    }
    // topPoint, leftPoint, rightPoint and bottomPoint, once a point has been added.
    void SetCorners(BlobAnalyseResult& r) const;

private:
    double c_, s_;
    double vmin_ = 0, vmax_ = 0, umin_ = 0, umax_ = 0;
    bool empty_ = true;
};

// The vertex count of the boundary's polygon approximation with the given tolerance.
void CalcPolygonVertices(const std::vector<ChainCode>& chains, std::int32_t minDistance, BlobAnalyseTab& W);

// The two boundary pixels farthest apart and their distance.
void CalcMaxCord(const std::vector<ChainCode>& chains, BlobAnalyseTab& W);

}  // namespace QZ_Korvcore_V3::blob_passes
