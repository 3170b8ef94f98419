/*
 * Refines four rough rectangle corners by measuring the sides between them. SearchSides lays a box
 * around each side, lets FindEdgeLine fit a line in it and intersects neighbouring lines.
 * RefineCornersRectangle decides whether those boxes fit in the image; if not, it runs the same
 * search on an extended copy, with the corners moved into the copy and the results moved back.
 * Clamping comes last, in the coordinates of the original image.
 */
#include "ops/edges/corner_refinement.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "base/error.h"
#include "base/numeric_cast.h"
#include "core/pixel_type_lists.h"
#include "ops/borders_draw/borders.h"
#include "ops/edges/edge_fitting.h"

namespace QZ_Korvcore_V3 {

namespace {
// These values index the caller's corner table, and SearchSides lists its results in the same
// order.
enum Corner { kTopLeft, kTopRight, kBotLeft, kBotRight };

XYCoord Shifted(const Coord2D& c, int dx, int dy) {
    return {TruncToInt32(c.x + dx), TruncToInt32(c.y + dy)};
}

// Intersection of the line through pa along da with the line through pb along db.
Coord2D Intersection(const Coord2D& pa, const Coord2D& da, const Coord2D& pb, const Coord2D& db) {
    // Crossing both line equations with db removes the second unknown and leaves t. Example: pa
    // (0,2), da (1,0), pb (5,9), db (0,1) give t = 5 / 1 and the point (5,2).
    auto cross = [](double ux, double uy, double vx, double vy) { return ux * vy - uy * vx; };
    const double t = cross(pb.x - pa.x, pb.y - pa.y, db.x, db.y) / cross(da.x, da.y, db.x, db.y);
    return {pa.x + t * da.x, pa.y + t * da.y};
}

// Sign and length do not matter to Intersection, since t scales the other way.
Coord2D Direction(const Line2D& line) { return {line.start.x - line.end.x, line.start.y - line.end.y}; }

// x < 0 becomes 0 and x > limit becomes limit; NaN stays.
double Clamp(double v, double limit) { return v < 0 ? 0 : (v > limit ? limit : v); }

template <class T>
int SearchSides(const OrdImage<T>& image, const Coord2DTab& c, int m, Coord2DTab& corners) {
    struct Side {
        XYCoord middle, endLine, endBox;
    };
    // Example for the top side with m = 10 and corners (20,20) and (80,20): middle (90,10),
    // endLine (90,30), endBox (10,10). The scan lines are thus 20 pixels long and cross the side
    // at right angles.
    const Side sides[4] = {
        {Shifted(c[kTopRight], m, -m), Shifted(c[kTopRight], m, m), Shifted(c[kTopLeft], -m, -m)},    // top
        {Shifted(c[kBotRight], m, -m), Shifted(c[kBotRight], m, m), Shifted(c[kBotLeft], -m, -m)},    // bottom
        {Shifted(c[kTopLeft], -m, -m), Shifted(c[kTopLeft], m, -m), Shifted(c[kBotLeft], -m, m)},     // left
        {Shifted(c[kTopRight], -m, -m), Shifted(c[kTopRight], m, -m), Shifted(c[kBotRight], -m, m)},  // right
    };
    Line2D lines[4];
    int count = 0;
    for (int s = 0; s < 4; ++s)
        count += FindEdgeLine(image, sides[s].middle, sides[s].endLine, sides[s].endBox, 10, 2.0, 10, lines[s]);
    const Line2D &top = lines[0], &bottom = lines[1], &left = lines[2], &right = lines[3];
    corners = {Intersection(top.start, Direction(top), left.end, Direction(left)),
               Intersection(top.end, Direction(top), right.end, Direction(right)),
               Intersection(left.start, Direction(left), bottom.start, Direction(bottom)),
               Intersection(right.start, Direction(right), bottom.end, Direction(bottom))};
    return count;
}
}  // namespace

template <class T>
int RefineCornersRectangle(const OrdImage<T>& image, Coord2DTab cornerTab, int margin, Coord2DTab& newCornerTab) {
    static constexpr const char* kName = "RefineCornersRectangle";
    // The comma gives the caller a count of 0 when RaiseOrDefer returns instead of throwing.
    auto refuse = [](const char* message) { return RaiseOrDefer(kName, message), 0; };
    if (!image.IsInitialised()) return refuse("image is not initialised");
    if (cornerTab.size() != 4)
        return refuse("2nd argument need to be an array of 4 points (topLeft, topRight, botLeft, botRight)");
    if (margin < 5) return refuse("3rd argument (margin) must be at least 5 pixels");
    const double width = image.GetWidth(), height = image.GetHeight();
    bool clear = true;
    for (const Coord2D& c : cornerTab) {
        if (!image.IsInImage(c)) return refuse("2nd argument (corners) must be points inside the image");
        // With width 100 and margin 10, x must lie strictly between 10 and 90, which keeps the
        // shifted box corners inside the image.
        clear = clear && margin < c.x && c.x + margin < width && margin < c.y && c.y + margin < height;
    }

    Coord2DTab corners;
    int count = 0;
    if (clear) {
        count = SearchSides(image, cornerTab, margin, corners);
    } else {
        // The copy grows by 2 margin on every side; beyond any image size it cannot be made.
        if (4 * static_cast<std::int64_t>(margin) + std::max(image.GetWidth(), image.GetHeight()) > INT_MAX)
            return refuse("3rd argument (margin) too large");
        const int grow = 2 * margin;
        OrdImage<T> extended;
        ExtendBorder(image, extended, grow, grow, grow, grow);
        if (!extended.IsInitialised()) return 0;
        // A corner at x = 3 with margin 10 moves to 23, so its box starts at 13, inside the copy.
        // cornerTab is a by-value copy, so the caller's table is not shifted and may also be
        // newCornerTab.
        for (Coord2D& c : cornerTab) c = {c.x + grow, c.y + grow};
        count = SearchSides(extended, cornerTab, margin, corners);
        for (Coord2D& c : corners) c = {c.x - grow, c.y - grow};
    }
    // A line found in the added border can put a corner outside the image: x = -1.5 becomes 0.
    for (Coord2D& c : corners) c = {Clamp(c.x, width), Clamp(c.y, height)};
    newCornerTab = corners;
    return count;
}

#define KORV_INSTANTIATE(T) template int RefineCornersRectangle(const OrdImage<T>&, Coord2DTab, int, Coord2DTab&);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
