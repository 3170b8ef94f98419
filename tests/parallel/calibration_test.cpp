/*
 * Checks the search for the pixel count at which running on several threads stops paying, using a
 * cost formula instead of a clock so that results are exact. A test gives a FakeBench its cost
 * function, puts it into a slot of mcpCalib.cmdTab and passes its Timer to CalculateThresholdOp,
 * CalibOp or CalibAutoMCP. The timer runs the benchmark, which records the call and the current
 * thread settings, and then returns the modelled time. The fixture pins the global settings before
 * each test and restores them afterwards.
 */
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "base/error.h"
#include "parallel/mcp_calib.h"
#include "parallel/mcp_commands.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;

namespace {

// The result when the parallel run does not pay even at full size. CalibOp divides the threshold
// by it, which gives a factor close to 0.
constexpr std::int32_t kNeverPays = std::numeric_limits<std::int32_t>::max();

// A benchmark whose run time comes from a cost model instead of a clock: the fake timer asks
// it for the microseconds of a run of its current pixel count on the current thread count.
class FakeBench final : public MCPCommand {
public:
    // Microseconds of one run: pixels processed, threads running, repetition (0 to 9).
    std::function<std::int32_t(int pixels, int threads, int repetition)> cost;
    // The answer of Init. With false the measurement ends there, without a run.
    bool measurable = true;
    bool verifyFails = false;

    // Side of the full-size square image as passed to Init, for example 1000 for an imageSize of
    // 1000000.
    int side = 0;
    double scale = 0.0;
    int repetitions = 0;  // GetNrPixels calls: one at the end of each repetition
    int frees = 0;
    std::vector<int> runThreads;
    std::vector<bool> runAuto;
    std::vector<std::string> calls;

    FakeBench() : MCPCommand("Fake") {}
    bool Init(int s) override {
        side = s;
        calls.push_back("Init");
        return measurable;
    }
    void Scale(double f) override {
        scale = f;
        calls.push_back("Scale");
    }
    void Reset() override { calls.push_back("Reset"); }
    void Run() override {
        // Records what the measuring code has set at this moment, so tests can tell single-thread
        // runs from parallel ones.
        runThreads.push_back(omp_get_max_threads());
        runAuto.push_back(mcpCalib.autoMultiCore);
        calls.push_back("Run");
    }
    void KeepReference() override { calls.push_back("KeepReference"); }
    void Verify() override {
        calls.push_back("Verify");
        if (verifyFails) throw QZ_Korvcore_V3::Error("Fake", "MCP result != single core");
    }
    int GetNrPixels() override {
        // Counted at the end of a repetition, so the cost function sees 0 during the first and 9
        // during the tenth.
        ++repetitions;
        calls.push_back("GetNrPixels");
        return Pixels();
    }
    void Free() override {
        ++frees;
        calls.push_back("Free");
    }

    int Pixels() const {
        // Adding 0.5 rounds to the nearest side. A scale a hair below 0.12 would otherwise give
        // 119 instead of 120.
        const int n = static_cast<int>(side * scale + 0.5);
        return n * n;
    }
    RunTimer Timer() {
        // The lambda keeps a pointer to this object, which must therefore outlive the timer.
        return [this](MCPCommand& cmd) {
            cmd.Run();
            // Asked after the run, while the thread count of that run is still set, so the cost
            // matches the run just recorded.
            return cost(Pixels(), omp_get_max_threads(), repetitions);
        };
    }
};

class CalibrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = mcpCalib;
        // Fixed values make the expected results independent of the machine and of any calibration
        // file.
        mcpCalib.nrThreads = 4;
        mcpCalib.imageSize = 1000000;
        mcpCalib.gain = 1.2;
        mcpCalib.threshold = 50000;
        mcpCalib.autoMultiCore = true;
        mcpCalib.SetDefaultCalibTab();
        // Builds the command table before the test body runs. Calling it after a fake was put into
        // a slot would replace the fake.
        mcpCalib.CreateMCPCommands();
    }
    void TearDown() override {
        // The FakeBench is a local of the test body and already gone here, so its address must not
        // stay in the global table.
        mcpCalib = saved;
        omp_set_num_threads(savedThreads);
    }
    std::string ErrorOf(OpCode op, FakeBench& fake) {
        return korv_test::ErrorOf<std::exception>([&] { mcpCalib.CalculateThresholdOp(op, fake.Timer()); });
    }

    MCPCalib saved;
    int savedThreads = omp_get_max_threads();
};

