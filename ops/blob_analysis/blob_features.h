#pragma once
// The blob features: their words, the record of one blob, the table of all blobs, and the one
// conversion table that gives each feature its result type and the function that reads it.
// Some features are stored as the analysis computes them; the others are derived from stored
// fields each time they are read.

#include <array>
#include <cstdint>
#include <iosfwd>
#include <set>
#include <vector>

#include "base/enum_registry.h"
#include "core/coordinates.h"

namespace QZ_Korvcore_V3 {

// The 82 features, in the order of their words; the order is that of every output column.
enum BlobAnalyse : int {
    BA_Area, BA_AreaHoles, BA_AreaHolesRatio, BA_AveragePixel, BA_BendingEnergy, BA_Bottom, BA_BottomLeft,
    BA_BottomMostLeft, BA_BottomMostRight, BA_BottomRight, BA_Breadth, BA_CentreOfGravity, BA_Curvature,
    BA_Eccentricity, BA_EllipsFit, BA_ExCircleCentre, BA_ExCircleC1, BA_ExCircleC2, BA_ExCircleR, BA_FormFactor,
    BA_Height, BA_HeightWidthRatio, BA_Hu1, BA_Hu2, BA_Hu3, BA_Hu4, BA_Hu5, BA_Hu6, BA_Hu7, BA_InCircleCentre,
    BA_InCircleC1, BA_InCircleC2, BA_InCircleR, BA_IsoData, BA_Left, BA_LeftMostBottom, BA_LeftMostTop, BA_Length,
    BA_LengthBreadthRatio, BA_MaxCord, BA_MaxCordC1, BA_MaxCordC2, BA_MaxPixel, BA_MedianPixel, BA_MinCord,
    BA_MinCordC1, BA_MinCordC2, BA_MinPixel, BA_ModalPixel, BA_Moments_xx, BA_Moments_xy, BA_Moments_yy,
    BA_MomentsScale_xx, BA_MomentsScale_xy, BA_MomentsScale_yy, BA_MomentsSR1, BA_MomentsSR2, BA_NrOfHoles,
    BA_Orientation, BA_Perimeter, BA_PerimeterHoles, BA_PolygonVertices, BA_Right, BA_RightMostBottom,
    BA_RightMostTop, BA_StandardDeviation, BA_SumPixels, BA_SumWX, BA_SumWY, BA_SumX, BA_SumXX, BA_SumXY, BA_SumY,
    BA_SumYY, BA_Top, BA_TopLeft, BA_TopMostLeft, BA_TopMostRight, BA_TopRight, BA_WeightedCoG, BA_Width,
    BA_NotUsed
};
inline constexpr int kNrBlobFeatures = 82;
// Output walks the features up to this one; NotUsed never gives a column.
inline constexpr int kLastOutputFeature = BA_Width;

// A chosen set of features, walked in increasing value.
using BlobAnalyseSet = std::set<BlobAnalyse>;

enum BAR_Type : int { BAR_Int, BAR_Double, BAR_XYCoord, BAR_Coord2D };

// The measurements of one blob. Fields the constructor leaves to their pass start at 0.
struct BlobAnalyseResult {
    static constexpr std::int32_t kMaxInt = 2147483647;

    explicit BlobAnalyseResult(std::int32_t lbl = 0) : label(lbl) {}

