/*
 * Checks the built-in calibration table, how it is loaded into a calibration object, and the
 * lookup from name to operation code. The first test walks the whole table and samples single
 * factors. The second overwrites entries, loads the built-in table and looks at what survived.
 */
#include <gtest/gtest.h>

#include "parallel/mcp_calib.h"
#include "parallel/op_code_name.h"

using namespace QZ_Korvcore_V3;

TEST(DefaultCalibTab, HundredAndFiveOperationsWithTheirFactors) {
    const MCPCalibTab& tab = DefaultCalibTab();
    int nonZero = 0;
    for (const MCPOpVals& e : tab) {
        EXPECT_TRUE(e.best == e.defaultVal && e.last == e.defaultVal);
        if (e.defaultVal != 0.0) ++nonZero;
    }
    // Catches a factor added or lost at a code that the samples below leave out.
    EXPECT_EQ(nonZero, 105);
    const struct { OpCode op; double value; } samples[] = {
        {OpCode::Abs, 0.3}, {OpCode::OperatorImageNot, 1e-9}, {OpCode::SetAllPixels, 1e-9},
        {OpCode::SumRows, 0.1}, {OpCode::Mean, 0.15}, {OpCode::LabelBlobs, 0.25}, {OpCode::Threshold, 1.0},
        {OpCode::ContrastStretch, 1.5}, {OpCode::ConvertRGB888ToHSV888Image, 15.0},
        {OpCode::CosineWindow, 16.0}, {OpCode::ConvertHSV888ToRGB888Image, 60.0}, {OpCode::WarpBilinear, 120.0},
        {OpCode::Canny, 0.0}, {OpCode::AddBorder, 0.0}, {OpCode::ZoomNearest, 5.0},
    };
    for (const auto& s : samples) EXPECT_EQ(tab[s.op].defaultVal, s.value) << OpCodeName(s.op);
}

TEST(DefaultCalibTab, SetDefaultCalibTabChangesOnlyTheTable) {
    MCPCalib calib;
    calib.threshold = 1234;
    // Canny's built-in factor is 0, so this 1 shows that loading also clears entries and does not
    // merely fill in the nonzero ones.
    calib.SetOpVals(OpCode::Canny, 1, 1, 1);
    calib.SetOpVals(OpCode::Abs, 5, 5, 5);
    calib.SetDefaultCalibTab();
    EXPECT_EQ(calib.threshold, 1234);
    EXPECT_EQ(calib.calibTab[OpCode::Canny].defaultVal, 0.0);
    EXPECT_EQ(calib.calibTab[OpCode::Abs].best, 0.3);
}

TEST(OpCodeName, NamesAndTheCountWord) {
    EXPECT_EQ(OpCodeFromName("ZoomNearest"), OpCode::ZoomNearest);
    EXPECT_EQ(OpCodeFromName("Abs"), OpCode::Abs);
    EXPECT_EQ(OpCodeName(OpCode::Erosion), "Erosion");
    // The count word, a name in the wrong case and a mere prefix: matching is exact.
    for (const char* bad : {"NrOfOpCodes", "zoomnearest", "Zoom"}) {
        try {
            OpCodeFromName(bad);
            ADD_FAILURE() << bad;
        } catch (const QZ_Util::Error& e) {
            EXPECT_EQ(std::string(e.what()), std::string("[StrToEnum] illegal value for parameter, value = ") + bad);
        }
    }
}