// Single thread: pixels / 100 us; parallel: pixels / 400 + overhead us. With gain 1.2 the
// parallel run stops paying below about 10300 pixels for an overhead of 60 us: at scale 0.12
// (120 x 120) it still pays (96 * 1.2 < 144), at 0.10 (100 x 100) it no longer does.
std::int32_t Model(int pixels, int threads, int overhead) {
    // Whole-number division. At 100 x 100 with 60 us of overhead the parallel run takes 25 + 60 =
    // 85 us, weighted 102, which no longer beats 100.
    return threads == 1 ? pixels / 100 : pixels / 400 + overhead;
}

}  // namespace

TEST_F(CalibrationTest, FindsTheBreakEvenOfTheBestRepetition) {
    FakeBench fake;
    // The overhead falls from repetition to repetition: the last one is the best.
    fake.cost = [](int pixels, int threads, int repetition) { return Model(pixels, threads, 60 + 20 * (9 - repetition)); };
    mcpCalib.cmdTab[OpCode::Abs] = &fake;
    // Repetition 0 has 240 us of overhead and stops at scale 0.20, where 40000 pixels take 400 us
    // alone against 1.2 x 340 = 408. Repetition 9 has 60 us and stops at 10000 pixels, the
    // smallest count and so the result.
    EXPECT_EQ(mcpCalib.CalculateThresholdOp(OpCode::Abs, fake.Timer()), 10000);
    EXPECT_EQ(fake.side, 1000);
    EXPECT_EQ(fake.repetitions, 10);
    EXPECT_EQ(fake.frees, 1);
    EXPECT_TRUE(mcpCalib.autoMultiCore);
    EXPECT_EQ(omp_get_max_threads(), 4);  // left at nrThreads
    for (bool on : fake.runAuto) EXPECT_FALSE(on);
    // The runs come in pairs: first on one thread, then on nrThreads.
    for (std::size_t i = 0; i < fake.runThreads.size(); ++i) EXPECT_EQ(fake.runThreads[i], i % 2 == 0 ? 1 : 4) << i;
}

TEST_F(CalibrationTest, OrderOfCallsOnTheBenchmark) {
    FakeBench fake;
    fake.cost = [](int pixels, int threads, int) { return threads == 1 ? pixels : 2 * pixels; };  // never pays
    mcpCalib.cmdTab[OpCode::Abs] = &fake;
    mcpCalib.CalculateThresholdOp(OpCode::Abs, fake.Timer());
    const std::vector<std::string> step = {"Scale", "Reset", "Run", "KeepReference", "Reset", "Run", "Verify",
                                           "GetNrPixels"};
    std::vector<std::string> expected = {"Init"};
    // Parallel loses at full size already, so each repetition has a single step. The second Reset
    // gives the parallel run a fresh start, and Verify comes after KeepReference because it
    // compares with the single-thread result.
    for (int r = 0; r < 10; ++r) expected.insert(expected.end(), step.begin(), step.end());
    expected.push_back("Free");
    EXPECT_EQ(fake.calls, expected);
}

TEST_F(CalibrationTest, NeverPaysGivesTheLargestCount) {
    FakeBench fake;
    fake.cost = [](int pixels, int threads, int) { return threads == 1 ? pixels / 100 : pixels / 100 + 1; };
    mcpCalib.cmdTab[OpCode::Abs] = &fake;
    // Stopped at full size in every repetition: 1000000 pixels, above 0.95 x imageSize.
    EXPECT_EQ(mcpCalib.CalculateThresholdOp(OpCode::Abs, fake.Timer()), kNeverPays);
    EXPECT_EQ(fake.Pixels(), 1000000);
    // Ten repetitions with one scale each, and two runs per scale.
    EXPECT_EQ(fake.runThreads.size(), 20u);
}

