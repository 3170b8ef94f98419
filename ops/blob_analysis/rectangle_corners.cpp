#include "ops/blob_analysis/rectangle_corners.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/base/error.h"
#include "core/base/numeric_cast.h"
#include "core/coordinates.h"
#include "core/image_operators.h"
#include "core/line_geometry.h"
#include "core/mask.h"
#include "core/pixel_type_lists.h"
#include "ops/blob_analysis/blob_analysis.h"
#include "ops/blobs/approx_polygon.h"
#include "ops/blobs/chain_code.h"
#include "ops/blobs/holes.h"
#include "ops/blobs/label_blobs.h"
#include "ops/borders_draw/borders.h"
#include "ops/geometry/roi_insert.h"
#include "ops/hough/hough_find.h"
#include "ops/morphology/dilation_erosion.h"
#include "ops/ordinal/thresholds.h"

namespace QZ_Korvcore_V3 {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = kPi / 2;
constexpr double kQuarterPi = 0.7853981633974483;

// Every line search: r from 0 in steps of 1, phi in steps of 0.01 rad, lines apart by 0.5 rad.
constexpr double kPhiStep = 0.01;
constexpr double kMinPhiDistance = 0.5;

// An angle window [lo, hi] of a line search.
struct Window {
    double lo;
    double hi;
};

// The window of half width deltaPhi about centre, moved by half turns into the searchable range.
Window CentredWindow(double centre, double deltaPhi) {
    Window w{centre - deltaPhi, centre + deltaPhi};
    if (w.lo < -kHalfPi) w = {w.lo + kPi, w.hi + kPi};
    if (w.hi > kPi) w = {w.lo - kPi, w.hi - kPi};
    return w;
}

// The same directions half a turn away, where the lines of negative r of the window lie.
Window MirroredWindow(Window w) {
    if (w.lo > 0) return {std::max(w.lo - kPi, -kHalfPi), std::max(w.hi - kPi, -kHalfPi)};
    return {std::min(w.lo + kPi, kPi), std::min(w.hi + kPi, kPi)};
}

// How one direction is searched: its first search, and its mirrored search.
struct DirectionSearch {
    double centre;
    double maxR;
    double minRDistance;
    double mirroredMaxR;
    double mirroredMinRDistance;
    int minHits;
};

template <class T>
std::vector<HTLineResult> SearchLines(const IntImage<T>& boundary, Window w, double maxR, int nrLines,
                                      double minRDistance, int minHits) {
    HLParams params{0.0, maxR, 1.0, w.lo, w.hi, kPhiStep};
    return FindBestLines(boundary, params, nrLines, minRDistance, kMinPhiDistance, minHits);
}

// Two lines of one direction, strongest first; a single line is paired with the best line of the
// mirrored window. False when the pair cannot be made.
template <class T>
bool LinePair(const IntImage<T>& boundary, const DirectionSearch& s, double deltaPhi, PolarCoord& first,
              PolarCoord& second) {
    const Window w = CentredWindow(s.centre, deltaPhi);
    const std::vector<HTLineResult> lines = SearchLines(boundary, w, s.maxR, 2, s.minRDistance, s.minHits);
    if (lines.empty()) return false;
    first = {lines[0].r, lines[0].phi};
    if (lines.size() >= 2) {
        second = {lines[1].r, lines[1].phi};
        return true;
    }
    const Window mirrored = MirroredWindow(w);
    if (mirrored.lo == mirrored.hi) return false;
    const std::vector<HTLineResult> other =
        SearchLines(boundary, mirrored, s.mirroredMaxR, 1, s.mirroredMinRDistance, s.minHits);
    if (other.empty()) return false;
    second = {other[0].r, other[0].phi};
    return true;
}

// The angle of the longest edge of the blob's extreme-point octagon (of equal edges the first),
// every edge taken from left to right, so the angle lies in [-pi/2, pi/2].
double SideAngle(const BlobAnalyseResult& b) {
    const XYCoord topMostLeft{b.topMostLeft, b.top}, topMostRight{b.topMostRight, b.top};
    const XYCoord rightMostTop{b.right, b.rightMostTop}, rightMostBottom{b.right, b.rightMostBottom};
    const XYCoord bottomMostRight{b.bottomMostRight, b.bottom}, bottomMostLeft{b.bottomMostLeft, b.bottom};
    const XYCoord leftMostBottom{b.left, b.leftMostBottom}, leftMostTop{b.left, b.leftMostTop};
    const std::array<std::array<XYCoord, 2>, 8> edges{{{topMostLeft, topMostRight},
                                                       {topMostRight, rightMostTop},
                                                       {rightMostTop, rightMostBottom},
                                                       {bottomMostRight, rightMostBottom},
                                                       {bottomMostLeft, bottomMostRight},
                                                       {leftMostBottom, bottomMostLeft},
                                                       {leftMostTop, leftMostBottom},
                                                       {leftMostTop, topMostLeft}}};
    double longest = -1.0, angle = 0.0;
    for (const auto& [from, to] : edges) {
        const double dx = static_cast<double>(to.x) - from.x, dy = static_cast<double>(to.y) - from.y;
        const double length = std::sqrt(dx * dx + dy * dy);
        if (length > longest) {
            longest = length;
            angle = std::atan2(dy, dx);
        }
    }
    return angle;
}

double Distance(const XYCoord& a, const XYCoord& b) {
    const double dx = static_cast<double>(a.x) - b.x, dy = static_cast<double>(a.y) - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Position plus an offset, wrapped into 32 bits like the coordinate it becomes.
std::int32_t Offset(std::int64_t base, std::int64_t offset) { return static_cast<std::int32_t>(base + offset); }

// The four corners ordered clockwise as displayed, by their angle about the integer centre (equal
// angles keep their order).
std::array<XYCoord, 4> ClockwiseAboutCentre(const std::array<XYCoord, 4>& corners) {
    std::int64_t sumX = 0, sumY = 0;
    for (const XYCoord& c : corners) {
        sumX += c.x;
        sumY += c.y;
    }
    const std::int32_t cx = static_cast<std::int32_t>(sumX / 4), cy = static_cast<std::int32_t>(sumY / 4);
    std::array<std::pair<double, XYCoord>, 4> byAngle;
    for (std::size_t i = 0; i < 4; ++i) {
        const std::int32_t dx = Offset(corners[i].x, -std::int64_t{cx});
        const std::int32_t dy = Offset(corners[i].y, -std::int64_t{cy});
        byAngle[i] = {std::atan2(static_cast<double>(dy), static_cast<double>(dx)), corners[i]};
    }
    std::stable_sort(byAngle.begin(), byAngle.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::array<XYCoord, 4> ordered;
    for (std::size_t i = 0; i < 4; ++i) ordered[i] = byAngle[i].second;
    return ordered;
}

// The index of the corner that becomes topLeft: the reference corner of the bounding box and
// the diagonal follow from the orientation, the side angle theta and the angle g between the
// side p0-p1 and theta; of the diagonal's two corners, the one nearer the reference (of equal
// distances the second).
std::size_t StartIndex(const std::array<XYCoord, 4>& p, const BlobAnalyseResult& b, double theta,
                       Orientation orientation) {
    double d = std::atan2(static_cast<double>(p[1].y) - p[0].y, static_cast<double>(p[1].x) - p[0].x);
    if (d < -kHalfPi) d += kPi;
    if (d > kHalfPi) d -= kPi;
    const double g = std::fabs(theta - d);
    XYCoord reference;
    bool second = false;
    if (orientation == Orientation::Landscape) {
        reference = theta < -kQuarterPi ? XYCoord{b.left, b.bottom}
                    : theta <= kQuarterPi ? XYCoord{b.left, b.top}
                                          : XYCoord{b.right, b.top};
        second = g >= kQuarterPi;
    } else {
        reference = theta < -kQuarterPi ? XYCoord{b.left, b.top}
                    : theta < 0         ? XYCoord{b.right, b.top}
                    : theta < kQuarterPi ? XYCoord{b.left, b.bottom}
                                         : XYCoord{b.left, b.top};
        second = g <= kQuarterPi;
    }
    const std::size_t k = second ? 1 : 0;
    return Distance(p[k + 2], reference) > Distance(p[k], reference) ? k : k + 2;
}

// topLeft = p[i], then along the outline: topRight, botRight and botLeft.
void WriteCorners(const std::array<XYCoord, 4>& p, std::size_t i, XYCoord& topLeft, XYCoord& topRight,
                  XYCoord& botLeft, XYCoord& botRight) {
    topLeft = p[i];
    topRight = p[(i + 1) % 4];
    botLeft = p[(i + 3) % 4];
    botRight = p[(i + 2) % 4];
}

// The blob's pixels that have a pixel outside the blob among their eight neighbours, or lie on
// the outermost rows and columns of its bounding box, as 1 in an image of that box.
template <class T>
IntImage<T> InnerBoundary(const IntImage<T>& labelled, const BlobAnalyseResult& b, std::int32_t height,
                          std::int32_t width) {
    IntImage<T> box;
    ROI(labelled, box, XYCoord{b.left, b.top}, HeightWidth{height, width});
    const T label = static_cast<T>(b.label);
    Threshold(box, label, label);
    IntImage<T> eroded;
    Erosion(box, eroded, Mask<int>(3, 3, 1));
    box ^= eroded;
    return box;
}

}  // namespace

template <class T>
bool FindCornersRectangle(const IntImage<T>& image, Connected connected, double deltaPhi, Orientation orientation,
                          XYCoord& topLeft, XYCoord& topRight, XYCoord& botLeft, XYCoord& botRight) {
    constexpr const char* kName = "FindCornersRectangle";
    if (!image.IsInitialised()) {
        RaiseOrDefer(kName, "image is not initialised");
        return false;
    }
    if (deltaPhi < 0 || !(deltaPhi < kQuarterPi)) {
        RaiseOrDefer(kName, "deltaPhi should be in range [0..PI/4)");
        return false;
    }
    IntImage<T> labelled(image);
    FillHoles(labelled, connected);
    const std::int32_t n = LabelBlobs(labelled, connected);
    if (n <= 0) return false;
    BlobAnalyseTab tab;
    BlobAnalysis(labelled,
                 BlobAnalyseSet{BA_Area, BA_Breadth, BA_Height, BA_Length, BA_TopLeft, BA_Width, BA_TopMostLeft,
                                BA_TopMostRight, BA_RightMostTop, BA_RightMostBottom, BA_BottomMostRight,
                                BA_BottomMostLeft, BA_LeftMostBottom, BA_LeftMostTop},
                 n, tab, SortUp, BA_Area, static_cast<int>(UseXOrY::UseX), DefaultBlobAnalyseModifier);
    if (tab.empty()) return false;
    const BlobAnalyseResult& blob = tab.front();
    const std::int32_t height = blob.bottom - blob.top + 1, width = blob.right - blob.left + 1;
    if (height < 3 || width < 3) {
        RaiseOrDefer(kName, "height and width of rectangle should be >= 3 pixels");
        return false;
    }
    const IntImage<T> boundary = InnerBoundary(labelled, blob, height, width);

    const double length = BAR_Length(blob), breadth = BAR_Breadth(blob);
    const double maxRsmall = TruncToInt32(1.5 * std::min(height, width));
    const double maxRlarge = TruncToInt32(1.5 * std::max(height, width));
    const double distBreadth = TruncToInt32(breadth / 3), distLength = TruncToInt32(length / 3);
    const int hitsLength = TruncToInt32(length * 0.25), hitsBreadth = TruncToInt32(breadth * 0.25);

    const double theta = SideAngle(blob);
    // Lines along the side angle, then lines across it.
    const DirectionSearch along{theta + kHalfPi, maxRsmall, distBreadth, maxRlarge, distLength, hitsLength};
    const DirectionSearch across{theta, maxRlarge, distLength, maxRlarge, distLength, hitsBreadth};
    std::array<PolarCoord, 4> lines;
    if (!LinePair(boundary, along, deltaPhi, lines[0], lines[1])) return false;
    if (!LinePair(boundary, across, deltaPhi, lines[2], lines[3])) return false;

    std::array<XYCoord, 4> corners;
    const std::array<std::array<std::size_t, 2>, 4> pairs{{{0, 2}, {0, 3}, {1, 2}, {1, 3}}};
    for (std::size_t i = 0; i < 4; ++i) {
        const Coord2D c = PolarIntersection(lines[pairs[i][0]], lines[pairs[i][1]]);
        corners[i] = {Offset(blob.left, TruncToInt32(c.x + 0.5)), Offset(blob.top, TruncToInt32(c.y + 0.5))};
    }
    const std::array<XYCoord, 4> p = ClockwiseAboutCentre(corners);
    WriteCorners(p, StartIndex(p, blob, theta, orientation), topLeft, topRight, botLeft, botRight);
    return true;
}

template <class T>
bool FindCornersRectangleSq(const IntImage<T>& image, Connected connected, XYCoord& topLeft, XYCoord& topRight,
                            XYCoord& botLeft, XYCoord& botRight) {
    if (!image.IsInitialised()) {
        RaiseOrDefer("FindCornersRectangleSq", "image is not initialised");
        return false;
    }
    // The frame keeps blobs on the image border traceable.
    IntImage<T> framed;
    AddBorder(image, framed, 1, 1, 1, 1, T{0});
    const std::int32_t n = LabelBlobs(framed, connected);
    if (n < 1) return false;
    BlobAnalyseTab tab;
    BlobAnalysis(framed, BlobAnalyseSet{BA_Area, BA_TopLeft, BA_TopMostLeft}, n, tab, SortUp, BA_Area,
                 static_cast<int>(UseXOrY::UseX), DefaultBlobAnalyseModifier);
    if (tab.empty()) return false;
    const BlobAnalyseResult& blob = tab.front();
    ChainCode chain;
    TrackBoundary(framed, blob.label, XYCoord{blob.topMostLeft, blob.top}, chain);
    XYCoordTab vertices;
    ApproxPolygon(chain, 1.0, 4, vertices);
    if (vertices.size() != 4) return false;

    const XYCoord boxCorner{blob.left, blob.top};
    std::size_t m = 0;
    for (std::size_t i = 1; i < 4; ++i)
        if (Distance(vertices[i], boxCorner) < Distance(vertices[m], boxCorner)) m = i;
    std::array<XYCoord, 4> p;
    for (std::size_t i = 0; i < 4; ++i) p[i] = {vertices[i].x - 1, vertices[i].y - 1};
    WriteCorners(p, m, topLeft, topRight, botLeft, botRight);
    return true;
}

#define KORV_INSTANTIATE(T)                                                                                  \
    template bool FindCornersRectangle(const IntImage<T>&, Connected, double, Orientation, XYCoord&, XYCoord&, \
                                       XYCoord&, XYCoord&);                                                  \
    template bool FindCornersRectangleSq(const IntImage<T>&, Connected, XYCoord&, XYCoord&, XYCoord&, XYCoord&);
KORV_FOR_EACH_INT_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
