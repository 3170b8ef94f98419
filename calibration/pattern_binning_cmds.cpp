// Benchmarks of the synthetic patterns (written over a work image) and of the block binning and
// line sums (a smaller result image from the scaled ramp).

#include "calibration/benchmark_list.h"
#include "ops/ordinal/block_binning.h"
#include "ops/ordinal/row_column_sums.h"
#include "ops/ordinal/synthetic_shapes.h"
#include "ops/ordinal/test_patterns.h"

namespace QZ_Korvcore_V3::Bench {

// Runs pattern generators and size-reducing sums as benchmark commands. The pattern commands
// derive from InPlaceCmd and write into work, while binning and the line sums read the scaled ramp
// and write a separate result. The function at the end pairs the classes with their op codes.
class CosineWindowCmd final : public InPlaceCmd {
public:
    explicit CosineWindowCmd(std::string name) : InPlaceCmd(std::move(name), kRamp32x120) {}
    void Run() override { CosineWindow(work, 1000.0); }
};

class RampPatternCmd final : public InPlaceCmd {
public:
    explicit RampPatternCmd(std::string name) : InPlaceCmd(std::move(name), kRamp32x120) {}
    void Run() override { RampPattern(work, 32, 16, 120.0); }
};

class SinusPatternCmd final : public InPlaceCmd {
public:
    explicit SinusPatternCmd(std::string name) : InPlaceCmd(std::move(name), kRamp32x120) {}
    void Run() override { SinusPattern(work, 64, 32, 120.0); }
};

// 3 x 3 blocks, whose decision is the plain one on the result's pixel count.
class BinningCmd final : public RampResultCmd<Int16Image, Int16Image> {
public:
    // Keeps the usual ramp but gives the TestImage its own leading number.
    explicit BinningCmd(std::string name) : RampResultCmd(std::move(name), TestImage{3, kRamp32x120.ramp}) {}
    void Run() override { Binning(scaled, result, 3, 3, BinningMode::AverageBinning); }
    // Counts the output, so it needs a finished Run. A 99 x 99 input in 3 x 3 blocks gives 33 x 33
    // = 1089 pixels, not 9801.
    int GetNrPixels() override { return PixelCount(result); }
};

class SumColumnsCmd final : public RampResultCmd<Int16Image, Int16Image> {
public:
    explicit SumColumnsCmd(std::string name) : RampResultCmd(std::move(name), kRamp32x120) {}
    // GetNrPixels is not overridden here or in SumRowsCmd, so both use the base class's count,
    // unlike BinningCmd.
    void Run() override { SumColumns(scaled, result); }
};

class SumRowsCmd final : public RampResultCmd<Int16Image, Int16Image> {
public:
    explicit SumRowsCmd(std::string name) : RampResultCmd(std::move(name), kRamp32x120) {}
    void Run() override { SumRows(scaled, result); }
};

std::vector<BenchmarkMaker> PatternBinningBenchmarks() {
    return {
        {OpCode::Binning, Make<BinningCmd>},
        {OpCode::CosineWindow, Make<CosineWindowCmd>},
        {OpCode::RampPattern, Make<RampPatternCmd>},
        {OpCode::SinusPattern, Make<SinusPatternCmd>},
        {OpCode::SumColumns, Make<SumColumnsCmd>},
        {OpCode::SumRows, Make<SumRowsCmd>},
    };
}

}  // namespace QZ_Korvcore_V3::Bench
