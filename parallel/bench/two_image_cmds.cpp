// Benchmarks that combine two images of the same size.

#include "ops/multicore/image_not.h"
#include "parallel/bench/benchmark_list.h"

namespace QZ_Korvcore_V3 {

class OperatorImageNotCmd final : public bench::TwoImageCmd {
public:
    using TwoImageCmd::TwoImageCmd;
    void Run() override { work = !operand; }
};

}  // namespace QZ_Korvcore_V3

namespace QZ_Korvcore_V3::bench {

std::vector<BenchmarkMaker> TwoImageBenchmarks() {
    return {
        {OpCode::OperatorImageNot, Make<OperatorImageNotCmd>},
    };
}

}  // namespace QZ_Korvcore_V3::bench
