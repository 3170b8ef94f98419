#include "ops/blob_analysis/rectangle_corners.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/base/error.h"
#include "core/base/numeric_cast.h"
#include "core/base/parallel_loop.h"
#include "core/coordinates.h"
#include "core/image_size.h"
#include "core/line_geometry.h"
#include "core/pixel_type_lists.h"
#include "ops/blob_analysis/blob_analysis.h"
#include "ops/blob_analysis/blob_chain_passes.h"
#include "ops/blob_analysis/voter_line_search.h"
#include "ops/blobs/approx_polygon.h"
#include "ops/blobs/chain_code.h"
#include "ops/blobs/label_blobs.h"
#include "ops/blobs/zero_runs.h"
#include "parallel/mcp_calib.h"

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

// A working image whose buffer, allocated for the framed image, is also used at the unframed
// size. It takes its framed shape back before it is released, so that the buffer is kept under
// its true size and the next call of the same size takes it again without page faults.
template <class T>
class FramedWork {
public:
    FramedWork(std::int32_t framedHeight, std::int32_t framedWidth)
        : height(framedHeight), width(framedWidth) {
        image.ResizeUninitialised(HeightWidth{height, width});
    }
    FramedWork(const FramedWork&) = delete;
    FramedWork& operator=(const FramedWork&) = delete;
    ~FramedWork() {
        if (image.IsInitialised()) image.SetBuf(image.GetBuf(), height, width, false);
    }
    // The same buffer seen as an image of h x w (no more pixels than the framed shape).
    void Reshape(std::int32_t h, std::int32_t w) { image.SetBuf(image.GetBuf(), h, w, false); }

    IntImage<T> image;

private:
    std::int32_t height, width;
};

// The image framed by one pixel on every side, every pixel written: the inner pixels become
// inside(v), the frame `frame`.
template <class T, class Inside>
void FrameInto(const IntImage<T>& image, IntImage<T>& framed, T frame, OpCode op, Inside inside) {
    ParallelRanges(UseParallel(op, framed.NrPixels()), image.GetHeight() + std::int64_t{2}, [&](std::int64_t begin, std::int64_t end) {
        // Locals: a captured size might change with every pixel stored, as far as the compiler
        // knows, and the loops would not vectorise.
        const std::int32_t h = image.GetHeight(), w = image.GetWidth();
        const std::int64_t fw = std::int64_t{w} + 2;
        const T* pix = image.GetFirstPixelPtr();
        T* out = framed.GetFirstPixelPtr();
        const T frameValue = frame;
        const Inside in1 = inside;
        for (std::int64_t y = begin; y < end; ++y) {
            T* row = out + y * fw;
            if (y == 0 || y == h + 1) {
                std::fill(row, row + fw, frameValue);
                continue;
            }
            const T* in = pix + (y - 1) * w;
            row[0] = row[w + 1] = frameValue;
#pragma omp simd
            for (std::int32_t x = 0; x < w; ++x) row[x + 1] = in1(in[x]);
        }
    });
}

bool ErrorDeferred() { return InParallelRegion() && DeferredErrorPending(); }

