// Benchmarks that combine a work image with an operand image of the same size.

#include "core/image_operators.h"
#include "ops/multicore/image_not.h"
#include "parallel/bench/benchmark_list.h"

namespace QZ_Korvcore_V3 {
namespace bench {

// Supplies Run for each command that pairs work with operand. It is left open for derivation,
// unlike the commands built on it: division and modulo derive from it to override a preparation
// hook that keeps zeros out of their divisor, while the other operations need no such step and are
// plain aliases. Each lambda has a type of its own, so each alias names a distinct class.
template <auto Operation>
class ImageOperatorCmd : public TwoImageCmd {
public:
    using TwoImageCmd::TwoImageCmd;
    // The lambda gets work by reference and operand as const, so the outcome lands in work and the
    // operand keeps its values for the next run. The compound operators also read work, which
    // makes their outcome depend on what it held before: 12 minus 5 leaves 7, and a second run
    // would leave 2. The NOT command is the exception, as it overwrites work with a value computed
    // from operand alone.
    void Run() override { Operation(work, operand); }
};

}  // namespace bench

using OperatorImageAndIsImageCmd = bench::ImageOperatorCmd<[](Int16Image& work, const Int16Image& op) { work &= op; }>;
using OperatorImageExOrIsImageCmd = bench::ImageOperatorCmd<[](Int16Image& work, const Int16Image& op) { work ^= op; }>;
using OperatorImageMinIsImageCmd = bench::ImageOperatorCmd<[](Int16Image& work, const Int16Image& op) { work -= op; }>;
using OperatorImageMultiplyIsImageCmd =
    bench::ImageOperatorCmd<[](Int16Image& work, const Int16Image& op) { work *= op; }>;
using OperatorImageOrIsImageCmd = bench::ImageOperatorCmd<[](Int16Image& work, const Int16Image& op) { work |= op; }>;
using OperatorImagePlusIsImageCmd = bench::ImageOperatorCmd<[](Int16Image& work, const Int16Image& op) { work += op; }>;
using OperatorImageNotCmd = bench::ImageOperatorCmd<[](Int16Image& work, const Int16Image& op) { work = !op; }>;

// The divisor is the ramp plus 1, never 0.
class OperatorImageDivideIsImageCmd final
    : public bench::ImageOperatorCmd<[](Int16Image& work, const Int16Image& op) { work /= op; }> {
public:
    using ImageOperatorCmd::ImageOperatorCmd;

private:
    void PrepareSource() override { source += 1; }
};

// The divisor is the scaled ramp plus 1, never 0.
class OperatorImageModIsImageCmd final
    : public bench::ImageOperatorCmd<[](Int16Image& work, const Int16Image& op) { work %= op; }> {
public:
    using ImageOperatorCmd::ImageOperatorCmd;

private:
    void PrepareOperand() override { operand += 1; }
};

}  // namespace QZ_Korvcore_V3

namespace QZ_Korvcore_V3::bench {

// The commands live in the enclosing namespace, where lookup from here finds them without a
// qualifier.
std::vector<BenchmarkMaker> TwoImageBenchmarks() {
    return {
        {OpCode::OperatorImageAndIsImage, Make<OperatorImageAndIsImageCmd>},
        {OpCode::OperatorImageDivideIsImage, Make<OperatorImageDivideIsImageCmd>},
        {OpCode::OperatorImageExOrIsImage, Make<OperatorImageExOrIsImageCmd>},
        {OpCode::OperatorImageMinIsImage, Make<OperatorImageMinIsImageCmd>},
        {OpCode::OperatorImageModIsImage, Make<OperatorImageModIsImageCmd>},
        {OpCode::OperatorImageMultiplyIsImage, Make<OperatorImageMultiplyIsImageCmd>},
        {OpCode::OperatorImageNot, Make<OperatorImageNotCmd>},
        {OpCode::OperatorImageOrIsImage, Make<OperatorImageOrIsImageCmd>},
        {OpCode::OperatorImagePlusIsImage, Make<OperatorImagePlusIsImageCmd>},
    };
}

}  // namespace QZ_Korvcore_V3::bench