    std::int32_t label = 0;
    std::int32_t area = 0;
    std::int32_t left = kMaxInt;
    std::int32_t right = 0;
    std::int32_t top = kMaxInt;
    std::int32_t bottom = 0;
    std::int32_t leftMostTop = 0;
    std::int32_t leftMostBottom = 0;
    std::int32_t rightMostTop = 0;
    std::int32_t rightMostBottom = 0;
    std::int32_t topMostLeft = kMaxInt;
    std::int32_t topMostRight = 0;
    std::int32_t bottomMostLeft = kMaxInt;
    std::int32_t bottomMostRight = 0;
    double sumPixels = 0;
    double sumWX = 0;
    double sumWY = 0;
    double sumY = 0;
    double sumYY = 0;
    double sumYYY = 0;
    double sumX = 0;
    double sumXY = 0;
    double sumXYY = 0;
    double sumXYYY = 0;
    double sumXX = 0;
    double sumXXY = 0;
    double sumXXYY = 0;
    double sumXXYYY = 0;
    double sumXXX = 0;
    std::int32_t nrOfHoles = 0;
    std::int32_t areaHoles = 0;
    double perimeterHoles = 0;
    double perimeter = 0;
    double formFactor = 0;
    XYCoord leftPoint;
    XYCoord topPoint;
    XYCoord rightPoint;
    XYCoord bottomPoint;
    std::int32_t isoData = 0;
    std::int32_t minPixel = 0;
    std::int32_t maxPixel = 0;
    double averagePixel = 0;
    double bendingEnergy = 0;
    double curvature = 0;
    double medianPixel = 0;
    double modalPixel = 0;
    double standardDeviation = 0;
    double hu1 = 0, hu2 = 0, hu3 = 0, hu4 = 0, hu5 = 0, hu6 = 0, hu7 = 0;
    double maxCord = 0;
    double minCord = 0;
    XYCoord maxCordC1;
    XYCoord maxCordC2;
    XYCoord minCordC1;
    XYCoord minCordC2;
    XYCoord inCircleCentre;
    XYCoord inCircleC1;
    XYCoord inCircleC2;
    std::int32_t polygonVertices = 0;
};

using BlobAnalyseTab = std::vector<BlobAnalyseResult>;

// The accessors other parts of the library call directly.
double BAR_Orientation(const BlobAnalyseResult& r);
double BAR_Length(const BlobAnalyseResult& r);
double BAR_Breadth(const BlobAnalyseResult& r);
Coord2D BAR_CentreOfGravity(const BlobAnalyseResult& r);

class BAR_Conv {
public:
    using ToIntFn = std::int32_t (*)(const BlobAnalyseResult&);
    using ToDoubleFn = double (*)(const BlobAnalyseResult&);
    using ToXYCoordFn = XYCoord (*)(const BlobAnalyseResult&);
    using ToCoord2DFn = Coord2D (*)(const BlobAnalyseResult&);
    struct Entry {
        BAR_Type type = BAR_Int;
        ToIntFn toInt = nullptr;
        ToDoubleFn toDouble = nullptr;
        ToXYCoordFn toXYCoord = nullptr;
        ToCoord2DFn toCoord2D = nullptr;
    };

    BAR_Conv();

    BAR_Type Type(BlobAnalyse ba) const { return tab_[ba].type; }
    // Each calls the slot of its own kind; a null slot (NotUsed, or a feature of another type)
    // fails with "blob analyse result function not initialised".
    std::int32_t ToInt(const BlobAnalyseResult& r, BlobAnalyse ba) const;
    double ToDouble(const BlobAnalyseResult& r, BlobAnalyse ba) const;
    XYCoord ToXYCoord(const BlobAnalyseResult& r, BlobAnalyse ba) const;
    Coord2D ToCoord2D(const BlobAnalyseResult& r, BlobAnalyse ba) const;
    // The value by the feature's type, with no separator; doubles in the stream's format.
    void ToStream(std::ostream& os, const BlobAnalyseResult& r, BlobAnalyse ba) const;

private:
    std::array<Entry, kNrBlobFeatures> tab_;
};

// The one table, built on first use and never changed.
const BAR_Conv& GetBARConv();

// Any feature as a double; useXOrY 0 takes the x of a coordinate, any other value its y.
double BlobFieldToDouble(const BlobAnalyseResult& r, BlobAnalyse ba, int useXOrY);

}  // namespace QZ_Korvcore_V3

template <>
struct QZ_Util::EnumNames<QZ_Korvcore_V3::BlobAnalyse> {
    static constexpr const char* key = "enum QZ_Korvcore_V3::BlobAnalyse";
    static constexpr const char* list =
        "Area AreaHoles AreaHolesRatio AveragePixel BendingEnergy Bottom BottomLeft BottomMostLeft BottomMostRight "
        "BottomRight Breadth CentreOfGravity Curvature Eccentricity EllipsFit ExCircleCentre ExCircleC1 ExCircleC2 "
        "ExCircleR FormFactor Height HeightWidthRatio Hu1 Hu2 Hu3 Hu4 Hu5 Hu6 Hu7 InCircleCentre InCircleC1 "
        "InCircleC2 InCircleR IsoData Left LeftMostBottom LeftMostTop Length LengthBreadthRatio MaxCord MaxCordC1 "
        "MaxCordC2 MaxPixel MedianPixel MinCord MinCordC1 MinCordC2 MinPixel ModalPixel Moments_xx Moments_xy "
        "Moments_yy MomentsScale_xx MomentsScale_xy MomentsScale_yy MomentsSR1 MomentsSR2 NrOfHoles Orientation "
        "Perimeter PerimeterHoles PolygonVertices Right RightMostBottom RightMostTop StandardDeviation SumPixels "
        "SumWX SumWY SumX SumXX SumXY SumY SumYY Top TopLeft TopMostLeft TopMostRight TopRight WeightedCoG Width "
        "NotUsed";
};