// The image with its holes filled (every object or hole pixel 1, the rest 0), labelled in
// `work` with `connected`; the blob count, 0 after a deferred error. The holes are the
// components of the framed background that the frame's component (label 1) does not reach,
// labelled as hole filling labels them; the filled image is written over that framed image in
// place, so one buffer serves both labellings.
template <class T>
std::int32_t LabelFilled(const IntImage<T>& image, Connected connected, FramedWork<T>& work) {
    const std::int32_t h = image.GetHeight(), w = image.GetWidth();
    IntImage<T>& img = work.image;
    if (!img.IsInitialised()) return 0;
    // The background's labels matter only when there are holes: counted first, from rows made
    // as they are read, labelled then. The image framed by 1, 0 and 1 swapped:
    const T* src = image.GetFirstPixelPtr();
    const RowFill<T> framedInverse = [src, h, w](std::int32_t y, T* row) {
        const std::int64_t fw = std::int64_t{w} + 2;
        if (y == 0 || y == h + 1) return std::fill(row, row + fw, T(1));
        const T* in = src + std::int64_t{y - 1} * w;
        row[0] = row[w + 1] = T(1);
        T* __restrict out = row + 1;
#pragma omp simd
        for (std::int32_t x = 0; x < w; ++x) out[x] = in[x] == 0 ? T(1) : T(0);
    };
    const std::int32_t backgrounds = CountBlobsOfRows<T>(h + 2, w + 2, connected, framedInverse);
    if (backgrounds == 0 || ErrorDeferred()) return 0;
    if (backgrounds == 1) {
        // No holes: the filled image has the objects of the image itself, labelled as it is
        // copied in.
        work.Reshape(h, w);
        return LabelBlobsOfRows<T>(img, connected, [src, w](std::int32_t y, T* row) {
            const T* in = src + std::int64_t{y} * w;
            std::copy(in, in + w, row);
        });
    }
    FrameInto(image, img, T(1), OpCode::FindHoles, [](T v) { return v == 0 ? T(1) : T(0); });
    if (LabelBlobs(img, connected) == 0 || ErrorDeferred()) return 0;
    T* pix = img.GetFirstPixelPtr();
    {
        // Row y lands before the framed row y + 1 it comes from, and each row's reads all lie
        // past its writes: a forward pass never overwrites a pixel it has still to read.
        const std::int64_t fw = std::int64_t{w} + 2;
        for (std::int64_t y = 0; y < h; ++y) {
            const T* from = pix + (y + 1) * fw + 1;
            T* to = pix + y * w;
            for (std::int32_t x = 0; x < w; ++x) to[x] = from[x] != T(1) ? T(1) : T(0);
        }
    }
    work.Reshape(h, w);
    return LabelBlobs(img, connected);
}

// The blob's pixels that have a pixel outside the blob among their eight neighbours, or lie on
// the outermost rows and columns of its bounding box, in raster order and box coordinates, read
// straight from the labelled image (the box's inner pixels have all their neighbours in it).
// Bands of rows are searched in parallel, each into its own list.
template <class T>
BoundaryPixels InnerBoundary(const IntImage<T>& labelled, const BlobAnalyseResult& b, std::int32_t height,
                             std::int32_t width) {
    const T label = static_cast<T>(b.label);
    const std::int64_t stride = labelled.GetWidth();
    constexpr std::int32_t kBandRows = 64;
    const std::int32_t bands = (height + kBandRows - 1) / kBandRows;
    std::vector<std::vector<std::int32_t>> found(static_cast<std::size_t>(bands));
    ParallelFor(UseParallel(OpCode::Erosion, std::int64_t{height} * width), bands, [&](std::int64_t band) {
        // Locals, so that the loops over the row vectorise (see FrameInto).
        const std::int32_t h = height, w = width;
        const std::int64_t rowStride = stride;
        // flags[x] is 1 on a boundary pixel; inner[x] is 1 where the column x of the three rows
        // holds the label throughout.
        std::vector<unsigned char> flags(static_cast<std::size_t>(width)), inner(static_cast<std::size_t>(width));
        unsigned char* flag = flags.data();
        unsigned char* in3 = inner.data();
        std::vector<std::int32_t>& out = found[static_cast<std::size_t>(band)];
        const std::int32_t first = static_cast<std::int32_t>(band) * kBandRows;
        const std::int32_t last = std::min(h, first + kBandRows);
        const T l = label;
        for (std::int32_t y = first; y < last; ++y) {
            const T* mid = &labelled.PixelAt(b.left, b.top + y);
            if (y == 0 || y == h - 1) {
#pragma omp simd
                for (std::int32_t x = 0; x < w; ++x) flag[x] = mid[x] == l;
            } else {
                const T* up = mid - rowStride;
                const T* down = mid + rowStride;
#pragma omp simd
                for (std::int32_t x = 0; x < w; ++x)
                    in3[x] = static_cast<unsigned char>((up[x] == l) & (mid[x] == l) & (down[x] == l));
                flag[0] = mid[0] == l;
#pragma omp simd
                for (std::int32_t x = 1; x < w - 1; ++x)
                    flag[x] = static_cast<unsigned char>((mid[x] == l) & !(in3[x - 1] & in3[x] & in3[x + 1]));
                flag[w - 1] = mid[w - 1] == l;
            }
            for (std::int64_t x = SkipZeros(flag, 0, w); x < w; x = SkipZeros(flag, x + 1, w)) {
                out.push_back(static_cast<std::int32_t>(x));
                out.push_back(y);
            }
        }
    });
    BoundaryPixels pixels;
    std::size_t total = 0;
    for (const auto& band : found) total += band.size() / 2;
    pixels.xs.reserve(total);
    pixels.ys.reserve(total);
    for (const auto& band : found)
        for (std::size_t i = 0; i < band.size(); i += 2) {
            pixels.xs.push_back(band[i]);
            pixels.ys.push_back(band[i + 1]);
        }
    return pixels;
}

