// Benchmarks that combine a work image with an operand image of the same size.

#include "calibration/benchmark_list.h"
#include "core/image_not.h"
#include "core/image_operators.h"
#include "ops/integer/integer_point_ops.h"
#include "ops/ordinal/powers.h"
#include "ops/ordinal/two_image_operations.h"

namespace QZ_Korvcore_V3::Bench {

// Turns a two-image operation, given as a captureless lambda, into a benchmark command whose Run
// applies it to work and operand. Plain operations are aliases of the template. The divisions and
// remainders derive from it, which is why it is not final, and override a hook that lifts the
// divisor: the ramp is 0 at pixel (0, 0), and integer division by 0 is undefined. Two of them
// shift source, so the shift precedes scaling, while OperatorImageModIsImageCmd shifts the
// finished operand.
template <auto Operation>
class ImageOperatorCmd : public TwoImageCmd {
public:
    using TwoImageCmd::TwoImageCmd;
    // Work is the left side and takes the outcome; the lambdas receive operand as const, so it can
    // serve further runs unchanged. Work is used up by a run and has to be restored before the
    // next one, except for OperatorImageNotCmd, which assigns !op and never reads the old pixels
    // of work.
    void Run() override { Operation(work, operand); }
};

using DifferenceCmd = ImageOperatorCmd<[](Int16Image& work, const Int16Image& op) { Difference<short>(work, op); }>;
using MaxCmd = ImageOperatorCmd<[](Int16Image& work, const Int16Image& op) { Max<short>(work, op); }>;
using MeanCmd = ImageOperatorCmd<[](Int16Image& work, const Int16Image& op) { Mean<short>(work, op); }>;
using MinCmd = ImageOperatorCmd<[](Int16Image& work, const Int16Image& op) { Min<short>(work, op); }>;
using PowCmd = ImageOperatorCmd<[](Int16Image& work, const Int16Image& op) { Pow<short>(work, op); }>;
using OperatorImageAndIsImageCmd = ImageOperatorCmd<[](Int16Image& work, const Int16Image& op) { work &= op; }>;
using OperatorImageExOrIsImageCmd = ImageOperatorCmd<[](Int16Image& work, const Int16Image& op) { work ^= op; }>;
using OperatorImageMinIsImageCmd = ImageOperatorCmd<[](Int16Image& work, const Int16Image& op) { work -= op; }>;
using OperatorImageMultiplyIsImageCmd =
    ImageOperatorCmd<[](Int16Image& work, const Int16Image& op) { work *= op; }>;
using OperatorImageOrIsImageCmd = ImageOperatorCmd<[](Int16Image& work, const Int16Image& op) { work |= op; }>;
using OperatorImagePlusIsImageCmd = ImageOperatorCmd<[](Int16Image& work, const Int16Image& op) { work += op; }>;
using OperatorImageNotCmd = ImageOperatorCmd<[](Int16Image& work, const Int16Image& op) { work = !op; }>;

// The divisor is the ramp plus 1, never 0.
class OperatorImageDivideIsImageCmd final
    : public ImageOperatorCmd<[](Int16Image& work, const Int16Image& op) { work /= op; }> {
public:
    using ImageOperatorCmd::ImageOperatorCmd;

private:
    void PrepareSource() override { source += 1; }
};

// The divisor is the ramp plus 10, never 0.
class RemainderCmd final
    : public ImageOperatorCmd<[](Int16Image& work, const Int16Image& op) { Remainder<short>(work, op); }> {
public:
    using ImageOperatorCmd::ImageOperatorCmd;

private:
    void PrepareSource() override { source += 10; }
};

// The divisor is the scaled ramp plus 1, never 0.
class OperatorImageModIsImageCmd final
    : public ImageOperatorCmd<[](Int16Image& work, const Int16Image& op) { work %= op; }> {
public:
    using ImageOperatorCmd::ImageOperatorCmd;

private:
    void PrepareOperand() override { operand += 1; }
};

// The aliases and the derived classes are listed alike, since Make needs only the type.
// OperatorImageMinIsImage is the subtraction -=, whereas Min calls the function of that name, so
// the two must not be exchanged. A new operation that divides by operand needs a derived class
// with a hook, not a bare alias.
std::vector<BenchmarkMaker> TwoImageBenchmarks() {
    return {
        {OpCode::Difference, Make<DifferenceCmd>},
        {OpCode::Max, Make<MaxCmd>},
        {OpCode::Mean, Make<MeanCmd>},
        {OpCode::Min, Make<MinCmd>},
        {OpCode::Pow, Make<PowCmd>},
        {OpCode::OperatorImageAndIsImage, Make<OperatorImageAndIsImageCmd>},
        {OpCode::OperatorImageDivideIsImage, Make<OperatorImageDivideIsImageCmd>},
        {OpCode::OperatorImageExOrIsImage, Make<OperatorImageExOrIsImageCmd>},
        {OpCode::OperatorImageMinIsImage, Make<OperatorImageMinIsImageCmd>},
        {OpCode::OperatorImageModIsImage, Make<OperatorImageModIsImageCmd>},
        {OpCode::OperatorImageMultiplyIsImage, Make<OperatorImageMultiplyIsImageCmd>},
        {OpCode::OperatorImageNot, Make<OperatorImageNotCmd>},
        {OpCode::OperatorImageOrIsImage, Make<OperatorImageOrIsImageCmd>},
        {OpCode::OperatorImagePlusIsImage, Make<OperatorImagePlusIsImageCmd>},
        {OpCode::Remainder, Make<RemainderCmd>},
    };
}

}  // namespace QZ_Korvcore_V3::Bench
