// Benchmarks of operations that compute a value from an image.

#include <utility>

#include "ops/ordinal/min_max_pixel.h"
#include "parallel/bench/benchmark_list.h"

namespace QZ_Korvcore_V3 {

class MinMaxPixelCmd final : public bench::ValueCmd<std::pair<short, short>> {
public:
    explicit MinMaxPixelCmd(std::string name)
        : ValueCmd(std::move(name), bench::TestImage{2, bench::kRamp32x120.ramp}) {}
    void Run() override { MinMaxPixel(scaled, value.first, value.second); }
};

}  // namespace QZ_Korvcore_V3

namespace QZ_Korvcore_V3::bench {

std::vector<BenchmarkMaker> ValueBenchmarks() {
    return {
        {OpCode::MinMaxPixel, Make<MinMaxPixelCmd>},
    };
}

}  // namespace QZ_Korvcore_V3::bench
