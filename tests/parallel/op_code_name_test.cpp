/*
 * Checks the operation names and built-in factors over the whole range of codes. Names are taken
 * from code to text and back, first for every code and then against fixed rows that pin the
 * numbering. The last test builds its own array of expected factors from grouped lists and
 * compares it with the default table entry by entry. The tests share no state, so their order does
 * not matter.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <string>

#include "base/error.h"
#include "parallel/mcp_calib.h"
#include "parallel/op_code_name.h"

using namespace QZ_Korvcore_V3;

namespace {

// Returns the message of the error that the name lookup raises, or a fixed text when it raises
// none, so a name wrongly accepted shows up as a plain string mismatch. An exception of another
// type is not caught here and fails the calling test.
std::string ErrorOf(const std::string& name) {
    try {
        OpCodeFromName(name);
    } catch (const QZ_Util::Error& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(OpCodeNames, EveryCodeMapsToItsNameAndBack) {
    // The count is fixed as a number because the loops below run up to NrOfOpCodes itself and
    // would follow a changed list without complaint.
    EXPECT_EQ(OpCode::NrOfOpCodes, 228);
    std::set<std::string> names;
    for (int code = 0; code < OpCode::NrOfOpCodes; ++code) {
        const OpCode op = static_cast<OpCode>(code);
        const std::string name = OpCodeName(op);
        EXPECT_FALSE(name.empty()) << code;
        // Searches the whole name, so a blank or line end at either edge fails as well as one in
        // the middle.
        EXPECT_EQ(name.find_first_of(" \t\r\n"), std::string::npos) << code;
        // The second member of insert's result is false when the set already holds the name, so a
        // clash is reported at the later of the two codes.
        EXPECT_TRUE(names.insert(name).second) << "twice: " << name;
        EXPECT_EQ(OpCodeFromName(name), op) << name;
    }
    EXPECT_EQ(names.size(), 228u);
}

// The first and last rows, one in the middle, and the places where the order is not
// alphabetical: a row out of place would shift every code after it.
TEST(OpCodeNames, RowsOfTheTable) {
    const struct {
        int code;
        const char* name;
    } rows[] = {
        {0, "Abs"},           {1, "AddBorder"},   {58, "EuclideanDistanceT"}, {59, "Erosion"},
        {79, "FindFirstTransitions"},             {84, "HitAndMiss"},         {85, "Gamma"},
        {113, "Mean"},        {143, "OperatorImageNot"},                      {213, "ThresholdSimple"},
        {214, "ThresholdRATS"},                   {227, "ZoomNearest"},
    };
    // Each row is checked in both directions; a round trip alone would still succeed if two names
    // had swapped places.
    for (const auto& row : rows) {
        EXPECT_EQ(OpCodeName(static_cast<OpCode>(row.code)), row.name) << row.code;
        EXPECT_EQ(static_cast<int>(OpCodeFromName(row.name)), row.code) << row.name;
    }
}

TEST(OpCodeNames, TheCountWordEndsTheListButNamesNoCode) {
    // The general enum conversion knows the count word as value 228, while OpCodeFromName must
    // refuse it: a caller using 228 as an index would reach one past the last table entry, 227.
    EXPECT_EQ(QZ_Util::EnumToStr<OpCode>(OpCode::NrOfOpCodes), "NrOfOpCodes");
    EXPECT_EQ(QZ_Util::StrToEnum<OpCode>("NrOfOpCodes"), 228);
    EXPECT_EQ(ErrorOf("NrOfOpCodes"), "[StrToEnum] illegal value for parameter, value = NrOfOpCodes");
    EXPECT_EQ(ErrorOf(""), "[StrToEnum] empty string not allowed as value for parameter");
    // 229 is the first value past the count word, so it has no name at all.
    EXPECT_THROW(QZ_Util::EnumToStr<OpCode>(229), QZ_Util::Error);
}

// The built-in factors, group by group as the table of factors gives them; every code not
// listed has 0.
TEST(OpCodeNames, BuiltInFactorsOfEveryCode) {
    using O = OpCode;
    // The arrays behind the initializer lists live as long as groups does, so the loops below may
    // read them.
    const struct {
        double factor;
        std::initializer_list<OpCode> ops;
    } groups[] = {
        {1e-9, {O::OperatorImageAndIsImage, O::OperatorImageExOrIsImage, O::OperatorImageMinIsImage,
                O::OperatorImageMultiplyIsImage, O::OperatorImageNot, O::OperatorImageOrIsImage,
                O::OperatorImagePlusIsImage, O::SetAllPixels}},
        {0.1, {O::OperatorImageAndIsPixel, O::OperatorImageExOrIsPixel, O::OperatorImageMinIsPixel,
               O::OperatorImageMultiplyIsPixel, O::OperatorImageOrIsPixel, O::OperatorImagePlusIsPixel, O::SumRows}},
        {0.15, {O::Mean}},
        {0.2, {O::MaxPixel, O::MinPixel, O::Not, O::OrdImageConversion, O::ROI, O::SumColumns}},
        {0.25, {O::LabelBlobs}},
        {0.3, {O::Abs, O::LUT, O::MinMaxLabel, O::MinMaxPixel, O::SumFloatPixels, O::SumIntPixels, O::ThresholdSimple}},
        {0.4, {O::ClipPixelValue, O::LowestButZeroPixel, O::MinLabel}},
        {0.5, {O::FastRGBToHSV, O::FastYUVToHSV, O::Invert}},
        {0.6, {O::Binning, O::StandardDeviation}},
        {0.7, {O::Max, O::Min}},
        {0.8, {O::CountPixels, O::Difference}},
        {1.0, {O::AveragePixel, O::BACalcBasic, O::BACalcBasicExtremes, O::BAWeightedCoG, O::CalcHistogram,
               O::CalcHistogram0, O::CalcHistogramROI, O::ConvertRGB161616ToOrdImage, O::ConvertRGB888ToOrdImage,
               O::ConvertYUV161616ToRGB161616Image, O::ConvertYUV888To161616Image, O::Dilation, O::Erosion,
               O::LUTVector, O::OperatorImageDivideIsImage, O::OperatorImageDivideIsPixel, O::OperatorImageModIsImage,
               O::OperatorImageModIsPixel, O::Remainder, O::SetMultiToValue, O::SetSelectedToValue, O::Threshold}},
        {1.5, {O::ContrastStretch}},
        {2.0, {O::ConvertHSV161616To888Image, O::ConvertHSV888To161616Image, O::ConvertOrdToRGB161616Image,
               O::ConvertOrdToRGB888Image, O::ConvertRGB161616To888Image, O::ConvertRGB161616ToYUV161616Image,
               O::ConvertRGB888To161616Image, O::ConvertYUV161616To888Image, O::ConvertYUV888ToRGB888Image}},
        {3.0, {O::DGEdgeMagnitude, O::ThresholdLocal}},
        {4.0, {O::ConvertRGB888ToYUV888Image, O::Convolution}},
        {5.0, {O::OpticalCorrectionNearest, O::RotateNearest, O::ZoomNearest}},
        {7.0, {O::RampPattern, O::RotateFullNearest}},
        {10.0, {O::ConvertRGB161616ToHSV161616Image, O::MaximumFilter, O::MinimumFilter}},
        {13.0, {O::Noise, O::WarpNearest}},
        {15.0, {O::ConvertRGB888ToHSV888Image}},
        {16.0, {O::CosineWindow}},
        {25.0, {O::DGEdgeDirection, O::DGEdgeMagAndDir, O::OpticalCorrectionBilinear}},
        {30.0, {O::Gamma, O::PolarStretch, O::Pow, O::PowPixel, O::RotateBilinear, O::SinusPattern, O::ZoomBilinear}},
        {60.0, {O::ConvertHSV161616ToRGB161616Image, O::ConvertHSV888ToRGB888Image}},
        {120.0, {O::FishEye, O::RotateFullBilinear, O::WarpBilinear}},
    };
    // The empty braces set every entry to 0, which serves both as the expected factor of an
    // unlisted code and as the mark for one not yet listed.
    double expected[OpCode::NrOfOpCodes] = {};
    int listed = 0;
    for (const auto& group : groups)
        for (OpCode op : group.ops) {
            // Works because no group has the factor 0. Without this check a code in two groups
            // would silently keep the later factor.
            EXPECT_EQ(expected[op], 0.0) << "listed twice: " << OpCodeName(op);
            expected[op] = group.factor;
            ++listed;
        }
    // Guards the lists above, not the table: with 105 codes listed, the other 123 of the 228 are
    // expected to be 0.
    EXPECT_EQ(listed, 105);
    const MCPCalibTab& tab = DefaultCalibTab();
    for (int code = 0; code < OpCode::NrOfOpCodes; ++code)
        EXPECT_EQ(tab[code].defaultVal, expected[code]) << OpCodeName(static_cast<OpCode>(code));
}

}  // namespace