// The oriented box of the blob (its topPoint, leftPoint, rightPoint and bottomPoint, from which
// Length and Breadth follow) from its outer boundary. The tracer reads the neighbours of
// boundary pixels unchecked: a blob on the image's outermost rows or columns is traced in a
// copy of its box framed by 0, any other in the labelled image itself.
template <class T>
void OrientedBox(const IntImage<T>& labelled, std::int32_t height, std::int32_t width, BlobAnalyseResult& blob) {
    std::vector<ChainCode> chains(1);
    const XYCoord start{blob.topMostLeft, blob.top};
    if (blob.left > 0 && blob.top > 0 && blob.right < labelled.GetWidth() - 1 &&
        blob.bottom < labelled.GetHeight() - 1) {
        TrackBoundary(labelled, blob.label, start, chains[0]);
    } else {
        const T label = static_cast<T>(blob.label);
        IntImage<T> box(height + 2, width + 2);
        box.SetConnected(labelled.GetConnected());
        for (std::int32_t y = 0; y < height; ++y) {
            const T* in = &labelled.PixelAt(blob.left, blob.top + y);
            T* row = &box.PixelAt(1, y + 1);
            for (std::int32_t x = 0; x < width; ++x) row[x] = in[x] == label ? T(1) : T(0);
        }
        TrackBoundary(box, 1, XYCoord{blob.topMostLeft - blob.left + 1, 1}, chains[0]);
    }
    chains[0].start = start;
    BlobAnalyseTab one{blob};
    blob_passes::CalcBoundingBox(chains, one);
    blob = one.front();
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
    FramedWork<T> work(imageHeight + 2, imageWidth + 2);
    const std::int32_t n = LabelFilled(image, connected, work);
    if (n <= 0 || ErrorDeferred()) return false;
    const IntImage<T>& labelled = work.image;
    // The measurement that picks the blob; the oriented box (Length, Breadth) is made for the
    // chosen blob alone, below.
    BlobAnalyseTab tab;
    BlobAnalysis(labelled,
                 BlobAnalyseSet{BA_Area, BA_Height, BA_TopLeft, BA_Width, BA_SumX, BA_TopMostLeft, BA_TopMostRight,
                                BA_RightMostTop, BA_RightMostBottom, BA_BottomMostRight, BA_BottomMostLeft,
                                BA_LeftMostBottom, BA_LeftMostTop},
                 n, tab, SortUp, BA_Area, static_cast<int>(UseXOrY::UseX), DefaultBlobAnalyseModifier);
    if (tab.empty()) return false;
    blob = tab.front();
    const std::int32_t height = blob.bottom - blob.top + 1, width = blob.right - blob.left + 1;
    if (height < 3 || width < 3) {
        RaiseOrDefer("FindCornersRectangle", "height and width of rectangle should be >= 3 pixels");
        return false;
    }
    OrientedBox(labelled, height, width, blob);
    if (ErrorDeferred()) return false;
    boundary = InnerBoundary(labelled, blob, height, width);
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
    // The frame keeps blobs on the image border traceable. Every pixel is written, so the
    // buffer need not start zeroed (and may be one kept from an earlier call).
    IntImage<T> framed;
    framed.ResizeUninitialised(HeightWidth{imageHeight + 2, imageWidth + 2});
    if (!framed.IsInitialised()) return false;
    // Framed as it is labelled.
    const T* src = image.GetFirstPixelPtr();
    const std::int32_t n = LabelBlobsOfRows<T>(framed, connected, [src, imageHeight, imageWidth](std::int32_t y, T* row) {
        const std::int64_t fw = std::int64_t{imageWidth} + 2;
        if (y == 0 || y == imageHeight + 1) return std::fill(row, row + fw, T(0));
        const T* in = src + std::int64_t{y - 1} * imageWidth;
        row[0] = row[imageWidth + 1] = T(0);
        std::copy(in, in + imageWidth, row + 1);
    });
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
    template bool FindCornersRectangleSq(const IntImage<T>&, Connected, XYCoord&, XYCoord&, XYCoord&, XYCoord&); \
    template bool LargestBlobBoundary(const IntImage<T>&, Connected, BlobAnalyseResult&, IntImage<T>&);
KORV_FOR_EACH_INT_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
