#include "cameras/calibration/find_cal_points.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "base/error.h"
#include "base/numeric_cast.h"
#include "ops/blob_analysis/blob_analysis.h"
#include "ops/blobs/label_blobs.h"

namespace QZ_Korvcore_V3 {

namespace {
constexpr const char* kFindOperation = "FindCalPoints";

Coord2D operator+(const Coord2D& a, const Coord2D& b) { return {a.x + b.x, a.y + b.y}; }
Coord2D operator-(const Coord2D& a, const Coord2D& b) { return {a.x - b.x, a.y - b.y}; }

// A marker counts as unset while both its coordinates are 0.
bool IsSet(const Coord2D& c) { return c.x != 0 || c.y != 0; }

// The centre nearest to p, the first of equal distances in list order.
Coord2D Nearest(const Coord2DTab& centres, const Coord2D& p) {
    std::size_t best = 0;
    double bestDistance = 0;
    for (std::size_t i = 0; i < centres.size(); ++i) {
        const double dx = centres[i].x - p.x;
        const double dy = centres[i].y - p.y;
        const double d = std::sqrt(dx * dx + dy * dy);
        if (i == 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return centres[best];
}

template <class T>
bool IsObjectPixel(const IntImage<T>& image, const Coord2D& c) {
    const std::int32_t x = TruncToInt32(c.x);
    const std::int32_t y = TruncToInt32(c.y);
    return x >= 0 && y >= 0 && x < image.GetWidth() && y < image.GetHeight() && image.PixelAt(x, y) != 0;
}
}  // namespace

template <class T>
Coord2DTab FindCalPoints(const IntImage<T>& image, int nrRows, int nrCols, int minPixels, int maxPixels) {
    // Below one column the size check no longer bounds the walk.
    if (nrCols < 1) {
        RaiseOrDefer(kFindOperation, "nrCols should be >= 1");
        return {};
    }
    IntImage<T> labelled(image);
    // An 8-bit image is labelled in one strip: a strip of the parallel path may use only 255
    // divided by the number of strips as labels, which a plate of a few dozen dots passes on a
    // machine of many cores. The labels are the same on either path.
    const std::int32_t nrBlobs = sizeof(T) == 1 ? LabelBlobsSerial(labelled, Connected::EightConnected)
                                                : LabelBlobs(labelled, Connected::EightConnected);
    BlobAnalyseTab blobs;
    BlobAnalysis(labelled, BlobAnalyseSet{BA_CentreOfGravity}, nrBlobs, blobs, NoSort, BA_CentreOfGravity, 0,
                 DefaultBlobAnalyseModifier);

    Coord2DTab centres;
    Coord2D m1;
    Coord2D m2;
    for (const BlobAnalyseResult& blob : blobs) {
        if (blob.area < minPixels || blob.area > maxPixels) continue;
        const Coord2D c = BAR_CentreOfGravity(blob);
        if (!IsObjectPixel(image, c)) {
            if (!IsSet(m1)) {
                m1 = c;
            } else if (!IsSet(m2)) {
                m2 = c;
            } else {
                RaiseOrDefer(kFindOperation, "third marker found");
                return {};
            }
        }
        centres.push_back(c);
    }
    if (!IsSet(m2)) {
        RaiseOrDefer(kFindOperation, "no second marker found");
        return {};
    }
    if (static_cast<std::int64_t>(centres.size()) < std::int64_t{nrRows} * nrCols) {
        RaiseOrDefer(kFindOperation, "not enough circles found");
        return {};
    }

    // The grid starts at the marker whose row runs on beyond the other one.
    Coord2D d = m2 - m1;
    Coord2D start = m1;
    if (!IsObjectPixel(image, m2 + d)) {
        start = m2;
        d = m1 - m2;
    }
    Coord2D rowStep{-d.y, d.x};

    Coord2DTab points;
    for (int row = 0; row < nrRows; ++row) {
        points.push_back(start);
        const Coord2D p = Nearest(centres, start + d);
        points.push_back(p);
        d = p - start;
        Coord2D step = d;
        Coord2D last = p;
        for (int col = 2; col < nrCols; ++col) {
            const Coord2D q = Nearest(centres, last + step);
            points.push_back(q);
            step = q - last;
            last = q;
        }
        if (row + 1 < nrRows) {
            const Coord2D next = Nearest(centres, start + rowStep);
            rowStep = next - start;
            start = next;
        }
    }
    return points;
}

template Coord2DTab FindCalPoints(const IntImage<char>&, int, int, int, int);
template Coord2DTab FindCalPoints(const IntImage<unsigned char>&, int, int, int, int);
template Coord2DTab FindCalPoints(const IntImage<short>&, int, int, int, int);
template Coord2DTab FindCalPoints(const IntImage<int>&, int, int, int, int);

}  // namespace QZ_Korvcore_V3
