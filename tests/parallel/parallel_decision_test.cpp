/*
 * Checks the settings that decide whether an operation runs in parallel, and the rule that
 * combines them. The tests work on the process-wide mcpCalib, so the fixture copies it before each
 * test and puts it back afterwards, together with the OpenMP thread count. Only the test of the
 * defaults looks at a newly constructed object.
 */
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <limits>

#include "base/error.h"
#include "parallel/mcp_calib.h"
#include "platform/processor_info.h"

using namespace QZ_Korvcore_V3;

namespace {
// Restores the process-wide settings each test changes.
class ParallelDecisionTest : public ::testing::Test {
protected:
    void SetUp() override { saved = mcpCalib; }
    void TearDown() override {
        mcpCalib = saved;
        // Setting the thread count also changes OpenMP's own state, which assigning the saved
        // object back would not undo.
        omp_set_num_threads(savedThreads);
    }
    MCPCalib saved;
    // Read while the fixture is constructed, before the test body can change it; each test gets a
    // fixture of its own.
    int savedThreads = omp_get_max_threads();
};
}  // namespace

TEST_F(ParallelDecisionTest, DefaultsAfterConstruction) {
    MCPCalib fresh;
    EXPECT_EQ(fresh.nrThreads, 1);
    EXPECT_EQ(fresh.affinityMask, "0xFF");
    EXPECT_EQ(fresh.threshold, 50000);
    EXPECT_TRUE(fresh.autoMultiCore);
    EXPECT_FALSE(fresh.nestedParallel);
    EXPECT_DOUBLE_EQ(fresh.gain, 1.2);
    EXPECT_EQ(fresh.imageSize, 1000000);
    // Construction leaves the factors at 0; the built-in ones have to be loaded separately.
    for (const auto& e : fresh.calibTab) EXPECT_TRUE(e.best == 0 && e.last == 0 && e.defaultVal == 0);
    EXPECT_EQ(static_cast<int>(OpCode::NrOfOpCodes), 228);
    EXPECT_EQ(static_cast<int>(OpCode::ZoomNearest), 227);
    EXPECT_EQ(static_cast<int>(OpCode::Erosion), 59);
}

TEST_F(ParallelDecisionTest, RuleTable) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The expected results follow n * w * best > threshold. With best 0.3, 166666 gives 49999.8
    // and stays on the calling thread, while 166667 gives 50000.1 and is shared.
    struct Case { bool autoMC; double best; std::int32_t threshold, n; double w; bool parallel; };
    const Case cases[] = {
        {false, 0.0, 50000, 1, 1.0, true},          // auto off: always parallel
        {true, 0.0, 50000, 2000000000, 1.0, false},  // best 0: never
        {true, 1.0, 50000, 50000, 1.0, false},       // equality: calling thread
        {true, 1.0, 50000, 50001, 1.0, true},
        {true, 0.3, 50000, 166666, 1.0, false},      // Abs's built-in factor
        {true, 0.3, 50000, 166667, 1.0, true},
        {true, nan, 50000, 2000000000, 1.0, false},  // NaN quotient: not greater
        {true, 120.0, 50000, 417, 1.0, true},
        {true, 120.0, 50000, 416, 1.0, false},
        {true, 1.0, 50000, 50000, 1.0, false},       // 3x3 convolution, nine cells: w = 1
        {true, 1.0, 50000, 18000, 25.0 / 9.0, false},  // 5x5, 25 cells: break-even 18000
        {true, 1.0, 50000, 18001, 25.0 / 9.0, true},
    };
    for (const auto& c : cases) {
        mcpCalib.autoMultiCore = c.autoMC;
        mcpCalib.threshold = c.threshold;
        // Every row uses the same operation, since its factor is set here; last and defaultVal
        // keep their values and play no part in the expected results.
        mcpCalib.calibTab[OpCode::Convolution].best = c.best;
        EXPECT_EQ(UseParallel(OpCode::Convolution, c.n, c.w), c.parallel)
            << "auto " << c.autoMC << " best " << c.best << " n " << c.n << " w " << c.w;
    }
}

TEST_F(ParallelDecisionTest, SetOpKeepsTheLargerAsBest) {
    mcpCalib.SetOpVals(OpCode::Abs, 1.0, 1.0, 1.0);
    mcpCalib.SetOp(OpCode::Abs, 2.0);
    EXPECT_EQ(mcpCalib.calibTab[OpCode::Abs].best, 2.0);
    EXPECT_EQ(mcpCalib.calibTab[OpCode::Abs].last, 1.0);
    EXPECT_EQ(mcpCalib.calibTab[OpCode::Abs].defaultVal, 1.0);
    // The smaller value goes to last and leaves best at 2.0.
    mcpCalib.SetOp(OpCode::Abs, 0.5);
    EXPECT_EQ(mcpCalib.calibTab[OpCode::Abs].best, 2.0);
    EXPECT_EQ(mcpCalib.calibTab[OpCode::Abs].last, 0.5);
}

TEST_F(ParallelDecisionTest, GainMustBePositive) {
    // NaN is in the list because it compares false with everything, so a bare test for gain <= 0
    // would let it through.
    for (double bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        try {
            mcpCalib.SetGain(bad);
            ADD_FAILURE() << bad;
        } catch (const QZ_Korvcore_V3::Error& e) {
            EXPECT_STREQ(e.what(), "[MCPCalib::SetGain] gain <= 0");
        }
        // A refused value must leave the old gain, here the constructed default, in place.
        EXPECT_DOUBLE_EQ(mcpCalib.gain, 1.2);
    }
    mcpCalib.SetGain(2.5);
    EXPECT_DOUBLE_EQ(mcpCalib.gain, 2.5);
}

TEST_F(ParallelDecisionTest, ThreadCountAndNesting) {
    mcpCalib.SetNrOfThreads(3);
    EXPECT_EQ(mcpCalib.nrThreads, 3);
    EXPECT_EQ(mcpCalib.GetNrOfThreads(), 3);
    mcpCalib.SetNrOfThreads(0);
    // The 0 is stored as given, while OpenMP receives the number of physical cores.
    EXPECT_EQ(mcpCalib.nrThreads, 0);
    EXPECT_EQ(omp_get_max_threads(), QZ_OS_Specific::GetNrOfPhysicalCores());
    EXPECT_GE(QZ_OS_Specific::GetNrOfPhysicalCores(), 1);
    // A count the run time cannot start is refused before it can abort the process.
    try {
        mcpCalib.SetNrOfThreads(1000000);
        ADD_FAILURE();
    } catch (const QZ_Korvcore_V3::Error& e) {
        EXPECT_STREQ(e.what(), "[MCPCalib::SetNrOfThreads] number of threads too large: 1000000 (at most 1024)");
    }
    // Still the 0 from the call before: the refused count was not stored.
    EXPECT_EQ(mcpCalib.nrThreads, 0);
    // The setter returns the previous setting, hence false here and true on the next call.
    EXPECT_FALSE(mcpCalib.SetNestedParallel(true));
    EXPECT_TRUE(mcpCalib.GetNestedParallel());
    EXPECT_TRUE(mcpCalib.SetNestedParallel(false));
    EXPECT_FALSE(mcpCalib.GetNestedParallel());
}
