#include "ops/blob_analysis/rectangle_corners.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/error.h"
#include "base/numeric_cast.h"
#include "core/coordinates.h"
#include "core/image_size.h"
#include "core/line_geometry.h"
#include "core/pixel_type_lists.h"
#include "ops/blob_analysis/blob_chain_passes.h"
#include "ops/blob_analysis/blob_pixel_passes.h"
#include "ops/blob_analysis/blob_tables.h"
#include "ops/blob_analysis/run_boundary.h"
#include "ops/blob_analysis/voter_line_search.h"
#include "ops/blobs/approx_polygon.h"
#include "ops/blobs/chain_code.h"
#include "ops/blobs/label_blobs.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"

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

// The pixels of the blob's inner boundary in its bounding box, in raster order: the only pixels
// of the boundary image that vote in a line search.
using BoundaryPixels = LineVoters;

template <class T>
std::vector<HTLineResult> SearchLines(const BoundaryPixels& voters, Window w, double maxR, int nrLines,
                                      double minRDistance, int minHits) {
    HLParams params{0.0, maxR, 1.0, w.lo, w.hi, kPhiStep};
    return FindBestLinesOfVoters<T>(voters, params, nrLines, minRDistance, kMinPhiDistance, minHits);
}

// Two lines of one direction, strongest first; a single line is paired with the best line of the
// mirrored window. False when the pair cannot be made.
template <class T>
bool LinePair(const BoundaryPixels& boundary, const DirectionSearch& s, double deltaPhi, PolarCoord& first,
              PolarCoord& second) {
    const Window w = CentredWindow(s.centre, deltaPhi);
    const std::vector<HTLineResult> lines = SearchLines<T>(boundary, w, s.maxR, 2, s.minRDistance, s.minHits);
    if (lines.empty()) return false;
    first = {lines[0].r, lines[0].phi};
    if (lines.size() >= 2) {
        second = {lines[1].r, lines[1].phi};
        return true;
    }
    const Window mirrored = MirroredWindow(w);
    if (mirrored.lo == mirrored.hi) return false;
    const std::vector<HTLineResult> other =
        SearchLines<T>(boundary, mirrored, s.mirroredMaxR, 1, s.mirroredMinRDistance, s.minHits);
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

double CornerDistance(const XYCoord& a, const XYCoord& b) {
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
    return CornerDistance(p[k + 2], reference) > CornerDistance(p[k], reference) ? k : k + 2;
}

// topLeft = p[i], then along the outline: topRight, botRight and botLeft.
void WriteCorners(const std::array<XYCoord, 4>& p, std::size_t i, XYCoord& topLeft, XYCoord& topRight,
                  XYCoord& botLeft, XYCoord& botRight) {
    topLeft = p[i];
    topRight = p[(i + 1) % 4];
    botLeft = p[(i + 3) % 4];
    botRight = p[(i + 2) % 4];
}

bool ErrorDeferred() { return InParallelRegion() && DeferredErrorPending(); }

// The runs of the background of the image framed by one pixel of background on every side: the
// frame rows whole, every other row the gaps between its object runs and the frame columns.
ImageRuns FramedBackground(const ImageRuns& objects, std::int32_t h, std::int32_t w) {
    ImageRuns bg;
    bg.runs.reserve(objects.runs.size() + static_cast<std::size_t>(h) + 2);
    bg.rowStart.reserve(static_cast<std::size_t>(h) + 3);
    bg.rowStart.push_back(0);
    auto endRow = [&bg] { bg.rowStart.push_back(bg.runs.size()); };
    bg.runs.push_back({0, w + 1, 0});
    endRow();
    for (std::int32_t y = 0; y < h; ++y) {
        std::int32_t start = 0;  // framed column of the gap's first pixel
        for (std::size_t i = objects.rowStart[static_cast<std::size_t>(y)];
             i < objects.rowStart[static_cast<std::size_t>(y) + 1]; ++i) {
            const ObjectRun& r = objects.runs[i];
            if (start <= r.x0) bg.runs.push_back({start, r.x0, 0});
            start = r.x1 + 2;
        }
        bg.runs.push_back({start, w + 1, 0});
        endRow();
    }
    bg.runs.push_back({0, w + 1, 0});
    endRow();
    return bg;
}

// The runs of the image with its holes filled: each row's object runs joined with the hole
// runs between them (background runs of the labelled framed background not labelled 1, the
// frame's component).
ImageRuns FilledRuns(const ImageRuns& objects, const ImageRuns& background, std::int32_t h) {
    ImageRuns filled;
    filled.runs.reserve(objects.runs.size());
    filled.rowStart.reserve(static_cast<std::size_t>(h) + 1);
    filled.rowStart.push_back(0);
    for (std::int32_t y = 0; y < h; ++y) {
        const std::size_t rowBegin = filled.runs.size();
        auto add = [&](std::int32_t x0, std::int32_t x1) {
            if (filled.runs.size() > rowBegin && filled.runs.back().x1 + 1 == x0) filled.runs.back().x1 = x1;
            else filled.runs.push_back({x0, x1, 0});
        };
        std::size_t i = objects.rowStart[static_cast<std::size_t>(y)];
        const std::size_t iEnd = objects.rowStart[static_cast<std::size_t>(y) + 1];
        std::size_t j = background.rowStart[static_cast<std::size_t>(y) + 1];
        const std::size_t jEnd = background.rowStart[static_cast<std::size_t>(y) + 2];
        while (i < iEnd || j < jEnd) {
            const bool hole = j < jEnd && background.runs[j].label != 1;
            if (j < jEnd && !hole) {
                ++j;
                continue;
            }
            // Framed columns are one more than the image's.
            if (i < iEnd && (!hole || objects.runs[i].x0 < background.runs[j].x0 - 1)) {
                add(objects.runs[i].x0, objects.runs[i].x1);
                ++i;
            } else {
                add(background.runs[j].x0 - 1, background.runs[j].x1 - 1);
                ++j;
            }
        }
        filled.rowStart.push_back(filled.runs.size());
    }
    return filled;
}

// The runs of the image with its holes filled (every object or hole pixel an object), labelled
// with `connected` as LabelBlobs labels that image; the blob count, 0 after a deferred error.
// The holes are the components of the framed background that the frame's component (label 1)
// does not reach, labelled as hole filling labels them; the background's labels matter only
// when there are holes, so it is counted first and labelled then.
template <class T>
std::int32_t LabelFilled(const IntImage<T>& image, Connected connected, ImageRuns& filled) {
    const std::int32_t h = image.GetHeight(), w = image.GetWidth();
    ImageRuns objects = ObjectRunsOf(image);
    ImageRuns background = FramedBackground(objects, h, w);
    const std::int32_t backgrounds = CountRuns<T>(h + 2, w + 2, connected, background);
    if (backgrounds == 0 || ErrorDeferred()) return 0;
    if (backgrounds == 1) {
        filled = std::move(objects);
    } else {
        if (LabelRuns<T>(h + 2, w + 2, connected, background) == 0 || ErrorDeferred()) return 0;
        filled = FilledRuns(objects, background, h);
    }
    return LabelRuns<T>(h, w, connected, filled);
}

// The records of the blobs 1 ... n of the labelled runs as the blob analysis gives them for
// features of its first scan, sorted by area, largest first (the blob analysis's SortUp); its
// refusal of labels made without a connectivity, and then no records.
BlobAnalyseTab MeasureRuns(const ImageRuns& labelled, std::int32_t n, Connected connected,
                           const blob_passes::BasicScan& scan) {
    BlobAnalyseTab tab;
    if (connected != Connected::EightConnected && connected != Connected::FourConnected) {
        RaiseOrDefer("GrayScaleBlobAnalysis", "labelledImage is not labeled");
        return tab;
    }
    tab.reserve(static_cast<std::size_t>(n));
    for (std::int32_t k = 0; k < n; ++k) {
        BlobAnalyseResult& r = tab.emplace_back(k + 1);
        r.leftMostTop = r.rightMostTop = BlobAnalyseResult::kMaxInt;
        r.leftMostBottom = r.rightMostBottom = 0;
    }
    blob_passes::CalcBasicOfRuns(labelled, scan, tab);
    std::erase_if(tab, [](const BlobAnalyseResult& r) { return r.area < 1; });
    SortBlobAnalyseTab(tab, SortUp, BA_Area, static_cast<int>(UseXOrY::UseX));
    return tab;
}

// The blob's pixels as 1 in a byte image of its bounding box framed by 0 (the tracer and the
// boundary test only tell the blob from the rest), from the labelled runs; the box's pixel
// (x, y) is the image's (left + x - 1, top + y - 1). Every pixel is written once, so a buffer
// kept from an earlier box of the same size costs no fresh pages. False when it cannot be
// allocated.
bool BlobBox(const ImageRuns& labelled, const BlobAnalyseResult& b, Connected connected, ByteImage& box) {
    const std::int32_t h = b.bottom - b.top + 3, w = b.right - b.left + 3;
    box.ResizeUninitialised(HeightWidth{h, w});
    if (!box.IsInitialised()) return false;
    box.SetConnected(connected);
    unsigned char* pix = box.GetFirstPixelPtr();
    std::fill(pix, pix + w, 0);
    std::fill(pix + std::int64_t{h - 1} * w, pix + std::int64_t{h} * w, 0);
    for (std::int32_t y = b.top; y <= b.bottom; ++y) {
        unsigned char* row = pix + std::int64_t{y - b.top + 1} * w;
        // Box columns: the frame, then the image's from b.left on.
        std::int32_t done = 0;
        for (std::size_t i = labelled.rowStart[static_cast<std::size_t>(y)];
             i < labelled.rowStart[static_cast<std::size_t>(y) + 1]; ++i) {
            const ObjectRun& r = labelled.runs[i];
            if (r.label != b.label) continue;
            const std::int32_t x0 = r.x0 - b.left + 1, x1 = r.x1 - b.left + 1;
            std::fill(row + done, row + x0, 0);
            std::fill(row + x0, row + x1 + 1, 1);
            done = x1 + 1;
        }
        std::fill(row + done, row + w, 0);
    }
    return true;
}

// The oriented box of the blob (its topPoint, leftPoint, rightPoint and bottomPoint, from which
// Length and Breadth follow), as the blob analysis finds it on the traced outer boundary, from
// the ends of the blob's runs: no image of the blob is made and nothing is traced.
void OrientedBox(const ImageRuns& labelled, BlobAnalyseResult& blob) {
    blob_passes::OrientedExtremes extremes(blob);
    for (std::int32_t y = blob.top; y <= blob.bottom; ++y)
        for (std::size_t i = labelled.rowStart[static_cast<std::size_t>(y)];
             i < labelled.rowStart[static_cast<std::size_t>(y) + 1]; ++i) {
            const ObjectRun& r = labelled.runs[i];
            if (r.label != blob.label) continue;
            extremes.Add(XYCoord{r.x0, y});
            extremes.Add(XYCoord{r.x1, y});
        }
    extremes.SetCorners(blob);
}

// LargestBlobBoundary with the boundary as the list of its pixels, and the box's size.
template <class T>
bool LargestBlobPixels(const IntImage<T>& image, Connected connected, BlobAnalyseResult& blob,
                       BoundaryPixels& boundary, HeightWidth& box) {
    const std::int32_t imageHeight = image.GetHeight(), imageWidth = image.GetWidth();
    if (!ImageSizeAllowed(imageHeight + std::int64_t{2}, imageWidth + std::int64_t{2}, sizeof(T))) {
        RaiseOrDefer("FindHoles", ImageTooLargeMessage(imageHeight + std::int64_t{2}, imageWidth + std::int64_t{2}));
        return false;
    }
    ImageRuns labelled;
    const std::int32_t n = LabelFilled(image, connected, labelled);
    if (n <= 0 || ErrorDeferred()) return false;
    // The measurement that picks the blob (area, box, extreme points and first-order sums); the
    // oriented box (Length, Breadth) is made for the chosen blob alone, below.
    const BlobAnalyseTab tab = MeasureRuns(labelled, n, connected, {.extremes = true, .moments = true, .thirdOrder = false});
    if (tab.empty()) return false;
    blob = tab.front();
    const std::int32_t height = blob.bottom - blob.top + 1, width = blob.right - blob.left + 1;
    if (height < 3 || width < 3) {
        RaiseOrDefer("FindCornersRectangle", "height and width of rectangle should be >= 3 pixels");
        return false;
    }
    OrientedBox(labelled, blob);
    boundary = InnerBoundaryOfRuns(labelled, blob.label, blob.top, blob.bottom, blob.left);
    box = HeightWidth{height, width};
    return true;
}

}  // namespace

