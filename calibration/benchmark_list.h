#pragma once
// The benchmark classes by family. Each family lists its classes with the code they serve; the
// object of a class is constructed with its code's name.

#include <memory>
#include <string>
#include <vector>

#include "calibration/bench_command.h"
#include "parallel/op_code.h"

namespace QZ_Korvcore_V3::Bench {

struct BenchmarkMaker {
    OpCode op;
    std::unique_ptr<BenchCommand> (*make)(std::string name);
};

template <class C>
std::unique_ptr<BenchCommand> Make(std::string name) {
    return std::make_unique<C>(std::move(name));
}

std::vector<BenchmarkMaker> InPlaceBenchmarks();
std::vector<BenchmarkMaker> ResultBenchmarks();
std::vector<BenchmarkMaker> ValueBenchmarks();
std::vector<BenchmarkMaker> TwoImageBenchmarks();
std::vector<BenchmarkMaker> ColourConversionBenchmarks();
std::vector<BenchmarkMaker> GeometryTransformBenchmarks();
std::vector<BenchmarkMaker> PatternBinningBenchmarks();
std::vector<BenchmarkMaker> LabellingBenchmarks();
std::vector<BenchmarkMaker> EdgeGradientBenchmarks();
std::vector<BenchmarkMaker> FilterMorphologyBenchmarks();
std::vector<BenchmarkMaker> ThresholdBenchmarks();
std::vector<BenchmarkMaker> BlobAnalysisBenchmarks();

// Every family above, in installation order: a new family joins this one list.
std::vector<std::vector<BenchmarkMaker>> AllBenchmarkFamilies();

}  // namespace QZ_Korvcore_V3::Bench
