// Benchmarks of operations that change an image in place.

#include "core/image_operators.h"
#include "ops/borders_draw/fill_and_count.h"
#include "ops/ordinal/point_operations.h"
#include "parallel/bench/benchmark_list.h"

namespace QZ_Korvcore_V3::Bench {

// An in-place operation on the ramp 32, 32, 120.
template <auto Operation>
class RampInPlaceCmd final : public InPlaceCmd {
public:
    // The ramp is the sum of two terms of at most 120, so its values lie between 0 and 240. The
    // clip to 5 and 200 therefore has pixels to change at both ends, and multiplying by 10 reaches
    // at most 2400, well inside a short.
    explicit RampInPlaceCmd(std::string name) : InPlaceCmd(std::move(name), kRamp32x120) {}
    // A run changes its own input: a pixel of 120 divided by 10 is 12 after one run and would be 1
    // after a second. Runs are comparable only when work is put back between them, which this
    // class does not do itself. Operation is a template constant, so the call is bound at compile
    // time.
    void Run() override { Operation(work); }
};

using ClipPixelValueCmd = RampInPlaceCmd<[](Int16Image& work) { ClipPixelValue<short>(work, 5, 200); }>;
using OperatorImageAndIsPixelCmd = RampInPlaceCmd<[](Int16Image& work) { work &= 1; }>;
using OperatorImageDivideIsPixelCmd = RampInPlaceCmd<[](Int16Image& work) { work /= 10; }>;
using OperatorImageExOrIsPixelCmd = RampInPlaceCmd<[](Int16Image& work) { work ^= 10; }>;
using OperatorImageMinIsPixelCmd = RampInPlaceCmd<[](Int16Image& work) { work -= 10; }>;
using OperatorImageModIsPixelCmd = RampInPlaceCmd<[](Int16Image& work) { work %= 10; }>;
using OperatorImageMultiplyIsPixelCmd = RampInPlaceCmd<[](Int16Image& work) { work *= 10; }>;
using OperatorImageOrIsPixelCmd = RampInPlaceCmd<[](Int16Image& work) { work |= 10; }>;
using OperatorImagePlusIsPixelCmd = RampInPlaceCmd<[](Int16Image& work) { work += 10; }>;

// Not an alias of RampInPlaceCmd, because that template fixes the ramp to kRamp32x120 and this
// command needs another one.
class ContrastStretchCmd final : public InPlaceCmd {
public:
    explicit ContrastStretchCmd(std::string name) : InPlaceCmd(std::move(name), kRamp32x50) {}
    void Run() override { ContrastStretch<short>(work, 0, 255); }
};

class SetAllPixelsCmd final : public InPlaceCmd {
public:
    // Takes only the ramp from kRamp32x120 and pairs it with a first value of its own, so it
    // cannot use RampInPlaceCmd either.
    explicit SetAllPixelsCmd(std::string name)
        : InPlaceCmd(std::move(name), TestImage{5, kRamp32x120.ramp}) {}
    void Run() override { SetAllPixels<short>(work, 0); }
};

// An operation defined above reaches the caller only through its row here.
std::vector<BenchmarkMaker> InPlaceBenchmarks() {
    return {
        {OpCode::ClipPixelValue, Make<ClipPixelValueCmd>},
        {OpCode::ContrastStretch, Make<ContrastStretchCmd>},
        {OpCode::OperatorImageAndIsPixel, Make<OperatorImageAndIsPixelCmd>},
        {OpCode::OperatorImageDivideIsPixel, Make<OperatorImageDivideIsPixelCmd>},
        {OpCode::OperatorImageExOrIsPixel, Make<OperatorImageExOrIsPixelCmd>},
        {OpCode::OperatorImageMinIsPixel, Make<OperatorImageMinIsPixelCmd>},
        {OpCode::OperatorImageModIsPixel, Make<OperatorImageModIsPixelCmd>},
        {OpCode::OperatorImageMultiplyIsPixel, Make<OperatorImageMultiplyIsPixelCmd>},
        {OpCode::OperatorImageOrIsPixel, Make<OperatorImageOrIsPixelCmd>},
        {OpCode::OperatorImagePlusIsPixel, Make<OperatorImagePlusIsPixelCmd>},
        {OpCode::SetAllPixels, Make<SetAllPixelsCmd>},
    };
}

}  // namespace QZ_Korvcore_V3::Bench
