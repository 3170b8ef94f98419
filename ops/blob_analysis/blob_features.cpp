/*
 * Gives the blob features one way to be read from a record, whether they are stored or worked out
 * on the spot. The constructor of BAR_Conv ties each feature to a result type and one function;
 * the typed readers, ToStream and BlobFieldToDouble all look it up in that single table. Derived
 * features are computed anew on each read, so they mean something only once the fields they use
 * have been filled. A read with the wrong type finds a null slot and is reported through
 * RaiseOrDefer.
 */
#include "ops/blob_analysis/blob_features.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "base/error.h"

namespace QZ_Korvcore_V3 {

namespace {

using R = BlobAnalyseResult;

double AreaOf(const R& r) { return static_cast<double>(r.area); }

// The central second moments; 0 for an empty record.
double Mxx(const R& r) { return r.area <= 0 ? 0.0 : r.sumXX - r.sumX * r.sumX / AreaOf(r); }
double Mxy(const R& r) { return r.area <= 0 ? 0.0 : r.sumXY - r.sumX * r.sumY / AreaOf(r); }
double Myy(const R& r) { return r.area <= 0 ? 0.0 : r.sumYY - r.sumY * r.sumY / AreaOf(r); }
double Scaled(const R& r, double m) { return r.area <= 0 ? 0.0 : m / (AreaOf(r) * AreaOf(r)); }

double PointDistance(const XYCoord& a, const XYCoord& b) {
    const double dx = static_cast<double>(a.x) - b.x;
    const double dy = static_cast<double>(a.y) - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Sides of the oriented box: from the top corner to the right and to the left corner.
double SideA(const R& r) { return PointDistance(r.topPoint, r.rightPoint); }
double SideB(const R& r) { return PointDistance(r.topPoint, r.leftPoint); }

// Both edges belong to the blob, hence the 1: top 3 and bottom 7 make 5 rows. A record no pixel
// has touched gives a negative number, as top starts at kMaxInt.
std::int32_t Height(const R& r) { return r.bottom - r.top + 1; }
std::int32_t Width(const R& r) { return r.right - r.left + 1; }

}  // namespace

// The angle of the main axis in radians, from -pi/2 to pi/2, found from the central second
// moments. With n = d + sqrt(d*d + t*t) the tangent of the angle is t / n; the code takes atan(n /
// t) and turns it by a quarter circle. Mxx = Myy = 1 with Mxy = 1 gives t = 2, n = 2 and the angle
// pi/4; Mxy = -1 gives -pi/4.
double BAR_Orientation(const R& r) {
    if (r.area <= 0) return 0.0;
    const double halfPi = 2.0 * std::atan(1.0);
    const double mxy = Mxy(r);
    const double d = Mxx(r) - Myy(r);
    const double t = 2.0 * mxy;
    const double n = d + std::sqrt(d * d + 4.0 * mxy * mxy);
    if (t > 1e-8) return halfPi - std::atan(n / t);
    if (t < -1e-8) return -(halfPi + std::atan(n / t));
    // With almost no mixed moment the axis lies along x or y: a larger spread in x gives n = 2d
    // and angle 0; otherwise n is about 0 and the angle is pi/2, which a single pixel gets too.
    return n < 1e-8 ? halfPi : 0.0;
}
// The distance runs between pixel centres, so 1 is added to count both end pixels: corners at x =
// 0 and x = 9 of one row make a side of 10.
double BAR_Length(const R& r) { return std::max(SideA(r), SideB(r)) + 1.0; }
// Never below 1, so the ratios that divide by it need no check for zero.
double BAR_Breadth(const R& r) { return std::min(SideA(r), SideB(r)) + 1.0; }
Coord2D BAR_CentreOfGravity(const R& r) {
    if (r.area <= 0) return {};
    return {r.sumX / AreaOf(r), r.sumY / AreaOf(r)};
}

namespace {

// 0 when the spread is the same in all directions, 1 when the pixels lie on one line. Two side by
// side have xx = 0.5 and xy = yy = 0, so the result is 0.25 / 0.25 = 1. Fewer than 2 pixels have
// no spread, and the denominator would be 0.
double Eccentricity(const R& r) {
    if (r.area < 2) return 0.0;
    const double xx = Mxx(r), xy = Mxy(r), yy = Myy(r);
    return ((xx - yy) * (xx - yy) + 4.0 * xy * xy) / ((xx + yy) * (xx + yy));
}
// This sum and MomentsSR2 are the values whose logarithms CalcHuMoments stores as hu1 and hu2;
// here they stay on their plain scale.
double MomentsSR1(const R& r) { return Scaled(r, Mxx(r)) + Scaled(r, Myy(r)); }
double MomentsSR2(const R& r) {
    const double xx = Scaled(r, Mxx(r)), xy = Scaled(r, Mxy(r)), yy = Scaled(r, Myy(r));
    return (xx - yy) * (xx - yy) + 4.0 * xy * xy;
}
Coord2D WeightedCoGFeature(const R& r) {
    if (r.area <= 0) return {};
    return {r.sumWX / r.sumPixels, r.sumWY / r.sumPixels};
}
// The area against that of the ellipse with Length and Breadth as its axes: an area of 100 with
// both axes 10 gives 100 / 78.54, about 1.27.
double EllipsFit(const R& r) { return AreaOf(r) / (BAR_Length(r) * 0.7853981633974483 * BAR_Breadth(r)); }
// The circle has the longest chord as its diameter, so its centre is the midpoint; ends at x = 3
// and x = 6 give 4.5, which needs the fractions of a Coord2D.
Coord2D ExCircleCentre(const R& r) {
    return {(r.maxCordC1.x + r.maxCordC2.x) * 0.5, (r.maxCordC1.y + r.maxCordC2.y) * 0.5};
}

}  // namespace

// Each helper sets one function slot and leaves the other three null, which is what lets a read of
// the wrong type be detected. The lambdas handed to the helpers capture nothing, as only such
// lambdas convert to the plain function pointers of Entry.
BAR_Conv::BAR_Conv() {
    auto asInt = [this](BlobAnalyse ba, ToIntFn f) { tab_[ba] = Entry{BAR_Int, f, nullptr, nullptr, nullptr}; };
    auto asDouble = [this](BlobAnalyse ba, ToDoubleFn f) { tab_[ba] = Entry{BAR_Double, nullptr, f, nullptr, nullptr}; };
    auto asXY = [this](BlobAnalyse ba, ToXYCoordFn f) { tab_[ba] = Entry{BAR_XYCoord, nullptr, nullptr, f, nullptr}; };
    auto as2D = [this](BlobAnalyse ba, ToCoord2DFn f) { tab_[ba] = Entry{BAR_Coord2D, nullptr, nullptr, nullptr, f}; };

    asInt(BA_Area, [](const R& r) { return r.area; });
    asInt(BA_AreaHoles, [](const R& r) { return r.areaHoles; });
    asDouble(BA_AreaHolesRatio, [](const R& r) { return static_cast<double>(r.areaHoles) / r.area; });
    asDouble(BA_AveragePixel, [](const R& r) { return r.averagePixel; });
    asDouble(BA_BendingEnergy, [](const R& r) { return r.bendingEnergy; });
    asXY(BA_Bottom, [](const R& r) { return r.bottomPoint; });
    // A corner such as BottomLeft joins two edges of the bounding box and need not be a blob
    // pixel; BottomMostLeft joins the bottom row with a column stored for it.
    asXY(BA_BottomLeft, [](const R& r) { return XYCoord{r.left, r.bottom}; });
    asXY(BA_BottomMostLeft, [](const R& r) { return XYCoord{r.bottomMostLeft, r.bottom}; });
    asXY(BA_BottomMostRight, [](const R& r) { return XYCoord{r.bottomMostRight, r.bottom}; });
    asXY(BA_BottomRight, [](const R& r) { return XYCoord{r.right, r.bottom}; });
    asDouble(BA_Breadth, BAR_Breadth);
    as2D(BA_CentreOfGravity, BAR_CentreOfGravity);
    asDouble(BA_Curvature, [](const R& r) { return r.curvature; });
    asDouble(BA_Eccentricity, Eccentricity);
    asDouble(BA_EllipsFit, EllipsFit);
    as2D(BA_ExCircleCentre, ExCircleCentre);
    // The ends of the longest chord serve both feature pairs through one accessor each.
    const ToXYCoordFn chordEnd1 = [](const R& r) { return r.maxCordC1; };
    const ToXYCoordFn chordEnd2 = [](const R& r) { return r.maxCordC2; };
    asXY(BA_ExCircleC1, chordEnd1);
    asXY(BA_ExCircleC2, chordEnd2);
    asDouble(BA_ExCircleR, [](const R& r) { return 0.5 * PointDistance(r.maxCordC1, r.maxCordC2); });
    asDouble(BA_FormFactor, [](const R& r) { return r.formFactor; });
    asInt(BA_Height, Height);
    asDouble(BA_HeightWidthRatio, [](const R& r) { return static_cast<double>(Height(r)) / Width(r); });
    asDouble(BA_Hu1, [](const R& r) { return r.hu1; });
    asDouble(BA_Hu2, [](const R& r) { return r.hu2; });
    asDouble(BA_Hu3, [](const R& r) { return r.hu3; });
    asDouble(BA_Hu4, [](const R& r) { return r.hu4; });
    asDouble(BA_Hu5, [](const R& r) { return r.hu5; });
    asDouble(BA_Hu6, [](const R& r) { return r.hu6; });
    asDouble(BA_Hu7, [](const R& r) { return r.hu7; });
    asXY(BA_InCircleCentre, [](const R& r) { return r.inCircleCentre; });
    asXY(BA_InCircleC1, [](const R& r) { return r.inCircleC1; });
    asXY(BA_InCircleC2, [](const R& r) { return r.inCircleC2; });
    asDouble(BA_InCircleR, [](const R& r) { return 0.5 * PointDistance(r.inCircleC1, r.inCircleC2); });
    asInt(BA_IsoData, [](const R& r) { return r.isoData; });
    asXY(BA_Left, [](const R& r) { return r.leftPoint; });
    asXY(BA_LeftMostBottom, [](const R& r) { return XYCoord{r.left, r.leftMostBottom}; });
    asXY(BA_LeftMostTop, [](const R& r) { return XYCoord{r.left, r.leftMostTop}; });
    asDouble(BA_Length, BAR_Length);
    asDouble(BA_LengthBreadthRatio, [](const R& r) { return BAR_Length(r) / BAR_Breadth(r); });
    asDouble(BA_MaxCord, [](const R& r) { return r.maxCord; });
    asXY(BA_MaxCordC1, chordEnd1);
    asXY(BA_MaxCordC2, chordEnd2);
    asDouble(BA_MaxPixel, [](const R& r) { return static_cast<double>(r.maxPixel); });
    asDouble(BA_MedianPixel, [](const R& r) { return r.medianPixel; });
    asDouble(BA_MinCord, [](const R& r) { return r.minCord; });
    asXY(BA_MinCordC1, [](const R& r) { return r.minCordC1; });
    asXY(BA_MinCordC2, [](const R& r) { return r.minCordC2; });
    asDouble(BA_MinPixel, [](const R& r) { return static_cast<double>(r.minPixel); });
    asDouble(BA_ModalPixel, [](const R& r) { return r.modalPixel; });
    asDouble(BA_Moments_xx, Mxx);
    asDouble(BA_Moments_xy, Mxy);
    asDouble(BA_Moments_yy, Myy);
    asDouble(BA_MomentsScale_xx, [](const R& r) { return Scaled(r, Mxx(r)); });
    asDouble(BA_MomentsScale_xy, [](const R& r) { return Scaled(r, Mxy(r)); });
    asDouble(BA_MomentsScale_yy, [](const R& r) { return Scaled(r, Myy(r)); });
    asDouble(BA_MomentsSR1, MomentsSR1);
    asDouble(BA_MomentsSR2, MomentsSR2);
    asInt(BA_NrOfHoles, [](const R& r) { return r.nrOfHoles; });
    asDouble(BA_Orientation, BAR_Orientation);
    asDouble(BA_Perimeter, [](const R& r) { return r.perimeter; });
    asDouble(BA_PerimeterHoles, [](const R& r) { return r.perimeterHoles; });
    asInt(BA_PolygonVertices, [](const R& r) { return r.polygonVertices; });
    asXY(BA_Right, [](const R& r) { return r.rightPoint; });
    asXY(BA_RightMostBottom, [](const R& r) { return XYCoord{r.right, r.rightMostBottom}; });
    asXY(BA_RightMostTop, [](const R& r) { return XYCoord{r.right, r.rightMostTop}; });
    asDouble(BA_StandardDeviation, [](const R& r) { return r.standardDeviation; });
    asDouble(BA_SumPixels, [](const R& r) { return r.sumPixels; });
    asDouble(BA_SumWX, [](const R& r) { return r.sumWX; });
    asDouble(BA_SumWY, [](const R& r) { return r.sumWY; });
    asDouble(BA_SumX, [](const R& r) { return r.sumX; });
    asDouble(BA_SumXX, [](const R& r) { return r.sumXX; });
    asDouble(BA_SumXY, [](const R& r) { return r.sumXY; });
    asDouble(BA_SumY, [](const R& r) { return r.sumY; });
    asDouble(BA_SumYY, [](const R& r) { return r.sumYY; });
    asXY(BA_Top, [](const R& r) { return r.topPoint; });
    asXY(BA_TopLeft, [](const R& r) { return XYCoord{r.left, r.top}; });
    asXY(BA_TopMostLeft, [](const R& r) { return XYCoord{r.topMostLeft, r.top}; });
    asXY(BA_TopMostRight, [](const R& r) { return XYCoord{r.topMostRight, r.top}; });
    asXY(BA_TopRight, [](const R& r) { return XYCoord{r.right, r.top}; });
    as2D(BA_WeightedCoG, WeightedCoGFeature);
    asInt(BA_Width, Width);
    // The last of the 82 slots. With type BAR_Int and null functions, reading it through
    // BlobFieldToDouble ends in the error of ToInt.
    tab_[BA_NotUsed] = Entry{};
}

namespace {
constexpr const char* kNotInitialised = "blob analyse result function not initialised";
}  // namespace

// ba is used as an index without a check, so it must be a value of BlobAnalyse. The return of 0
// after the error matters in a parallel region, where RaiseOrDefer comes back.
std::int32_t BAR_Conv::ToInt(const R& r, BlobAnalyse ba) const {
    if (const auto f = tab_[ba].toInt) return f(r);
    RaiseOrDefer("BAR_Conv::ToInt", kNotInitialised);
    return 0;
}
double BAR_Conv::ToDouble(const R& r, BlobAnalyse ba) const {
    if (const auto f = tab_[ba].toDouble) return f(r);
    RaiseOrDefer("BAR_Conv::ToDouble", kNotInitialised);
    return 0.0;
}
XYCoord BAR_Conv::ToXYCoord(const R& r, BlobAnalyse ba) const {
    if (const auto f = tab_[ba].toXYCoord) return f(r);
    RaiseOrDefer("BAR_Conv::ToXYCoord", kNotInitialised);
    return {};
}
Coord2D BAR_Conv::ToCoord2D(const R& r, BlobAnalyse ba) const {
    if (const auto f = tab_[ba].toCoord2D) return f(r);
    RaiseOrDefer("BAR_Conv::ToCoord2D", kNotInitialised);
    return {};
}

void BAR_Conv::ToStream(std::ostream& os, const R& r, BlobAnalyse ba) const {
    static constexpr const char* kName = "BAR_Conv::ToStream";
    const Entry& e = tab_[ba];
    switch (e.type) {
        case BAR_Int:
            if (e.toInt) os << e.toInt(r);
            else RaiseOrDefer(kName, kNotInitialised);
            return;
        case BAR_Double:
            if (e.toDouble) os << e.toDouble(r);
            else RaiseOrDefer(kName, kNotInitialised);
            return;
        case BAR_XYCoord:
            if (e.toXYCoord) os << e.toXYCoord(r);
            else RaiseOrDefer(kName, kNotInitialised);
            return;
        case BAR_Coord2D:
            if (e.toCoord2D) os << e.toCoord2D(r);
            else RaiseOrDefer(kName, kNotInitialised);
            return;
    }
    RaiseOrDefer(kName, "unknown blob analyse result code");
}

// The static is initialised once even if several threads arrive together, and reading the finished
// table needs no lock.
const BAR_Conv& GetBARConv() {
    static const BAR_Conv conv;
    return conv;
}

double BlobFieldToDouble(const R& r, BlobAnalyse ba, int useXOrY) {
    const BAR_Conv& conv = GetBARConv();
    switch (conv.Type(ba)) {
        // An int32 fits a double exactly, so counts and pixel positions lose nothing here.
        case BAR_Int: return static_cast<double>(conv.ToInt(r, ba));
        case BAR_Double: return conv.ToDouble(r, ba);
        case BAR_XYCoord: {
            const XYCoord c = conv.ToXYCoord(r, ba);
            return static_cast<double>(useXOrY == 0 ? c.x : c.y);
        }
        case BAR_Coord2D: {
            const Coord2D c = conv.ToCoord2D(r, ba);
            return useXOrY == 0 ? c.x : c.y;
        }
    }
    RaiseOrDefer(Error("[BlobFieldToDouble] unknown blob analyse result code"));
    return 0.0;
}

}  // namespace QZ_Korvcore_V3
