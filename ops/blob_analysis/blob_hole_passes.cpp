/*
 * Fills the hole fields of each blob's record by working on a small private mask. CalcHoles cuts
 * the blob out of the label image and lets FindHoles count the holes in that cut-out, which
 * afterwards serves as the mask of the holes. The area is the number of ones in the mask, and the
 * perimeter comes from labelling and analysing the mask again.
 */
#include "ops/blob_analysis/blob_hole_passes.h"

#include <cstdint>

#include "core/pixel_type_lists.h"
#include "ops/blob_analysis/blob_analysis.h"
#include "ops/blobs/holes.h"
#include "ops/blobs/label_blobs.h"
#include "ops/borders_draw/fill_and_count.h"
#include "parallel/parallel_loop.h"

namespace QZ_Korvcore_V3::blob_passes {

namespace {

// The blob's own pixels inside its bounding box: 1 on them, 0 elsewhere (other labels included).
template <class T>
IntImage<T> BlobImageOf(const IntImage<T>& labelled, const BlobAnalyseResult& r) {
    // Both box ends are inclusive: left 3 and right 5 give a width of 3.
    const std::int32_t h = r.bottom - r.top + 1, w = r.right - r.left + 1;
    IntImage<T> blob(h, w);
    const T label = static_cast<T>(r.label);
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x)
            blob.PixelAt(x, y) = labelled.PixelAt(r.left + x, r.top + y) == label ? T{1} : T{0};
    return blob;
}

// The sum of the perimeters of the holes, measured as blobs of their own, in label order.
template <class T>
double HolesPerimeter(IntImage<T>& holes, Connected holeConnected) {
    const std::int32_t m = LabelBlobs(holes, holeConnected);
    BlobAnalyseTab tab;
    GrayScaleBlobAnalysis(holes, holes, BlobAnalyseSet{BA_Perimeter}, m, tab, NoSort, BA_Area, 0,
                          DefaultBlobAnalyseModifier);
    double sum = 0.0;
    for (const BlobAnalyseResult& hole : tab) sum += hole.perimeter;
    return sum;
}

}  // namespace

// Each record must already hold its label, area and bounding box, since these decide what is cut
// out.
template <class T>
void CalcHoles(const IntImage<T>& labelled, const HoleFeatures& wanted, BlobAnalyseTab& W) {
    const Connected holeConnected =
        labelled.GetConnected() == Connected::EightConnected ? Connected::FourConnected : Connected::EightConnected;
    ParallelFor(true, static_cast<std::int64_t>(W.size()), [&](std::int64_t i) {
        BlobAnalyseResult& r = W[static_cast<std::size_t>(i)];
        // The smallest ring is four pixels meeting diagonally around one background pixel.
        if (r.area < 4) return;  // too small to enclose anything
        IntImage<T> holes = BlobImageOf(labelled, r);
        const std::int32_t n = FindHoles(holes, holeConnected);
        if (n < 1) return;
        if (wanted.count) r.nrOfHoles = n;
        if (wanted.area) r.areaHoles = CountPixel(holes, T{1});
        // Must come after the area: labelling renumbers the mask in place, so a second hole would
        // no longer hold 1.
        if (wanted.perimeter) r.perimeterHoles = HolesPerimeter(holes, holeConnected);
    });
}

#define KORV_INSTANTIATE(T) template void CalcHoles(const IntImage<T>&, const HoleFeatures&, BlobAnalyseTab&);
KORV_FOR_EACH_INT_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3::blob_passes
