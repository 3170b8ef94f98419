#pragma once
// The blob analysis engine: measures the features of a feature set for every blob of a
// labelled integer image at once, one record per blob present, optionally sorted on one
// feature. Grey-value features come from a second image of the same size and pixel type.

#include <cstdint>

#include "core/image_classes.h"
#include "ops/blob_analysis/blob_features.h"
#include "ops/blob_analysis/blob_tables.h"

namespace QZ_Korvcore_V3 {

// The parameters of a few feature passes.
struct BlobAnalyseModifier {
    std::int32_t bendingEnergyMaxEdgeDiff = 500;  // smallest edge-direction change that counts
    std::int32_t approxPolygonMinDistance = 10;   // tolerance of the polygon behind PolygonVertices
    std::int32_t minMinCord = 1;                  // ridge values up to this are ignored by MinCord
};
inline constexpr BlobAnalyseModifier DefaultBlobAnalyseModifier{};

// Records are made for the labels 1 .. nrBlobs; tab is replaced on success by the records of the
// labels that have pixels, in label order unless sorted. On failure tab keeps its content.
// Errors under "GrayScaleBlobAnalysis": "labelledImage is not initialised", "grayImage and
// labelledImage should have same height end width", "labelledImage is not labeled", "sort
// criteria not in BlobAnalyse set".
template <class T>
void GrayScaleBlobAnalysis(const IntImage<T>& labelledImage, const IntImage<T>& grayImage, const BlobAnalyseSet& set,
                           std::int32_t nrBlobs, BlobAnalyseTab& tab, SortOrder sortOrder, BlobAnalyse sortBA,
                           int useXOrY, const BlobAnalyseModifier& baMod);

// The labelled image as its own grey image.
template <class T>
void BlobAnalysis(const IntImage<T>& labelledImage, const BlobAnalyseSet& set, std::int32_t nrBlobs,
                  BlobAnalyseTab& tab, SortOrder sortOrder, BlobAnalyse sortBA, int useXOrY,
                  const BlobAnalyseModifier& baMod);

}  // namespace QZ_Korvcore_V3