TEST_F(CalibrationTest, PaysAtEveryScaleDownToTheSmallest) {
    FakeBench fake;
    // The parallel run costs nothing, so it pays at every scale and only the lower end of the
    // scales stops the search.
    fake.cost = [](int, int threads, int) { return threads == 1 ? 1000 : 0; };
    mcpCalib.cmdTab[OpCode::Abs] = &fake;
    EXPECT_EQ(mcpCalib.CalculateThresholdOp(OpCode::Abs, fake.Timer()), 1600);  // 40 x 40 at scale 0.04
    EXPECT_NEAR(fake.scale, 0.04, 1e-12);
    // Scales from 1.00 down to 0.04 in steps of 0.02 make 49, each with two runs, in ten
    // repetitions.
    EXPECT_EQ(fake.runThreads.size(), 10u * 49u * 2u);
}

TEST_F(CalibrationTest, GainWeighsTheParallelTime) {
    FakeBench fake;
    fake.cost = [](int pixels, int threads, int) { return threads == 1 ? pixels / 100 : pixels / 400 + 60; };
    mcpCalib.cmdTab[OpCode::Abs] = &fake;
    mcpCalib.gain = 1.0;  // pays down to 8000 pixels: 100 x 100 still pays, 80 x 80 no longer
    // At 10000 pixels 85 us still beats 100. At 6400 it is 16 + 60 = 76 against 64, so the search
    // stops there, while a gain of 1.2 would have stopped it at 10000.
    EXPECT_EQ(mcpCalib.CalculateThresholdOp(OpCode::Abs, fake.Timer()), 6400);
}

