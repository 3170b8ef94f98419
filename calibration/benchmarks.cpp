#include "calibration/benchmarks.h"

#include <memory>
#include <vector>

#include "calibration/benchmark_list.h"
#include "core/library_init.h"
#include "parallel/mcp_commands.h"
#include "parallel/op_code_name.h"

namespace QZ_Korvcore_V3 {

std::vector<std::vector<Bench::BenchmarkMaker>> Bench::AllBenchmarkFamilies() {
    return {InPlaceBenchmarks(),        ResultBenchmarks(),         ValueBenchmarks(),
            TwoImageBenchmarks(),       ColourConversionBenchmarks(), GeometryTransformBenchmarks(),
            PatternBinningBenchmarks(), LabellingBenchmarks(),        EdgeGradientBenchmarks(),
            FilterMorphologyBenchmarks(), ThresholdBenchmarks(),        BlobAnalysisBenchmarks()};
}

namespace {

struct Installed {
    OpCode op;
    std::unique_ptr<Bench::BenchCommand> cmd;
};

// Built on first use and kept until the process ends, as the table's objects must be.
const std::vector<Installed>& Benchmarks() {
    static const std::vector<Installed> benchmarks = [] {
        std::vector<Installed> all;
        for (const auto& family : Bench::AllBenchmarkFamilies())
            for (const Bench::BenchmarkMaker& maker : family)
                all.push_back({maker.op, maker.make(OpCodeName(maker.op))});
        return all;
    }();
    return benchmarks;
}

void PutBenchmarks(MCPCommandTab& cmdTab) {
    for (const Installed& entry : Benchmarks()) cmdTab[entry.op] = entry.cmd.get();
}

}  // namespace

void InstallBenchmarks() {
    // The library start-up builds the table; the objects hold images, and the first image of a
    // process starts the library, so the start-up must be over before they are made.
    InitLibrary();
    SetBenchmarkInstaller(PutBenchmarks);
    mcpCalib.CreateMCPCommands();
}

}  // namespace QZ_Korvcore_V3
