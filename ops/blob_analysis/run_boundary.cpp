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
// blob's rows.
void BlobSpans(const ImageRuns& labelled, std::int32_t label, std::int32_t y, std::int32_t top, std::int32_t bottom,
               std::vector<Span>& spans) {
    spans.clear();
    if (y < top || y > bottom) return;
    for (std::size_t i = labelled.rowStart[static_cast<std::size_t>(y)];
         i < labelled.rowStart[static_cast<std::size_t>(y) + 1]; ++i) {
        const ObjectRun& r = labelled.runs[i];
        if (r.label != label) continue;
        if (!spans.empty() && spans.back().x1 + 1 == r.x0) spans.back().x1 = r.x1;
        else spans.push_back({r.x0, r.x1});
    }
}

// The columns that lie, with both horizontal neighbours, in a span of `a` and in one of `b`
// (spans of a row never touch, so one span holds all three pixels).
void ShrunkCommon(const std::vector<Span>& a, const std::vector<Span>& b, std::vector<Span>& out) {
    out.clear();
    for (std::size_t i = 0, j = 0; i < a.size() && j < b.size();) {
        const std::int32_t lo = std::max(a[i].x0, b[j].x0) + 1, hi = std::min(a[i].x1, b[j].x1) - 1;
        if (lo <= hi) out.push_back({lo, hi});
        if (a[i].x1 < b[j].x1) ++i;
        else ++j;
    }
}

// The spans common to two sorted lists of spans.
void Common(const std::vector<Span>& a, const std::vector<Span>& b, std::vector<Span>& out) {
    out.clear();
    for (std::size_t i = 0, j = 0; i < a.size() && j < b.size();) {
        const std::int32_t lo = std::max(a[i].x0, b[j].x0), hi = std::min(a[i].x1, b[j].x1);
        if (lo <= hi) out.push_back({lo, hi});
        if (a[i].x1 < b[j].x1) ++i;
        else ++j;
    }
}

}  // namespace

LineVoters InnerBoundaryOfRuns(const ImageRuns& labelled, std::int32_t label, std::int32_t top, std::int32_t bottom,
                               std::int32_t left) {
    LineVoters boundary;
    std::vector<Span> up, mid, down, upMid, midDown, inner;
    BlobSpans(labelled, label, top, top, bottom, down);
    for (std::int32_t y = top; y <= bottom; ++y) {
        std::swap(up, mid);
        std::swap(mid, down);
        BlobSpans(labelled, label, y + 1, top, bottom, down);
        // Inside the boundary: the pixels that the rows above, at and below hold together with
        // their horizontal neighbours.
        ShrunkCommon(up, mid, upMid);
        ShrunkCommon(mid, down, midDown);
        Common(upMid, midDown, inner);
        const double row = static_cast<double>(y - top);
        std::size_t k = 0;
        for (const Span& s : mid) {
            std::int32_t x = s.x0;
            for (; k < inner.size() && inner[k].x0 <= s.x1; ++k) {
                for (; x < inner[k].x0; ++x) boundary.xs.push_back(x - left), boundary.ys.push_back(row);
                x = inner[k].x1 + 1;
            }
            for (; x <= s.x1; ++x) boundary.xs.push_back(x - left), boundary.ys.push_back(row);
        }
    }
    return boundary;
}

}  // namespace QZ_Korvcore_V3
