/*
 * Checks the benchmarks that measure whether an operation gains from several threads, and the
 * table in mcpCalib that holds one command per operation code. Codes without a benchmark hold a
 * dummy command, which the tests recognise with IsDummyCmd. A command goes through Init, Scale,
 * Reset, Run, then KeepReference or Verify, and at last Free; Verify compares the latest run with
 * the kept reference. The tests work on the global mcpCalib and the OpenMP thread count, so the
 * fixture saves both and puts them back.
 */
#include <gtest/gtest.h>
#include <omp.h>

#include <functional>
#include <limits>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "base/error.h"
#include "calibration/benchmark_list.h"
#include "calibration/benchmarks.h"
#include "parallel/mcp_calib.h"
#include "parallel/mcp_commands.h"
#include "parallel/op_code_name.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;

namespace {

class BenchmarksTest : public ::testing::Test {
protected:
    // Runs once before the first test, so the copy saved in SetUp already contains the installed
    // benchmarks.
    static void SetUpTestSuite() { InstallBenchmarks(); }
    void SetUp() override { saved = mcpCalib; }
    void TearDown() override {
        mcpCalib = saved;
        // The thread count outlives a test; without this the 4 threads set by RunPair would carry
        // over into the next one.
        omp_set_num_threads(savedThreads);
    }
    // One step of the calibration: a single-thread run kept as reference, a parallel run verified.
    static void RunPair(MCPCommand& cmd, double scale) {
        // The order matters: Scale fixes the image size for both runs, and the reference has to be
        // kept before the second Reset and Run replace the result. Verify throws if the parallel
        // result differs, which fails the calling test.
        omp_set_num_threads(1);
        cmd.Scale(scale);
        cmd.Reset();
        cmd.Run();
        cmd.KeepReference();
        omp_set_num_threads(4);
        cmd.Reset();
        cmd.Run();
        cmd.Verify();
    }

    MCPCalib saved;
    // Read when the fixture is constructed, before a test can change it.
    int savedThreads = omp_get_max_threads();
};

}  // namespace

TEST_F(BenchmarksTest, EveryBenchmarkServesAnOperationWithABuiltInFactor) {
    int installed = 0;
    for (int op = 0; op < OpCode::NrOfOpCodes; ++op) {
        MCPCommand* cmd = mcpCalib.cmdTab[op];
        // A code without a benchmark still needs a dummy command, as the table is used without
        // null checks.
        ASSERT_NE(cmd, nullptr);
        const std::string name = OpCodeName(static_cast<OpCode>(op));
        if (IsDummyCmd(cmd)) {
            EXPECT_EQ(cmd->Name(), "DummCmd");
            continue;
        }
        ++installed;
        // A benchmark for an operation whose built-in factor is 0 would be out of step with the
        // defaults.
        EXPECT_NE(DefaultCalibTab()[op].defaultVal, 0.0) << name;
    }
    EXPECT_GE(installed, 1);
    // The families list each code once: a second benchmark for a code would silently take the
    // first one's place, and the table would hold fewer benchmarks than the families list.
    std::map<int, int> listed;
    for (const auto& family : Bench::AllBenchmarkFamilies())
        for (const Bench::BenchmarkMaker& maker : family) ++listed[maker.op];
    for (const auto& [op, count] : listed) EXPECT_EQ(count, 1) << OpCodeName(static_cast<OpCode>(op));
    // With each code listed once, this also shows that no listed benchmark was lost during
    // installation.
    EXPECT_EQ(installed, static_cast<int>(listed.size()));
    EXPECT_FALSE(IsDummyCmd(mcpCalib.cmdTab[OpCode::OperatorImageNot]));
}

TEST_F(BenchmarksTest, EveryBenchmarkAgreesWithItselfAcrossScales) {
    mcpCalib.autoMultiCore = false;  // as during a calibration: the loops take the parallel path
    for (MCPCommand* cmd : mcpCalib.cmdTab) {
        if (IsDummyCmd(cmd)) continue;
        SCOPED_TRACE(cmd->Name());
        ASSERT_TRUE(cmd->Init(60));
        RunPair(*cmd, 1.0);
        const int full = cmd->GetNrPixels();
        // Side 60 gives at least 60 x 60 = 3600 pixels; some benchmarks use larger images.
        EXPECT_GE(full, 3600);
        RunPair(*cmd, 0.5);
        // Shows that Scale really changes the image, as otherwise the pairs would repeat the same
        // measurement.
        EXPECT_LT(cmd->GetNrPixels(), full);
        EXPECT_GT(cmd->GetNrPixels(), 0);
        // A very small image, where threads may get little or no work; the parallel run must still
        // match.
        RunPair(*cmd, 0.04);
        cmd->Free();
        // Can be calibrated again after Free.
        ASSERT_TRUE(cmd->Init(20));
        RunPair(*cmd, 0.5);
        EXPECT_GT(cmd->GetNrPixels(), 0);
        cmd->Free();
    }
}

