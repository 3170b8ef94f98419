// Benchmarks of operations that change an image in place.

#include "ops/borders_draw/fill_and_count.h"
#include "ops/ordinal/point_operations.h"
#include "parallel/bench/benchmark_list.h"

namespace QZ_Korvcore_V3 {

class ClipPixelValueCmd final : public bench::InPlaceCmd {
public:
    explicit ClipPixelValueCmd(std::string name) : InPlaceCmd(std::move(name), bench::kRamp32x120) {}
    void Run() override { ClipPixelValue<short>(work, 5, 200); }
};

class ContrastStretchCmd final : public bench::InPlaceCmd {
public:
    explicit ContrastStretchCmd(std::string name) : InPlaceCmd(std::move(name), bench::kRamp32x50) {}
    void Run() override { ContrastStretch<short>(work, 0, 255); }
};

class SetAllPixelsCmd final : public bench::InPlaceCmd {
public:
    explicit SetAllPixelsCmd(std::string name)
        : InPlaceCmd(std::move(name), bench::TestImage{5, bench::kRamp32x120.ramp}) {}
    void Run() override { SetAllPixels<short>(work, 0); }
};

}  // namespace QZ_Korvcore_V3

namespace QZ_Korvcore_V3::bench {

std::vector<BenchmarkMaker> InPlaceBenchmarks() {
    return {
        {OpCode::ClipPixelValue, Make<ClipPixelValueCmd>},
        {OpCode::ContrastStretch, Make<ContrastStretchCmd>},
        {OpCode::SetAllPixels, Make<SetAllPixelsCmd>},
    };
}

}  // namespace QZ_Korvcore_V3::bench
