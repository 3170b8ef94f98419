/*
 * Labels a framed copy of the image, sorts the blob records by area and passes the first blob's
 * boundary chain to the chain form of ApproxPolygon.
 */
#include "ops/blob_analysis/largest_blob_polygon.h"

#include "base/error.h"
#include "core/pixel_type_lists.h"
#include "ops/blob_analysis/blob_analysis.h"
#include "ops/blobs/approx_polygon.h"
#include "ops/blobs/chain_code.h"
#include "ops/blobs/label_blobs.h"
#include "ops/borders_draw/borders.h"

namespace QZ_Korvcore_V3 {

template <class T>
std::int32_t ApproxPolygon(const IntImage<T>& image, Connected connected, double minDistance,
                           std::int32_t maxVertices, XYCoordTab& vertices) {
    if (!image.IsInitialised()) throw Error("ApproxPolygon", "image is not initialised");
    // The frame keeps blobs on the image border traceable.
    IntImage<T> framed;
    AddBorder(image, framed, 1, 1, 1, 1, T{0});
    const std::int32_t n = LabelBlobs(framed, connected);
    if (n < 1) return 0;
    BlobAnalyseTab tab;
    // SortUp sorts descending, so tab.front() below is the largest blob; the 0 selects x for
    // coordinate features and has no effect on area.
    BlobAnalysis(framed, BlobAnalyseSet{BA_Area, BA_Height, BA_TopLeft, BA_Width, BA_TopMostLeft}, n, tab, SortUp,
                 BA_Area, 0, DefaultBlobAnalyseModifier);
    if (tab.empty()) return 0;
    const BlobAnalyseResult& largest = tab.front();
    ChainCode chain;
    chain.type = ChainCodeType::ChainCode8;
    TrackBoundary(framed, largest.label, XYCoord{largest.topMostLeft, largest.top}, chain);
    // The frame shifted everything by one: a blob starting at image (0, 0) was traced from (1, 1).
    // Chain codes are relative steps, so moving the start back moves the whole outline.
    chain.start = XYCoord{chain.start.x - 1, chain.start.y - 1};
    return ApproxPolygon(chain, minDistance, maxVertices, vertices);
}

#define KORV_INSTANTIATE(T) \
    template std::int32_t ApproxPolygon(const IntImage<T>&, Connected, double, std::int32_t, XYCoordTab&);
KORV_FOR_EACH_INT_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
