/*
 * Translates between the symbolic codes a line overlay draws with and image points. The forward
 * direction looks a code up in a table built on each call from the current end points and HalfBox,
 * so a moved end counts from the next call on. The reverse direction tells which end's handle box
 * holds a point.
 */
#include "frontend/core/overlay/line_transform.h"

#include <algorithm>

namespace Korvane {
namespace {

bool StrictlyInBox(double qx, double qy, const TVector& p, double d) {
    const double px = At(p, 0);
    const double py = At(p, 1);
    return px - d < qx && qx < px + d && py - d < qy && qy < py + d;
}

}  // namespace

void TTransformLine::ForwardTransform(const TVector& source, TVector& result) const {
    constexpr const char* kLabel = "TTransformLine.ForwardTransform";
    if (source.size() != 2) RaiseWidgetError(kLabel, "SourceVector must have 2 dimensions");
    const double sx = source[0];
    const double sy = source[1];
    const double d = HalfBox;
    const double x1 = At(Point1.Value, 0), y1 = At(Point1.Value, 1);
    const double x2 = At(Point2.Value, 0), y2 = At(Point2.Value, 1);

    struct Entry {
        double sx, sy, rx, ry;
    };
    // With the default points (10, 10) and (50, 50) and HalfBox 5, code (0, 0) gives (5, 5) and
    // (0.5, 0.5) gives (55, 55).
    const Entry table[] = {
        {1, 1, x1, y1},
        {0, 0, x1 - d, y1 - d},
        {2, 0, x1 + d, y1 - d},
        {0, 2, x1 - d, y1 + d},
        {2, 2, x1 + d, y1 + d},
        {5, 1, x2, y2},
        {4, 0, x2 - d, y2 - d},
        {6, 0, x2 + d, y2 - d},
        {4, 2, x2 - d, y2 + d},
        {6, 2, x2 + d, y2 + d},
        {-0.5, -0.5, std::min(x1, x2) - d, std::min(y1, y2) - d},
        {0.5, -0.5, std::max(x1, x2) + d, std::min(y1, y2) - d},
        {-0.5, 0.5, std::min(x1, x2) - d, std::max(y1, y2) + d},
        {0.5, 0.5, std::max(x1, x2) + d, std::max(y1, y2) + d},
    };
    for (const Entry& e : table) {
        // Exact comparison works because the codes are small whole numbers and halves, which a
        // double holds exactly.
        if (e.sx == sx && e.sy == sy) {
            result = {e.rx, e.ry};
            return;
        }
    }
    RaiseWidgetError(kLabel, "Undefined coordinate");
}

void TTransformLine::ReverseTransform(const TVector& source, TVector& result) const {
    const double qx = At(source, 0);
    const double qy = At(source, 1);
    const double d = HalfBox;
    TVector out{-1, -1};
    if (StrictlyInBox(qx, qy, Point1.Value, d)) out = {1, 1};
    // Tested second so that it overwrites a hit on Point1.
    if (StrictlyInBox(qx, qy, Point2.Value, d)) out = {5, 1};
    result = std::move(out);
}

}  // namespace Korvane
