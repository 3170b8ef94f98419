// The blobs of an image that match one pattern blob, each matched on its bounding-box cut-out
// against a matcher holding only that pattern.

#include "ops/matching/find_blob.h"

#include <atomic>
#include <vector>

#include "core/xy_coord.h"
#include "ops/blob_analysis/blob_analysis.h"
#include "ops/blobs/label_blobs.h"
#include "ops/geometry/roi_insert.h"
#include "ops/integer/lut.h"
#include "ops/matching/blob_matcher.h"
#include "ops/ordinal/thresholds.h"
#include "parallel/parallel_loop.h"

namespace QZ_Korvcore_V3 {

template <class Img>
std::int32_t FindMatchingBlobs(const Img& src, const Img& pattern, Img& dest, Connected connected, float maxError,
                               float beginAngle, float endAngle, std::int32_t nrOfRotations, float perimeterFillRatio,
                               std::int32_t fillSampleSize, std::int32_t randomSampleSize) {
    using T = typename Img::PixelType;
    BlobMatcher<Img> matcher(nrOfRotations, perimeterFillRatio, fillSampleSize, randomSampleSize);
    matcher.AddPattern(pattern, "pat");
    dest = src;
    const std::int32_t nrBlobs = LabelBlobs(dest, connected);
    static const BlobAnalyseSet kFeatures{BA_Height, BA_TopLeft, BA_Width};
    BlobAnalyseTab blobs;
    BlobAnalysis(dest, kFeatures, nrBlobs, blobs, NoSort, BlobAnalyse{}, 0, DefaultBlobAnalyseModifier);
    std::vector<T> keep(static_cast<std::size_t>(nrBlobs) + 1, T{0});
    std::atomic<std::int32_t> kept{0};
    // Each blob is matched on its own, so the blobs may share the threads; random samples are
    // drawn in blob order, so they stay on the calling thread.
    ParallelFor(randomSampleSize == 0, static_cast<std::int64_t>(blobs.size()), [&](std::int64_t i) {
        const BlobAnalyseResult& blob = blobs[static_cast<std::size_t>(i)];
        Img cut;
        ROI(dest, cut, XYCoord{blob.left, blob.top}, HeightWidth(blob.bottom - blob.top + 1, blob.right - blob.left + 1));
        Threshold(cut, static_cast<T>(blob.label), static_cast<T>(blob.label));
        float confidence = 0, error = 0, scale = 0, angle = 0;
        if (matcher.BestMatch(cut, beginAngle, endAngle, confidence, error, scale, angle) < 0) return;
        if (error <= maxError) {
            kept.fetch_add(1, std::memory_order_relaxed);
            keep[static_cast<std::size_t>(blob.label)] = T{1};
        }
    });
    LUTVector(dest, T{0}, keep);
    return kept.load();
}

#define KORV_INSTANTIATE(Img)                                                                                      \
    template std::int32_t FindMatchingBlobs(const Img&, const Img&, Img&, Connected, float, float, float,          \
                                            std::int32_t, float, std::int32_t, std::int32_t);
KORV_INSTANTIATE(ByteImage)
KORV_INSTANTIATE(Int8Image)
KORV_INSTANTIATE(Int16Image)
KORV_INSTANTIATE(Int32Image)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