TEST_F(BenchmarksTest, MismatchIsReportedUnderTheOperationsName) {
    for (OpCode op : {OpCode::OperatorImageNot, OpCode::ClipPixelValue, OpCode::CountPixels, OpCode::ROI,
                      OpCode::ConvertRGB888ToHSV888Image, OpCode::CalcHistogram, OpCode::LUT, OpCode::LUTVector,
                      OpCode::SumIntPixels, OpCode::CalcHistogramROI, OpCode::BACalcBasic,
                      OpCode::BACalcBasicExtremes, OpCode::BAWeightedCoG, OpCode::Remainder,
                      OpCode::FastRGBToHSV, OpCode::FastYUVToHSV}) {
        MCPCommand& cmd = *mcpCalib.cmdTab[op];
        // Skipped rather than failed: other tests check which operations must have a benchmark.
        if (IsDummyCmd(&cmd)) continue;
        SCOPED_TRACE(cmd.Name());
        ASSERT_TRUE(cmd.Init(100));
        cmd.Scale(1.0);
        cmd.Reset();
        cmd.Run();
        // The reference comes from the full-size image and is deliberately not renewed after the
        // change of scale.
        cmd.KeepReference();
        cmd.Scale(0.5);  // a run on a smaller image must not pass for the reference
        cmd.Reset();
        cmd.Run();
        // The message starts with the operation's code name, so a failed calibration can be traced
        // to its operation.
        EXPECT_EQ(korv_test::ErrorOf<std::exception>([&] { cmd.Verify(); }), "[" + OpCodeName(op) + "] MCP result != single core");
        cmd.Free();
    }
}

TEST_F(BenchmarksTest, TestImageSizes) {
    // side 20 at scale 1: 400 pixels, four times that for the 2·side images, 25 times for SetAllPixels
    const struct { OpCode op; int pixels; } cases[] = {
        {OpCode::OperatorImageNot, 400}, {OpCode::ClipPixelValue, 400}, {OpCode::ConvertHSV888ToRGB888Image, 400},
        {OpCode::AveragePixel, 1600},    {OpCode::MinMaxPixel, 1600},   {OpCode::ROI, 1600},
        {OpCode::SetAllPixels, 10000},   {OpCode::CalcHistogram, 400},  {OpCode::LUT, 1600},
        {OpCode::LUTVector, 1600},       {OpCode::Not, 400},            {OpCode::SumIntPixels, 400},
        {OpCode::CalcHistogramROI, 400}, {OpCode::BACalcBasic, 400},    {OpCode::Remainder, 400},
        {OpCode::FastYUVToHSV, 400},
    };
    for (const auto& c : cases) {
        MCPCommand& cmd = *mcpCalib.cmdTab[c.op];
        if (IsDummyCmd(&cmd)) continue;
        ASSERT_TRUE(cmd.Init(20));
        cmd.Scale(1.0);
        // The pixel count is known right after Scale; no Reset or Run is needed.
        EXPECT_EQ(cmd.GetNrPixels(), c.pixels) << cmd.Name();
        cmd.Free();
    }
}

TEST_F(BenchmarksTest, CalibrationOfTheImageNotRunsToAResult) {
    mcpCalib.nrThreads = 2;
    // 4900 pixels are an image of 70 x 70; 0.95 of them are 4655, the upper limit checked below.
    mcpCalib.imageSize = 4900;
    mcpCalib.autoMultiCore = true;
    const std::int32_t count = mcpCalib.CalculateThresholdOp(OpCode::OperatorImageNot);
    // Whatever the machine's speed: the smallest image measured (3 x 3) up to 0.95 x 4900, or never.
    EXPECT_TRUE(count == std::numeric_limits<std::int32_t>::max() || (count >= 9 && count <= 4655)) << count;
    // Calibration has to leave the flag as it found it, or later operations would choose their
    // path differently.
    EXPECT_TRUE(mcpCalib.autoMultiCore);
}

