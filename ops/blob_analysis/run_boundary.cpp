#include "ops/blob_analysis/run_boundary.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace QZ_Korvcore_V3 {

namespace {

// Columns x0 ... x1 of one row.
struct Span {
    std::int32_t x0, x1;
};

// The blob's pixels of row y as spans, left to right, touching runs joined; none outside the
// blob's rows. Returns their count; `spans` has room for a span per run of the row.
std::size_t BlobSpans(const ImageRuns& labelled, std::int32_t label, std::int32_t y, std::int32_t top,
                      std::int32_t bottom, Span* spans) {
    if (y < top || y > bottom) return 0;
    std::size_t n = 0;
    for (std::size_t i = labelled.rowStart[static_cast<std::size_t>(y)];
         i < labelled.rowStart[static_cast<std::size_t>(y) + 1]; ++i) {
        const ObjectRun& r = labelled.runs[i];
        if (r.label != label) continue;
        if (n > 0 && spans[n - 1].x1 + 1 == r.x0) spans[n - 1].x1 = r.x1;
        else spans[n++] = {r.x0, r.x1};
    }
    return n;
}

// The spans common to a[0 .. na) and b[0 .. nb), each shrunk by `shrink` at both ends, into
// `out` (room for na + nb spans); their count. Spans of a row never touch, so shrinking the
// common part of two spans is shrinking each.
std::size_t Common(const Span* a, std::size_t na, const Span* b, std::size_t nb, std::int32_t shrink, Span* out) {
    std::size_t n = 0;
    for (std::size_t i = 0, j = 0; i < na && j < nb;) {
        const std::int32_t lo = std::max(a[i].x0, b[j].x0) + shrink, hi = std::min(a[i].x1, b[j].x1) - shrink;
        if (lo <= hi) out[n++] = {lo, hi};
        if (a[i].x1 < b[j].x1) ++i;
        else ++j;
    }
    return n;
}

}  // namespace

LineVoters InnerBoundaryOfRuns(const ImageRuns& labelled, std::int32_t label, std::int32_t top, std::int32_t bottom,
                               std::int32_t left) {
    std::size_t most = 0;
    std::int32_t right = left;
    for (std::int32_t y = top; y <= bottom; ++y) {
        const std::size_t begin = labelled.rowStart[static_cast<std::size_t>(y)];
        const std::size_t end = labelled.rowStart[static_cast<std::size_t>(y) + 1];
        most = std::max(most, end - begin);
        for (std::size_t i = begin; i < end; ++i)
            if (labelled.runs[i].label == label) right = std::max(right, labelled.runs[i].x1);
    }
    // The spans of the rows above, at and below the row, those of two rows common (shrunk), and
    // those of all three.
    const std::size_t room = 2 * most + 1;
    std::vector<Span> scratch(6 * room);
    Span* up = scratch.data();
    Span* mid = up + room;
    Span* down = mid + room;
    Span* const upMid = down + room;
    Span* const midDown = upMid + room;
    Span* const inner = midDown + room;
    std::size_t nUp = 0, nMid = 0, nDown = BlobSpans(labelled, label, top, top, bottom, down);
    LineVoters boundary;
    // Room for the outline of the blob's box, about what the boundary of a plain blob holds.
    const auto outline = 2 * (static_cast<std::size_t>(bottom - top + 1) + static_cast<std::size_t>(right - left + 1));
    boundary.xs.reserve(outline);
    boundary.ys.reserve(outline);
    for (std::int32_t y = top; y <= bottom; ++y) {
        std::swap(up, mid), std::swap(nUp, nMid);
        std::swap(mid, down), std::swap(nMid, nDown);
        nDown = BlobSpans(labelled, label, y + 1, top, bottom, down);
        // Inside the boundary: the pixels that the rows above, at and below hold together with
        // their horizontal neighbours.
        const std::size_t nUpMid = Common(up, nUp, mid, nMid, 1, upMid);
        const std::size_t nMidDown = Common(mid, nMid, down, nDown, 1, midDown);
        const std::size_t nInner = Common(upMid, nUpMid, midDown, nMidDown, 0, inner);
        const double row = static_cast<double>(y - top);
        std::size_t k = 0;
        for (const Span* s = mid; s != mid + nMid; ++s) {
            std::int32_t x = s->x0;
            for (; k < nInner && inner[k].x0 <= s->x1; ++k) {
                for (; x < inner[k].x0; ++x) boundary.xs.push_back(x - left), boundary.ys.push_back(row);
                x = inner[k].x1 + 1;
            }
            for (; x <= s->x1; ++x) boundary.xs.push_back(x - left), boundary.ys.push_back(row);
        }
    }
    return boundary;
}

}  // namespace QZ_Korvcore_V3
