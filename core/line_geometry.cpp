/*
 * Computes points, pixels and fitted shapes from coordinate tables and line ends, keeping no state
 * between calls. Overloads that take a line object or return a table forward to one worker, so the
 * arithmetic stands in a single place. Where a precondition is tested, a failure goes to
 * RaiseOrDefer, and the return after it leaves output arguments untouched or hands back a default
 * value.
 */
#include "core/line_geometry.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "base/error.h"

namespace QZ_Korvcore_V3 {

XYLine LongestLineBetweenCoords(const XYCoordTab& tab, int& index1, int& index2) {
    if (tab.empty()) {
        RaiseOrDefer("LongestLineBetweenCoords", "empty table with coordinates");
        return XYLine{};
    }
    const std::size_t n = tab.size();
    double best = 0.0;
    std::size_t bestI = 0, bestJ = 0;
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            // In doubles: differences of 32-bit coordinates do not fit an int.
            const double dx = static_cast<double>(tab[j].x) - static_cast<double>(tab[i].x);
            const double dy = static_cast<double>(tab[j].y) - static_cast<double>(tab[i].y);
            const double distance = std::sqrt(dx * dx + dy * dy);
            // When all points coincide this never holds, and both indices stay 0.
            if (distance > best) {
                best = distance;
                bestI = i;
                bestJ = j;
            }
        }
    }
    index1 = static_cast<int>(bestI);
    index2 = static_cast<int>(bestJ);
    return XYLine{tab[bestI], tab[bestJ]};
}

void Line2DToCoords(const Line2D& line, int nrCoords, Coord2DTab& tab) {
    Line2DToCoords(line.start, line.end, nrCoords, tab);
}

void Line2DToCoords(const Coord2D& start, const Coord2D& end, int nrCoords, Coord2DTab& tab) {
    if (nrCoords < 2) {
        RaiseOrDefer("Line2DToCoords", "nrCoords must be >= 2");
        return;
    }
    tab.resize(static_cast<std::size_t>(nrCoords));
    // From (0, 0) to (10, 0) with 5 points the step is 2.5 and x becomes 0, 2.5, 5, 7.5, 10. A
    // count of 1 would make the step divide by zero, hence the test above.
    const LinePoints points(start, end, nrCoords);
    for (int i = 0; i < nrCoords; ++i) tab[static_cast<std::size_t>(i)] = points[i];
}

void BresenhamLine(const XYCoord& a, const XYCoord& b, XYCoordTab& tab) {
    // Tracing always runs toward growing x (from a when both x are equal), so both directions
    // give the same pixels; the table is filled from a's end either way. 64-bit arithmetic: the
    // extents of 32-bit end points do not fit an int.
    const bool fromA = a.x <= b.x;
    const XYCoord& p = fromA ? a : b;
    const XYCoord& q = fromA ? b : a;
    const std::int64_t dx = static_cast<std::int64_t>(q.x) - p.x;
    const std::int64_t dy = std::llabs(static_cast<std::int64_t>(q.y) - p.y);
    const std::int32_t yStep = q.y >= p.y ? 1 : -1;

    const std::int64_t steps = dx > dy ? dx : dy;
    tab.resize(static_cast<std::size_t>(steps + 1));
    // k counts from p; when p is b the index is mirrored, so a still lands in element 0.
    const auto store = [&](std::int64_t k, std::int32_t x, std::int32_t y) {
        tab[static_cast<std::size_t>(fromA ? k : steps - k)] = XYCoord{x, y};
    };

    std::int32_t x = p.x, y = p.y;
    store(0, x, y);
    if (dx > dy) {
        // A positive value means the line has passed the midpoint between two rows, so y moves
        // too; the factor 2 keeps it an integer. From (0, 0) to (5, 2) it starts at -1 and runs 3,
        // -3, 1, -5, giving y = 0, 0, 1, 1, 2, 2.
        std::int64_t decision = 2 * dy - dx;
        for (std::int64_t k = 1; k <= dx; ++k) {
            ++x;
            if (decision > 0) {
                y += yStep;
                decision += 2 * (dy - dx);
            } else {
                decision += 2 * dy;
            }
            store(k, x, y);
        }
    } else {
        // The same with x and y exchanged. An exact diagonal also comes here and moves both
        // coordinates at each step; equal end points skip the loop and leave one pixel.
        std::int64_t decision = 2 * dx - dy;
        for (std::int64_t k = 1; y != q.y; ++k) {
            y += yStep;
            if (decision > 0) {
                ++x;
                decision += 2 * (dx - dy);
            } else {
                decision += 2 * dx;
            }
            store(k, x, y);
        }
    }
}

XYCoordTab BresenhamLine(const XYLine& line) {
    return BresenhamLine(line.start, line.end);
}

XYCoordTab BresenhamLine(const XYCoord& a, const XYCoord& b) {
    XYCoordTab tab;
    BresenhamLine(a, b, tab);
    return tab;
}

