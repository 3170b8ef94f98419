/*
 * Finds the widest and the narrowest place of each blob from the distances of its pixels to the
 * background. DistancesOf cuts one blob out as a framed binary image; CalcInCircle takes the
 * largest distance in it, CalcMinCord the smallest one on the ridge. Both locate that value with
 * FirstAt, and Diameter turns the vector found there into two end points. Label, area and bounding
 * box of the records must be filled in before.
 */
#include "ops/blob_analysis/blob_distance_passes.h"

#include <complex>
#include <cstdint>
#include <limits>

#include "base/numeric_cast.h"
#include "core/fix_edge.h"
#include "core/mask.h"
#include "core/pixel_type_lists.h"
#include "ops/blob_analysis/vector_distance.h"
#include "ops/filters/local_extremum_filters.h"
#include "ops/ordinal/image_statistics.h"
#include "ops/ordinal/select_replace.h"
#include "parallel/parallel_loop.h"

namespace QZ_Korvcore_V3::blob_passes {

namespace {

// One blob's image framed by a row and column of 0 (1 on its pixels), the vector from every
// pixel to its nearest background pixel, and that vector's length.
struct BlobDistances {
    ComplexImage<std::complex<double>> vectors;
    RealImage<double> distance;
};

template <class T>
BlobDistances DistancesOf(const IntImage<T>& labelled, const BlobAnalyseResult& r) {
    const std::int32_t h = r.bottom - r.top + 1, w = r.right - r.left + 1;
    // The frame gives blobs that fill their box a background to measure to. Pixels of other labels
    // inside the box count as background too, so a touching neighbour limits the distance.
    IntImage<unsigned char> framed(h + 2, w + 2);
    const T label = static_cast<T>(r.label);
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x)
            framed.PixelAt(x + 1, y + 1) = labelled.PixelAt(r.left + x, r.top + y) == label ? 1 : 0;
    BlobDistances d;
    VectorDistanceT(framed, d.vectors);
    d.distance.Resize(d.vectors.GetHeightWidth());
    const std::complex<double>* z = d.vectors.GetFirstPixelPtr();
    double* out = d.distance.GetFirstPixelPtr();
    for (std::int64_t i = 0; i < d.vectors.NrPixels(); ++i) out[i] = std::abs(z[i]);
    return d;
}

// The first pixel, in row order, whose distance equals v.
XYCoord FirstAt(const RealImage<double>& distance, double v) {
    // The comparison is exact, so v must be a value taken from the distances, not a recomputed
    // one. In an image 5 wide, index 12 is column 2, row 2.
    const double* p = distance.GetFirstPixelPtr();
    for (std::int64_t i = 0; i < distance.NrPixels(); ++i)
        if (p[i] == v)
            return XYCoord{static_cast<std::int32_t>(i % distance.GetWidth()),
                           static_cast<std::int32_t>(i / distance.GetWidth())};
    return XYCoord{};
}

// The two ends of a diameter of radius v - 0.5 around the framed pixel at, towards the vector
// there; the centre in the labelled image's coordinates.
void Diameter(const BlobAnalyseResult& r, const BlobDistances& d, const XYCoord& at, double v, XYCoord& centre,
              XYCoord& c1, XYCoord& c2) {
    const std::complex<double> z = d.vectors.PixelAt(at.x, at.y);
    centre = XYCoord{r.left + at.x - 1, r.top + at.y - 1};
    // Scales the vector to length v - 0.5, so the ends stay on the blob's side of the background
    // pixel. In a 3 x 3 blob the centre has v = 2; with vector (2, 0), dx is 1.5 cut to 1, and the
    // ends are the outer pixels of the middle row. v must not be 0.
    const std::int32_t dx = TruncToInt32((v - 0.5) * z.real() / v);
    const std::int32_t dy = TruncToInt32((v - 0.5) * z.imag() / v);
    c1 = XYCoord{centre.x + dx, centre.y + dy};
    c2 = XYCoord{centre.x - dx, centre.y - dy};
}

}  // namespace

template <class T>
void CalcInCircle(const IntImage<T>& labelled, BlobAnalyseTab& W) {
    ParallelFor(true, static_cast<std::int64_t>(W.size()), [&](std::int64_t i) {
        BlobAnalyseResult& r = W[static_cast<std::size_t>(i)];
        // Tested before DistancesOf, because a record without pixels has no box to size an image
        // from.
        if (r.area < 2) {
            r.inCircleCentre = r.inCircleC1 = r.inCircleC2 = XYCoord{r.left, r.top};
            return;
        }
        const BlobDistances d = DistancesOf(labelled, r);
        const double a = MaxPixel<double>(d.distance);
        Diameter(r, d, FirstAt(d.distance, a), a, r.inCircleCentre, r.inCircleC1, r.inCircleC2);
    });
}

template <class T>
void CalcMinCord(const IntImage<T>& labelled, std::int32_t minMinCord, BlobAnalyseTab& W) {
    // Compares a pixel with its four direct neighbours only; built once and read by all
    // iterations.
    const Mask<int> cross(3, 3, 1, 1, std::vector<int>{0, 1, 0, 1, 1, 1, 0, 1, 0});
    ParallelFor(true, static_cast<std::int64_t>(W.size()), [&](std::int64_t i) {
        BlobAnalyseResult& r = W[static_cast<std::size_t>(i)];
        if (r.area < 2) {
            // A single pixel lies 1 from the background, and the formula below would give 2 * 1 -
            // 1 = 1; a larger minMinCord rules it out.
            r.minCord = minMinCord <= 1 ? 1.0 : 0.0;
            r.minCordC1 = r.minCordC2 = XYCoord{r.left, r.top};
            return;
        }
        const BlobDistances d = DistancesOf(labelled, r);
        // The ridge of the distances, without the values up to minMinCord.
        RealImage<double> ridge;
        LocalMaxFilter<double>(d.distance, ridge, 0.0, EdgeZero, cross);
        SetSelectedToValue<double>(ridge, 0.0, static_cast<double>(minMinCord), 0.0);
        const double b = LowestButZeroPixel<double>(ridge);
        // No ridge value is left. With minMinCord 1 this happens to a line one pixel wide, where
        // every distance is 1.
        if (b == std::numeric_limits<double>::max()) {
            r.minCord = 0.0;
            r.minCordC1 = r.minCordC2 = XYCoord{r.left, r.top};
            return;
        }
        // Distances run between pixel centres, so a long bar 3 pixels wide has b = 2 and chord 3.
        // A bar 4 wide also peaks at 2 and gives 3.
        r.minCord = 2 * b - 1;
        XYCoord centre;
        Diameter(r, d, FirstAt(d.distance, b), b, centre, r.minCordC1, r.minCordC2);
    });
}

#define KORV_INSTANTIATE(T)                                                \
    template void CalcInCircle(const IntImage<T>&, BlobAnalyseTab&); \
    template void CalcMinCord(const IntImage<T>&, std::int32_t, BlobAnalyseTab&);
KORV_FOR_EACH_INT_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3::blob_passes