template <class T>
bool LargestBlobBoundary(const IntImage<T>& image, Connected connected, BlobAnalyseResult& blob,
                         IntImage<T>& boundary) {
    BoundaryPixels pixels;
    HeightWidth box;
    if (!LargestBlobPixels(image, connected, blob, pixels, box)) return false;
    boundary.Resize(box);
    std::fill_n(boundary.GetFirstPixelPtr(), boundary.NrPixels(), T(0));
    for (std::size_t i = 0; i < pixels.xs.size(); ++i)
        boundary.PixelAt(static_cast<std::int32_t>(pixels.xs[i]), static_cast<std::int32_t>(pixels.ys[i])) = T(1);
    return true;
}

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
    // A chain of short loops (the runs, the labels, two line searches) with serial steps between
    // them, each loop too short to judge the team alone: a team that shares them watches through
    // the steps, which can then run slower beside it (where processors share cores), and a loop
    // split for its probe pays a join. The operation as a whole decides, and is judged, once.
    const JointLoops<struct CornerSearchSteps> steps(UseParallel(OpCode::FindCornersRectangle, image.NrPixels()),
                                                     image.NrPixels());
    BlobAnalyseResult blob;
    BoundaryPixels boundary;
    HeightWidth box;
    if (!LargestBlobPixels(image, connected, blob, boundary, box)) return false;
    const std::int32_t height = box.height, width = box.width;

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
    if (!LinePair<T>(boundary, along, deltaPhi, lines[0], lines[1])) return false;
    if (!LinePair<T>(boundary, across, deltaPhi, lines[2], lines[3])) return false;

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
    const std::int32_t imageHeight = image.GetHeight(), imageWidth = image.GetWidth();
    if (!ImageSizeAllowed(imageHeight + std::int64_t{2}, imageWidth + std::int64_t{2}, sizeof(T))) {
        RaiseOrDefer("AddBorder", ImageTooLargeMessage(imageHeight + std::int64_t{2}, imageWidth + std::int64_t{2}));
        return false;
    }
    // Short loops and serial steps, as in FindCornersRectangle: one verdict for the whole.
    const JointLoops<struct CornerPolygonSteps> steps(UseParallel(OpCode::FindCornersRectangleSq, image.NrPixels()),
                                                      image.NrPixels());
    // The image framed by background (which keeps blobs on its border traceable), as runs.
    ImageRuns framed = ObjectRunsOf(image);
    for (ObjectRun& r : framed.runs) {
        ++r.x0;
        ++r.x1;
    }
    framed.rowStart.insert(framed.rowStart.begin(), 0);
    framed.rowStart.push_back(framed.runs.size());
    const std::int32_t n = LabelRuns<T>(imageHeight + 2, imageWidth + 2, connected, framed);
    if (n < 1) return false;
    const BlobAnalyseTab tab = MeasureRuns(framed, n, connected, {.extremes = true, .moments = false, .thirdOrder = false});
    if (tab.empty()) return false;
    const BlobAnalyseResult& blob = tab.front();
    ChainCode chain;
    ByteImage blobBox;
    if (!BlobBox(framed, blob, connected, blobBox)) return false;
    TrackBoundary(blobBox, 1, XYCoord{blob.topMostLeft - blob.left + 1, 1}, chain);
    chain.start = XYCoord{blob.topMostLeft, blob.top};
    XYCoordTab vertices;
    ApproxPolygon(chain, 1.0, 4, vertices);
    if (vertices.size() != 4) return false;

    const XYCoord boxCorner{blob.left, blob.top};
    std::size_t m = 0;
    for (std::size_t i = 1; i < 4; ++i)
        if (CornerDistance(vertices[i], boxCorner) < CornerDistance(vertices[m], boxCorner)) m = i;
    std::array<XYCoord, 4> p;
    for (std::size_t i = 0; i < 4; ++i) p[i] = {vertices[i].x - 1, vertices[i].y - 1};
    WriteCorners(p, m, topLeft, topRight, botLeft, botRight);
    return true;
}

#define KORV_INSTANTIATE(T)                                                                                  \
    template bool FindCornersRectangle(const IntImage<T>&, Connected, double, Orientation, XYCoord&, XYCoord&, \
                                       XYCoord&, XYCoord&);                                                  \
    template bool FindCornersRectangleSq(const IntImage<T>&, Connected, XYCoord&, XYCoord&, XYCoord&, XYCoord&); \
    template bool LargestBlobBoundary(const IntImage<T>&, Connected, BlobAnalyseResult&, IntImage<T>&);
KORV_FOR_EACH_INT_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
