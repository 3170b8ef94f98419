/*
 * Traces the outer boundary of each blob and derives its length, form factor, oriented box,
 * polygon vertex count and longest chord. CalcChainCodes has to run first, on records that already
 * hold area, top and topMostLeft; the other passes only read the chains, matched to the records by
 * index. CalcBoundingBox feeds the decoded points to OrientedExtremes, which collects extremes in
 * a rotated frame and turns them back into image corners.
 */
#include "ops/blob_analysis/blob_chain_passes.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/numeric_cast.h"
#include "core/pixel_type_lists.h"
#include "ops/blobs/approx_polygon.h"
#include "ops/borders_draw/borders.h"
#include "parallel/parallel_loop.h"

namespace QZ_Korvcore_V3::blob_passes {

namespace {
template <class Body>
void ForEachRecord(BlobAnalyseTab& W, Body&& body) {
    // The body may run on several threads at once, so it may write to record i only.
    ParallelFor(true, static_cast<std::int64_t>(W.size()),
                [&](std::int64_t i) { body(W[static_cast<std::size_t>(i)], static_cast<std::size_t>(i)); });
}

std::int32_t RoundHalfUp(double v) { return TruncToInt32(v + 0.5); }
}  // namespace

template <class T>
void CalcChainCodes(const IntImage<T>& labelled, const BlobAnalyseTab& W, std::vector<ChainCode>& chains) {
    // The tracers read the neighbours of boundary pixels unchecked: trace a framed copy.
    IntImage<T> framed;
    AddBorder(labelled, framed, 1, 1, 1, 1, T{0});
    framed.SetConnected(labelled.GetConnected());
    // Sized before the loop, so that iterations fill separate elements and the vector never grows
    // under them; blobs that are not traced keep the empty chain.
    chains.assign(W.size(), ChainCode{});
    ParallelFor(true, static_cast<std::int64_t>(W.size()), [&](std::int64_t i) {
        const BlobAnalyseResult& r = W[static_cast<std::size_t>(i)];
        if (r.area < 2) return;
        ChainCode& chain = chains[static_cast<std::size_t>(i)];
        // The frame shifts every pixel by one: image pixel (0, 0) is (1, 1) here. The start is set
        // back below, so the chain decodes to image coordinates.
        TrackBoundary(framed, r.label, XYCoord{r.topMostLeft + 1, r.top + 1}, chain);
        chain.start = XYCoord{r.topMostLeft, r.top};
    });
}

void CalcPerimeter(const std::vector<ChainCode>& chains, bool formFactor, BlobAnalyseTab& W) {
    const double pi = 4.0 * std::atan(1.0);
    ForEachRecord(W, [&](BlobAnalyseResult& r, std::size_t i) {
        // The chain is empty here, so the area stands in: 1 for a single pixel. This also avoids
        // dividing by a length taken from no boundary.
        if (r.area < 2) {
            r.perimeter = r.area;
            if (formFactor) r.formFactor = r.area;
            return;
        }
        const double p = ChainCodeLength(chains[i]);
        r.perimeter = p;
        // Gives 1 for an ideal circle: radius 10 has area 314.16 and perimeter 62.83, and 4 * pi *
        // 314.16 / 62.83^2 = 1. Longer outlines around the same area give less.
        if (formFactor) r.formFactor = r.area * (4 * pi) / (p * p);
    });
}

void CalcBoundingBox(const std::vector<ChainCode>& chains, BlobAnalyseTab& W) {
    ForEachRecord(W, [&](BlobAnalyseResult& r, std::size_t i) {
        XYCoordTab points;
        if (r.area >= 2) ChainCodeToXYCoordTab(chains[i], points);
        // A blob without boundary points (one pixel) has its first pixel as every corner.
        if (points.empty()) {
            r.topPoint = r.leftPoint = r.rightPoint = r.bottomPoint = XYCoord{r.topMostLeft, r.top};
            return;
        }
        OrientedExtremes extremes(r);
        for (const XYCoord& p : points) extremes.Add(p);
        extremes.SetCorners(r);
    });
}

OrientedExtremes::OrientedExtremes(const BlobAnalyseResult& r) {
    const double theta = BAR_Orientation(r);
    c_ = std::cos(theta);
    s_ = std::sin(theta);
}

void OrientedExtremes::SetCorners(BlobAnalyseResult& r) const {
    const double c = c_, s = s_;
    // Undoes the rotation of Add. At theta = 90 degrees, point (3, 5) has v = 5 and u = -3, and
    // comes back as x = 3, y = 5.
    auto corner = [&](double v, double u) {
        return XYCoord{RoundHalfUp(v * c - u * s), RoundHalfUp(v * s + u * c)};
    };
    std::array<XYCoord, 4> k{corner(vmin_, umin_), corner(vmin_, umax_), corner(vmax_, umin_), corner(vmax_, umax_)};
    // Top: smallest y, then smallest x. Left: smallest x, then smallest y. Right: smallest y,
    // then largest x. Bottom: the last one.
    auto take = [&](std::size_t from, auto&& before) {
        std::size_t best = from;
        for (std::size_t j = from + 1; j < k.size(); ++j)
            if (before(k[j], k[best])) best = j;
        // The chosen corner moves to slot from and later searches start behind it, so no corner is
        // given out twice, even on ties.
        std::swap(k[from], k[best]);
        return k[from];
    };
    // For an upright box with x 0 .. 6 and y 0 .. 4 this gives top (0, 0), left (0, 4), right (6,
    // 0) and bottom (6, 4). The order of the calls matters, as each one picks from what the
    // previous ones left.
    r.topPoint = take(0, [](const XYCoord& a, const XYCoord& b) { return a.y < b.y || (a.y == b.y && a.x < b.x); });
    r.leftPoint = take(1, [](const XYCoord& a, const XYCoord& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    r.rightPoint = take(2, [](const XYCoord& a, const XYCoord& b) { return a.y < b.y || (a.y == b.y && a.x > b.x); });
    r.bottomPoint = k[3];
}

void CalcPolygonVertices(const std::vector<ChainCode>& chains, std::int32_t minDistance, BlobAnalyseTab& W) {
    ForEachRecord(W, [&](BlobAnalyseResult& r, std::size_t i) {
        XYCoordTab vertices;
        // There is no area test here, so ApproxPolygon also receives the empty chains of one-pixel
        // blobs.
        ApproxPolygon(chains[i], static_cast<double>(minDistance), 0, vertices);
        r.polygonVertices = static_cast<std::int32_t>(vertices.size());
    });
}

void CalcMaxCord(const std::vector<ChainCode>& chains, BlobAnalyseTab& W) {
    ForEachRecord(W, [&](BlobAnalyseResult& r, std::size_t i) {
        if (r.area < 2) {
            r.maxCord = 1.0;
            r.maxCordC1 = r.maxCordC2 = XYCoord{r.left, r.leftMostTop};
            return;
        }
        const auto [a, b] = ChainCodeLongestLine(chains[i]);
        r.maxCordC1 = a;
        r.maxCordC2 = b;
        // Widened to double before subtracting, so neither the differences nor their squares can
        // overflow an integer.
        const double dx = static_cast<double>(a.x) - b.x, dy = static_cast<double>(a.y) - b.y;
        r.maxCord = std::sqrt(dy * dy + dx * dx);
    });
}

#define KORV_INSTANTIATE(T) \
    template void CalcChainCodes(const IntImage<T>&, const BlobAnalyseTab&, std::vector<ChainCode>&);
KORV_FOR_EACH_INT_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3::blob_passes