Line2D LineairRegression(const Coord2DTab& tab) {
    if (tab.size() < 2) {
        RaiseOrDefer("LineairRegression", "there should 2 or more point in table");
        return Line2D{};
    }
    const double n = static_cast<double>(tab.size());
    double sx = 0.0, sy = 0.0, sxx = 0.0, syy = 0.0, sxy = 0.0;
    for (const Coord2D& c : tab) {
        sx += c.x;
        sy += c.y;
        sxx += c.x * c.x;
        syy += c.y * c.y;
        sxy += c.x * c.y;
    }
    // Sums about the mean: cxy is the cross term, d the x spread minus the y spread. The slope
    // with the least perpendicular distances is s / f. For (0, 0), (1, 1), (2, 2): cxy = 2, d = 0,
    // f = 4 and s = 4, so phi is 45 degrees.
    const double cxy = sxy - sx * sy / n;
    const double d = (sxx - sx * sx / n) - (syy - sy * sy / n);
    const double f = std::sqrt(4.0 * cxy * cxy + d * d) + d;
    const double s = 2.0 * cxy;
    const double h = 2.0 * std::atan(1.0);

    // The angle of the line with the x axis.
    double phi;
    if (s > 1e-8) phi = h - std::atan(f / s);
    else if (s < -1e-8) phi = -(std::atan(f / s) + h);
    else if (f < 1e-8) phi = h;  // vertical
    else phi = 0.0;              // horizontal

    const double mx = sx / n, my = sy / n;
    const Coord2D& first = tab.front();
    const Coord2D& last = tab.back();
    // The exact comparison works because the vertical case assigns h itself. It comes before tan,
    // whose result would be huge here.
    if (phi == h) return Line2D{{mx, first.y}, {mx, last.y}};

    const double t = std::tan(phi);
    const double b = my - mx * t;  // the line y = t x + b
    if (std::fabs(phi) <= 1e-8) return Line2D{{first.x, t * first.x + b}, {last.x, t * last.x + b}};
    if (std::fabs(phi - h) <= 1e-8) return Line2D{{(first.y - b) / t, first.y}, {(last.y - b) / t, last.y}};

    // The foot of the perpendicular from a point onto the line.
    const double u = -1.0 / t;
    const auto project = [&](const Coord2D& p) {
        const double v = p.y - u * p.x;
        const double xp = (v - b) / (t - u);
        return Coord2D{xp, xp * u + v};
    };
    return Line2D{project(first), project(last)};
}

double FitCircle(const Coord2DTab& tab, Coord2D& centre, double& radius) {
    const double n = static_cast<double>(tab.size());
    double sumX = 0.0, sumY = 0.0;
    for (const Coord2D& c : tab) {
        sumX += c.x;
        sumY += c.y;
    }
    const double xm = sumX / n, ym = sumY / n;

    // Measured from the mean, the sums of u and v vanish and two linear equations for the centre
    // remain. For (0, 0), (2, 0), (1, 1) the mean is (1, 1/3), uc = 0 and vc = -1/3, so the centre
    // is (1, 0) and the radius 1.
    double suu = 0.0, svv = 0.0, suv = 0.0, suuu = 0.0, svvv = 0.0, suvv = 0.0, suuv = 0.0;
    for (const Coord2D& c : tab) {
        const double u = c.x - xm, v = c.y - ym;
        suu += u * u;
        svv += v * v;
        suv += u * v;
        suuu += u * u * u;
        svvv += v * v * v;
        suvv += u * v * v;
        suuv += u * u * v;
    }
    suu /= n;
    svv /= n;
    suv /= n;
    const double a = (suuu + suvv) / n;
    const double b = (svvv + suuv) / n;

    const double det = suu * svv - suv * suv;
    const double uc = (a * svv - b * suv) / (2.0 * det);
    const double vc = (b * suu - a * suv) / (2.0 * det);
    centre = Coord2D{xm + uc, ym + vc};
    // As u and v average 0, this is the root of the mean squared distance from the points to the
    // centre.
    radius = std::sqrt(uc * uc + vc * vc + suu + svv);
    return radius;
}

Coord2D PolarIntersection(const PolarCoord& line1, const PolarCoord& line2) {
    constexpr double eps = 1e-6;
    const bool through1 = line1.r < eps, through2 = line2.r < eps;
    // Two lines this close to the origin are taken to meet there, without a test for being
    // parallel.
    if (through1 && through2) return Coord2D{0.0, 0.0};

    if (!through1 && !through2) {
        // The feet of the perpendiculars from the origin.
        const double g = line1.r * std::cos(line1.phi), h = line1.r * std::sin(line1.phi);
        const double l = line2.r * std::cos(line2.phi), m = line2.r * std::sin(line2.phi);
        const double den = m * g - l * h;
        if (std::fabs(den) <= eps) {
            RaiseOrDefer("PolarIntersection", "lines are parallel");
            return Coord2D{0.0, 0.0};
        }
        const double t = (g * g + h * h - l * g - m * h) / den;
        return Coord2D{l + t * m, m - t * l};
    }

    // One line passes through the origin.
    const PolarCoord& origin = through1 ? line1 : line2;
    const PolarCoord& other = through1 ? line2 : line1;
    const double ca = std::cos(origin.phi), sa = std::sin(origin.phi);
    const double g = other.r * std::cos(other.phi), h = other.r * std::sin(other.phi);
    const double den = g * sa - ca * h;
    if (std::fabs(den) <= eps) {
        RaiseOrDefer("PolarIntersection", "lines are parallel");
        return Coord2D{0.0, 0.0};
    }
    // Chosen so that the point on the other line, t steps from its foot, is perpendicular to the
    // origin line's normal (ca, sa).
    const double t = (h * sa + g * ca) / den;
    return Coord2D{g + t * h, h - t * g};
}

}  // namespace QZ_Korvcore_V3
