/*
 * Checks the words of the blob features and the conversions that turn a BlobAnalyseResult into
 * numbers, coordinates or text. Records are filled by hand or from a few pixels, so each expected
 * value can be worked out on paper. Reads go through the converter returned by GetBARConv(),
 * directly or by way of BlobFieldToDouble, and a feature has to be read with the conversion of its
 * own type. Failures are compared as whole message texts, so rewording an error breaks these
 * tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "base/enum_registry.h"
#include "ops/blob_analysis/blob_features.h"
#include "tests/ops/blob_analysis/blob_test_support.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;

namespace {
// Pi / 2, since atan(1) is pi / 4; the orientation cases are given as fractions of it.
const double kHalfPi = 2.0 * std::atan(1.0);
// Common tail of the messages; each check puts the name of the failing conversion in front.
const std::string kNotInit = "blob analyse result function not initialised";
}  // namespace

TEST(BlobFeatureWords, RegisteredInTableOrder) {
    EXPECT_EQ(QZ_Util::StrToEnum<BlobAnalyse>("Area"), BA_Area);
    EXPECT_EQ(QZ_Util::StrToEnum<BlobAnalyse>("Hu1"), BA_Hu1);
    EXPECT_EQ(QZ_Util::StrToEnum<BlobAnalyse>("Width"), BA_Width);
    // A literal number pins the enum itself: the round trip below would still pass if words and
    // values shifted together.
    EXPECT_EQ(QZ_Util::StrToEnum<BlobAnalyse>("NotUsed"), 81);
    // Each value from 0 to kNrBlobFeatures - 1 needs a word that reads back to the same value, so
    // gaps and duplicate words both fail.
    for (int v = 0; v < kNrBlobFeatures; ++v)
        EXPECT_EQ(QZ_Util::StrToEnum<BlobAnalyse>(QZ_Util::EnumToStr<BlobAnalyse>(v)), v);
    // Lookup is case-sensitive, and its failure is a QZ_Util::Error, hence the explicit template
    // argument.
    EXPECT_EQ(ErrorOf<QZ_Util::Error>([] { QZ_Util::StrToEnum<BlobAnalyse>("area"); }),
              "[StrToEnum] illegal value for parameter, value = area");
}

TEST(BlobFeatureConversions, NullSlotsFailUnderTheirOwnNames) {
    const BlobAnalyseResult r(1);
    const BAR_Conv& conv = GetBARConv();
    EXPECT_EQ(ErrorOf([&] { conv.ToInt(r, BA_NotUsed); }), "[BAR_Conv::ToInt] " + kNotInit);
    EXPECT_EQ(ErrorOf([&] { conv.ToDouble(r, BA_NotUsed); }), "[BAR_Conv::ToDouble] " + kNotInit);
    EXPECT_EQ(ErrorOf([&] { conv.ToXYCoord(r, BA_NotUsed); }), "[BAR_Conv::ToXYCoord] " + kNotInit);
    EXPECT_EQ(ErrorOf([&] { conv.ToCoord2D(r, BA_NotUsed); }), "[BAR_Conv::ToCoord2D] " + kNotInit);
    std::ostringstream os;
    EXPECT_EQ(ErrorOf([&] { conv.ToStream(os, r, BA_NotUsed); }), "[BAR_Conv::ToStream] " + kNotInit);
    // No conversion between types: Area has no double slot.
    EXPECT_EQ(ErrorOf([&] { conv.ToDouble(r, BA_Area); }), "[BAR_Conv::ToDouble] " + kNotInit);
    // The message names ToInt because NotUsed has type BAR_Int and the conversion is picked by the
    // feature's type.
    EXPECT_EQ(ErrorOf([&] { BlobFieldToDouble(r, BA_NotUsed, 0); }), "[BAR_Conv::ToInt] " + kNotInit);
}

TEST(BlobFeatureConversions, FieldToDoublePicksTheCoordinatePart) {
    BlobAnalyseResult r(1);
    r.area = 7;
    r.left = 3;
    r.top = 9;
    EXPECT_EQ(BlobFieldToDouble(r, BA_Area, 1), 7.0);
    EXPECT_EQ(BlobFieldToDouble(r, BA_TopLeft, 0), 3.0);
    EXPECT_EQ(BlobFieldToDouble(r, BA_TopLeft, 1), 9.0);
    // Index 0 selects x and a non-zero index selects y, so 5 gives top = 9 just as 1 does.
    EXPECT_EQ(BlobFieldToDouble(r, BA_TopLeft, 5), 9.0);
}

TEST(BlobFeatureConversions, TypesOfTheTable) {
    const BAR_Conv& conv = GetBARConv();
    struct Case { BlobAnalyse ba; BAR_Type type; };
    for (const Case c : {Case{BA_Area, BAR_Int}, {BA_AreaHolesRatio, BAR_Double}, {BA_Bottom, BAR_XYCoord},
                         {BA_CentreOfGravity, BAR_Coord2D}, {BA_ExCircleCentre, BAR_Coord2D},
                         {BA_InCircleCentre, BAR_XYCoord}, {BA_MaxPixel, BAR_Double}, {BA_WeightedCoG, BAR_Coord2D},
                         {BA_Width, BAR_Int}, {BA_NotUsed, BAR_Int}})
        EXPECT_EQ(conv.Type(c.ba), c.type) << QZ_Util::EnumToStr<BlobAnalyse>(c.ba);
}

// A single pixel has no spread in either direction and gives the same pi / 2 as a vertical run,
// while a record without pixels gives 0, as EmptyRecordGivesZeros checks.
TEST(BlobFeatureDerived, OrientationOfLines) {
    const BAR_Conv& conv = GetBARConv();
    struct Case { const char* what; std::vector<XYCoord> pixels; double orientation; };
    const Case cases[] = {
        {"horizontal run", {{0, 0}, {1, 0}, {2, 0}}, 0.0},
        {"vertical run", {{4, 1}, {4, 2}, {4, 3}}, kHalfPi},
        {"x = y", {{0, 0}, {1, 1}, {2, 2}}, kHalfPi / 2},
        {"x = -y", {{2, 0}, {1, 1}, {0, 2}}, -kHalfPi / 2},
        {"one pixel", {{5, 6}}, kHalfPi},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(conv.ToDouble(korv_test::RecordOfPixels(c.pixels), BA_Orientation), c.orientation, 1e-12) << c.what;
}

TEST(BlobFeatureDerived, OnePixelBlob) {
    const BAR_Conv& conv = GetBARConv();
    BlobAnalyseResult r = korv_test::RecordOfPixels({{5, 6}});
    r.left = r.right = 5;
    r.top = r.bottom = 6;
    r.topPoint = r.leftPoint = r.rightPoint = r.bottomPoint = {5, 6};
    EXPECT_EQ(conv.ToInt(r, BA_Height), 1);
    EXPECT_EQ(conv.ToInt(r, BA_Width), 1);
    // Length and breadth are corner distances plus one, so coinciding corners give 1, not 0.
    EXPECT_EQ(conv.ToDouble(r, BA_Length), 1.0);
    EXPECT_EQ(conv.ToDouble(r, BA_Breadth), 1.0);
    EXPECT_EQ(conv.ToDouble(r, BA_Eccentricity), 0.0);
    EXPECT_EQ(conv.ToCoord2D(r, BA_CentreOfGravity), (Coord2D{5, 6}));
}

TEST(BlobFeatureDerived, EmptyRecordGivesZeros) {
    const BAR_Conv& conv = GetBARConv();
    // No pixels means area 0. Centres and scaled moments must still come out as 0, since a NaN
    // from 0 / 0 would fail every equality below.
    const BlobAnalyseResult r(3);
    EXPECT_EQ(conv.ToCoord2D(r, BA_CentreOfGravity), (Coord2D{0, 0}));
    EXPECT_EQ(conv.ToCoord2D(r, BA_WeightedCoG), (Coord2D{0, 0}));
    for (const BlobAnalyse ba : {BA_Moments_xx, BA_Moments_xy, BA_Moments_yy, BA_MomentsScale_xx, BA_MomentsScale_xy,
                                 BA_MomentsScale_yy, BA_MomentsSR1, BA_MomentsSR2, BA_Eccentricity, BA_Orientation})
        EXPECT_EQ(conv.ToDouble(r, ba), 0.0) << QZ_Util::EnumToStr<BlobAnalyse>(ba);
}

TEST(BlobFeatureDerived, ChordAndBoxFeatures) {
    const BAR_Conv& conv = GetBARConv();
    BlobAnalyseResult r(1);
    r.area = 12;
    // The chord ends differ by (3, 4), so the chord is 5 long: radius 2.5, centre halfway at (2.5,
    // 4). The inner circle's ends are 3 apart, giving radius 1.5.
    r.maxCordC1 = {1, 2};
    r.maxCordC2 = {4, 6};
    r.inCircleC1 = {0, 0};
    r.inCircleC2 = {0, 3};
    r.topPoint = {2, 0};
    r.rightPoint = {5, 4};   // 5 from the top corner
    r.leftPoint = {0, 0};    // 2 from the top corner
    EXPECT_EQ(conv.ToXYCoord(r, BA_ExCircleC1), conv.ToXYCoord(r, BA_MaxCordC1));
    EXPECT_EQ(conv.ToXYCoord(r, BA_ExCircleC2), (XYCoord{4, 6}));
    EXPECT_EQ(conv.ToCoord2D(r, BA_ExCircleCentre), (Coord2D{2.5, 4}));
    EXPECT_EQ(conv.ToDouble(r, BA_ExCircleR), 2.5);
    EXPECT_EQ(conv.ToDouble(r, BA_InCircleR), 1.5);
    EXPECT_EQ(conv.ToDouble(r, BA_Length), 6.0);
    EXPECT_EQ(conv.ToDouble(r, BA_Breadth), 3.0);
    EXPECT_EQ(conv.ToDouble(r, BA_LengthBreadthRatio), 2.0);
    // Area over that of an ellipse with axes 6 and 3: 12 / (pi / 4 * 18), about 0.849. The factors
    // may be multiplied in another order, so the last few bits are left open.
    EXPECT_DOUBLE_EQ(conv.ToDouble(r, BA_EllipsFit), 12.0 / (6.0 * 0.7853981633974483 * 3.0));
}

TEST(BlobFeatureText, ToStreamWritesByType) {
    const BAR_Conv& conv = GetBARConv();
    BlobAnalyseResult r = korv_test::RecordOfPixels({{0, 0}, {1, 0}, {1, 1}});
    r.maxPixel = 7;
    // These box values do not match the three pixels, which shows that the corner text is taken
    // from left and bottom.
    r.left = 2;
    r.bottom = 8;
    auto text = [&](BlobAnalyse ba) {
        std::ostringstream os;
        // The caller's stream settings apply: with four digits the centre (2/3, 1/3) is written as
        // (0.6667,0.3333).
        os.precision(4);
        conv.ToStream(os, r, ba);
        return os.str();
    };
    EXPECT_EQ(text(BA_Area), "3");
    EXPECT_EQ(text(BA_MaxPixel), "7");
    EXPECT_EQ(text(BA_BottomLeft), "(2,8)");
    EXPECT_EQ(text(BA_CentreOfGravity), "(0.6667,0.3333)");
}