TEST_F(CalibrationTest, RefusedSettingsChangeNothing) {
    FakeBench fake;
    fake.cost = [](int, int, int) { return 1; };
    mcpCalib.cmdTab[OpCode::Abs] = &fake;
    // The limits are tried at their edge: 1 thread where 2 is the least, 50 where 51 is accepted,
    // and one above the largest size.
    const struct { std::int32_t threads, size; const char* text; } cases[] = {
        {1, 1000000, "[CalculateThresholdOp] nrThreads must be >= 2"},
        {0, 1000000, "[CalculateThresholdOp] nrThreads must be >= 2"},
        {-3, 1000000, "[CalculateThresholdOp] nrThreads must be >= 2"},
        {4, 50, "[CalculateThresholdOp] imageSize must be > 50"},
        {4, -1, "[CalculateThresholdOp] imageSize must be > 50"},
        {4, 85899346, "[CalculateThresholdOp] imageSize must be <= 85899345"},
        {4, 2147483647, "[CalculateThresholdOp] imageSize must be <= 85899345"},
    };
    for (const auto& c : cases) {
        mcpCalib.nrThreads = c.threads;
        mcpCalib.imageSize = c.size;
        mcpCalib.autoMultiCore = true;
        EXPECT_EQ(ErrorOf(OpCode::Abs, fake), c.text);
        EXPECT_TRUE(mcpCalib.autoMultiCore);
    }
    // Settings are checked before the benchmark is touched, so not even Init was called.
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(CalibrationTest, SmallestImageSizeMeasuresWithSideSeven) {
    FakeBench fake;
    fake.cost = [](int, int threads, int) { return threads == 1 ? 10 : 100; };
    mcpCalib.cmdTab[OpCode::Abs] = &fake;
    mcpCalib.imageSize = 51;
    // The root of 51 is about 7.14, which gives side 7 and 49 pixels. As 0.95 x 51 is 48.45,
    // stopping there counts as stopping at full size.
    EXPECT_EQ(mcpCalib.CalculateThresholdOp(OpCode::Abs, fake.Timer()), kNeverPays);  // 49 > 0.95 x 51
    EXPECT_EQ(fake.side, 7);
}

TEST_F(CalibrationTest, UnmeasurableBenchmarkGivesTheLargestCount) {
    FakeBench fake;
    fake.measurable = false;
    mcpCalib.cmdTab[OpCode::Abs] = &fake;
    EXPECT_EQ(mcpCalib.CalculateThresholdOp(OpCode::Abs, fake.Timer()), kNeverPays);
    // Since Free is not called after a refusal, an Init that returns false must leave nothing to
    // be released.
    EXPECT_EQ(fake.calls, std::vector<std::string>{"Init"});  // no run, no Free
}

TEST_F(CalibrationTest, FailedMeasurementRestoresWhatItFound) {
    FakeBench fake;
    fake.cost = [](int, int, int) { return 1; };
    fake.verifyFails = true;
    mcpCalib.cmdTab[OpCode::Abs] = &fake;
    // 3 differs from both thread counts used while measuring, 1 and 4, so the check below can see
    // the restore. After a successful measurement the count stays at nrThreads instead.
    omp_set_num_threads(3);
    mcpCalib.autoMultiCore = true;
    mcpCalib.SetOpVals(OpCode::Abs, 0.3, 0.3, 0.3);
    try {
        // CalibOp throws while the argument is being evaluated, so SetOp is never entered and the
        // table keeps its values.
        mcpCalib.SetOp(OpCode::Abs, mcpCalib.CalibOp(OpCode::Abs, fake.Timer()));
        ADD_FAILURE() << "no error";
    } catch (const QZ_Korvcore_V3::Error& e) {
        EXPECT_STREQ(e.what(), "[Fake] MCP result != single core");
    }
    EXPECT_TRUE(mcpCalib.autoMultiCore);
    EXPECT_EQ(omp_get_max_threads(), 3);
    EXPECT_EQ(fake.frees, 0);
    EXPECT_EQ(mcpCalib.calibTab[OpCode::Abs].best, 0.3);
    EXPECT_EQ(mcpCalib.calibTab[OpCode::Abs].last, 0.3);

    mcpCalib.autoMultiCore = false;  // restored to false as well
    EXPECT_EQ(ErrorOf(OpCode::Abs, fake), "[Fake] MCP result != single core");
    EXPECT_FALSE(mcpCalib.autoMultiCore);
}

// A slot without a benchmark, even one of a calibratable operation, declines to be measured:
// never pays, no error.
TEST_F(CalibrationTest, OperationWithoutItsBenchmarkNeverPays) {
    FakeBench fake;
    mcpCalib.cmdTab[OpCode::Abs] = &TheDummyCmd();
    EXPECT_EQ(mcpCalib.CalculateThresholdOp(OpCode::Abs, fake.Timer()), 2147483647);
    // An empty slot is handled like one with the dummy, whose Init declines.
    mcpCalib.cmdTab[OpCode::Threshold] = nullptr;
    EXPECT_EQ(mcpCalib.CalculateThresholdOp(OpCode::Threshold, fake.Timer()), 2147483647);
    // NrOfOpCodes is 228, one past the last valid code.
    EXPECT_EQ(ErrorOf(OpCode::NrOfOpCodes, fake), "[CalculateThresholdOp] illegal operation code 228");
}

TEST_F(CalibrationTest, CalibOpOfOperationsWithoutADefault) {
    FakeBench fake;
    fake.cost = [](int, int, int) { return 1; };
    mcpCalib.cmdTab[OpCode::Canny] = &fake;
    // A default of 0 marks the operation as not calibrated, so CalibOp returns 0 before it touches
    // the benchmark.
    EXPECT_EQ(mcpCalib.CalibOp(OpCode::Canny, fake.Timer()), 0.0);  // default 0: nothing measured
    EXPECT_TRUE(fake.calls.empty());

    // A default made non-zero on an operation that only has the DummyCmd.
    mcpCalib.cmdTab[OpCode::Canny] = &TheDummyCmd();
    mcpCalib.SetOpVals(OpCode::Canny, 1, 1, 1);
    mcpCalib.SetOp(OpCode::Canny, mcpCalib.CalibOp(OpCode::Canny, fake.Timer()));
    // The new factor, about 0.00002, is far below the stored 1, so best stays and only last takes
    // it.
    EXPECT_EQ(mcpCalib.calibTab[OpCode::Canny].best, 1.0);
    EXPECT_EQ(mcpCalib.calibTab[OpCode::Canny].last, 50000.0 / 2147483647.0);
    EXPECT_EQ(mcpCalib.calibTab[OpCode::Canny].defaultVal, 1.0);
}

TEST_F(CalibrationTest, CalibOpGivesThresholdOverTheBreakEven) {
    FakeBench fake;
    fake.cost = [](int pixels, int threads, int) { return Model(pixels, threads, 60); };
    mcpCalib.cmdTab[OpCode::Abs] = &fake;
    EXPECT_EQ(mcpCalib.CalibOp(OpCode::Abs, fake.Timer()), 5.0);  // 50000 / 10000
    // CalibOp only returns the factor. Storing it takes a separate SetOp call.
    EXPECT_EQ(mcpCalib.calibTab[OpCode::Abs].best, 0.3);  // the caller stores it
}

TEST_F(CalibrationTest, CalibAutoMCPSetsTheGlobalThreshold) {
    FakeBench fake;
    fake.cost = [](int pixels, int threads, int) { return Model(pixels, threads, 60); };
    mcpCalib.cmdTab[OpCode::Threshold] = &fake;
    const MCPCalibTab before = mcpCalib.calibTab;
    // The measurement uses the benchmark in the Threshold slot, but its pixel count goes into the
    // global threshold and not into that operation's table entry.
    EXPECT_EQ(mcpCalib.CalibAutoMCP(fake.Timer()), 10000);
    EXPECT_EQ(mcpCalib.threshold, 10000);
    EXPECT_EQ(mcpCalib.calibTab[OpCode::Threshold].best, before[OpCode::Threshold].best);
}

TEST_F(CalibrationTest, TheClockTimesOneRun) {
    FakeBench fake;
    const std::int32_t us = TimeRunMicroseconds(fake);
    // The fake's run does almost nothing, so 0 us is a valid result.
    EXPECT_GE(us, 0);
    EXPECT_EQ(fake.calls, std::vector<std::string>{"Run"});
}

namespace {
// InstallFake receives only the table, so it finds the benchmark through this pointer, which must
// be set before the table is built.
FakeBench* installedFake = nullptr;
void InstallFake(MCPCommandTab& tab) { tab[OpCode::Abs] = installedFake; }
}  // namespace

TEST_F(CalibrationTest, TableHoldsDummiesAndTheInstalledBenchmarks) {
    // Without an installer every slot gets the dummy.
    SetBenchmarkInstaller(nullptr);
    mcpCalib.CreateMCPCommands();
    for (MCPCommand* cmd : mcpCalib.cmdTab) {
        ASSERT_TRUE(IsDummyCmd(cmd));
        EXPECT_EQ(cmd->Name(), "DummCmd");
    }
    MCPCommand& dummy = TheDummyCmd();
    EXPECT_FALSE(dummy.Init(1000));
    EXPECT_EQ(dummy.GetNrPixels(), 0);

    FakeBench fake;
    installedFake = &fake;
    SetBenchmarkInstaller(InstallFake);
    // The installer takes effect when the table is rebuilt, and it replaces only the slots it
    // names.
    mcpCalib.CreateMCPCommands();
    // Removed before fake goes out of scope. Otherwise the next SetUp would build its table with a
    // pointer to a destroyed object.
    SetBenchmarkInstaller(nullptr);
    EXPECT_EQ(mcpCalib.cmdTab[OpCode::Abs], &fake);
    EXPECT_TRUE(IsDummyCmd(mcpCalib.cmdTab[OpCode::AddBorder]));
}
