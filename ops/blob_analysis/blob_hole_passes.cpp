#include "ops/blob_analysis/blob_hole_passes.h"

#include <cstdint>
#include <limits>

#include "core/base/parallel_loop.h"
#include "core/pixel_type_lists.h"
#include "ops/blob_analysis/blob_analysis.h"
#include "ops/blobs/label_blobs.h"

namespace QZ_Korvcore_V3::blob_passes {

namespace {

// The background of one blob's bounding box, framed by one row and column of background and
// labelled: the outside is label 1, the holes 2 .. n. Returns n (0 on a deferred failure).
template <class T>
std::int32_t LabelBackground(const IntImage<T>& labelled, const BlobAnalyseResult& r, Connected holeConnected,
                             IntImage<T>& background) {
    const std::int32_t h = r.bottom - r.top + 1, w = r.right - r.left + 1;
    background.Resize(HeightWidth(h + 2, w + 2));
    T* p = background.GetFirstPixelPtr();
    for (std::int64_t i = 0; i < background.NrPixels(); ++i) p[i] = T{1};
    const T label = static_cast<T>(r.label);
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x)
            if (labelled.PixelAt(r.left + x, r.top + y) == label) background.PixelAt(x + 1, y + 1) = T{0};
    return LabelBlobs(background, holeConnected);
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

template <class T>
void CalcHoles(const IntImage<T>& labelled, const HoleFeatures& wanted, BlobAnalyseTab& W) {
    const Connected holeConnected =
        labelled.GetConnected() == Connected::EightConnected ? Connected::FourConnected : Connected::EightConnected;
    ParallelFor(true, static_cast<std::int64_t>(W.size()), [&](std::int64_t i) {
        BlobAnalyseResult& r = W[static_cast<std::size_t>(i)];
        if (r.area < 4) return;  // too small to enclose anything
        IntImage<T> background;
        const std::int32_t n = LabelBackground(labelled, r, holeConnected, background);
        if (n < 2) return;
        // The holes of the box, 1 on their pixels, without the frame.
        const std::int32_t h = background.GetHeight() - 2, w = background.GetWidth() - 2;
        IntImage<T> holes(h, w);
        std::int32_t area = 0;
        for (std::int32_t y = 0; y < h; ++y) {
            for (std::int32_t x = 0; x < w; ++x) {
                const bool hole = static_cast<std::int32_t>(background.PixelAt(x + 1, y + 1)) >= 2;
                holes.PixelAt(x, y) = hole ? T{1} : T{0};
                area += hole ? 1 : 0;
            }
        }
        if (wanted.count) r.nrOfHoles = n - 1;
        if (wanted.area) r.areaHoles = area;
        if (wanted.perimeter) r.perimeterHoles = HolesPerimeter(holes, holeConnected);
    });
}

#define KORV_INSTANTIATE(T) template void CalcHoles(const IntImage<T>&, const HoleFeatures&, BlobAnalyseTab&);
KORV_FOR_EACH_INT_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3::blob_passes