// The operations with a built-in factor, as the calibration file lists them: each has a benchmark
// of its own, named after its code, and no other code has one.
TEST_F(BenchmarksTest, EveryCalibratableOperationHasItsBenchmark) {
    static const char* const kCalibratable[] = {
        "Abs", "AveragePixel", "BACalcBasic", "BACalcBasicExtremes", "BAWeightedCoG", "Binning", "CalcHistogram",
        "CalcHistogram0", "CalcHistogramROI", "ClipPixelValue", "ContrastStretch", "ConvertHSV161616To888Image",
        "ConvertHSV161616ToRGB161616Image", "ConvertHSV888To161616Image", "ConvertHSV888ToRGB888Image",
        "ConvertOrdToRGB161616Image", "ConvertOrdToRGB888Image", "ConvertRGB161616To888Image",
        "ConvertRGB161616ToHSV161616Image", "ConvertRGB161616ToOrdImage", "ConvertRGB161616ToYUV161616Image",
        "ConvertRGB888To161616Image", "ConvertRGB888ToHSV888Image", "ConvertRGB888ToOrdImage",
        "ConvertRGB888ToYUV888Image", "ConvertYUV161616To888Image", "ConvertYUV161616ToRGB161616Image",
        "ConvertYUV888To161616Image", "ConvertYUV888ToRGB888Image", "Convolution", "CosineWindow", "CountPixels",
        "DGEdgeDirection", "DGEdgeMagAndDir", "DGEdgeMagnitude", "Difference", "Dilation", "Erosion",
        "FastRGBToHSV", "FastYUVToHSV", "FishEye", "Gamma", "Invert", "LabelBlobs", "LowestButZeroPixel", "LUT",
        "LUTVector", "Max", "MaximumFilter", "MaxPixel", "Mean", "Min", "MinimumFilter", "MinLabel",
        "MinMaxLabel", "MinMaxPixel", "MinPixel", "Noise", "Not", "OperatorImageAndIsImage",
        "OperatorImageAndIsPixel", "OperatorImageDivideIsImage", "OperatorImageDivideIsPixel",
        "OperatorImageExOrIsImage", "OperatorImageExOrIsPixel", "OperatorImageMinIsImage",
        "OperatorImageMinIsPixel", "OperatorImageModIsImage", "OperatorImageModIsPixel",
        "OperatorImageMultiplyIsImage", "OperatorImageMultiplyIsPixel", "OperatorImageNot",
        "OperatorImageOrIsImage", "OperatorImageOrIsPixel", "OperatorImagePlusIsImage",
        "OperatorImagePlusIsPixel", "OpticalCorrectionBilinear", "OpticalCorrectionNearest", "OrdImageConversion",
        "PolarStretch", "Pow", "PowPixel", "RampPattern", "Remainder", "ROI", "RotateBilinear",
        "RotateFullBilinear", "RotateFullNearest", "RotateNearest", "SetAllPixels", "SetMultiToValue",
        "SetSelectedToValue", "SinusPattern", "StandardDeviation", "SumColumns", "SumFloatPixels", "SumIntPixels",
        "SumRows", "Threshold", "ThresholdLocal", "ThresholdSimple", "WarpBilinear", "WarpNearest",
        "ZoomBilinear", "ZoomNearest"};
    // The loop below cannot notice a name deleted here together with its benchmark, since that
    // code would then pass as a dummy; the fixed count does.
    ASSERT_EQ(std::size(kCalibratable), 105u);
    std::set<std::string> expected(std::begin(kCalibratable), std::end(kCalibratable));
    for (int op = 0; op < OpCode::NrOfOpCodes; ++op) {
        const std::string name = OpCodeName(static_cast<OpCode>(op));
        const MCPCommand* cmd = mcpCalib.cmdTab[op];
        // Checked in both directions: a listed name needs a real benchmark, any other code must
        // hold the dummy. Comparing the names also catches a benchmark installed under the wrong
        // code.
        if (expected.contains(name)) {
            EXPECT_FALSE(IsDummyCmd(cmd)) << name;
            EXPECT_EQ(cmd->Name(), name);
        } else {
            EXPECT_TRUE(IsDummyCmd(cmd)) << name;
        }
    }
}

TEST_F(BenchmarksTest, AnOperationWithoutABenchmarkNeverPays) {
    mcpCalib.nrThreads = 2;
    // Canny has no built-in factor: its DummyCmd is simply not measured.
    EXPECT_EQ(mcpCalib.CalibOp(OpCode::Canny), 0.0);
    // The largest 32-bit value serves as a pixel count no image reaches, so the parallel path is
    // never chosen.
    EXPECT_EQ(mcpCalib.CalculateThresholdOp(OpCode::Canny), 2147483647);
    mcpCalib.SetOpVals(OpCode::Canny, 1, 1, 1);
    // Once values are set, the factor is a quotient with the threshold as divisor. With the
    // "never" threshold it is about 0.000023, small but no longer 0.
    EXPECT_EQ(mcpCalib.CalibOp(OpCode::Canny), 50000.0 / 2147483647.0);
}

// The runs of the noise and the logical not are not compared: even a run on another image passes.
TEST_F(BenchmarksTest, NoiseAndNotNeverReportAMismatch) {
    for (OpCode op : {OpCode::Noise, OpCode::Not}) {
        MCPCommand& cmd = *mcpCalib.cmdTab[op];
        // Not skipped here: a dummy command would make the test pass without checking anything.
        ASSERT_FALSE(IsDummyCmd(&cmd)) << OpCodeName(op);
        ASSERT_TRUE(cmd.Init(100));
        cmd.Scale(1.0);
        cmd.Reset();
        cmd.Run();
        cmd.KeepReference();
        // The same change of size makes Verify throw for the operations in the mismatch test.
        cmd.Scale(0.5);
        cmd.Reset();
        cmd.Run();
        EXPECT_NO_THROW(cmd.Verify()) << OpCodeName(op);
        cmd.Free();
    }
}
