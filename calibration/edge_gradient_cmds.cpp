// Benchmarks of the three per-pixel stages of the gradient edge engine, on two Int16 derivative
// images (gradient scale 1000, minimum edge 50).

#include "calibration/benchmark_list.h"
#include "ops/edges/gradient_engine.h"

namespace QZ_Korvcore_V3::Bench {

namespace {
constexpr short kGradientScale = 1000;
constexpr short kMinEdge = 50;
}  // namespace

// derivY is the scaled ramp (32, 32, 120), derivX a second ramp (23, 23, 187): sums of squares
// on both sides of the square-root table's end.
class GradientStageCmd : public RampResultCmd<Int16Image, Int16Image> {
public:
    explicit GradientStageCmd(std::string name) : RampResultCmd(std::move(name), kRamp32x120) {}
    bool Init(int side) override {
        MakeRampImage(secondSource, side, Ramp{23, 23, 187.0});
        return RampResultCmd::Init(side);
    }
    void Scale(double f) override {
        RampResultCmd::Scale(f);
        Zoom(secondSource, derivX, f, f);
    }
    // Each stage writes the magnitude, the direction or both; an image it leaves empty is not
    // compared.
    void KeepReference() override {
        reference = result;
        directionReference = direction;
    }
    void Verify() override {
        if (result.IsInitialised() && reference != result) Mismatch();
        if (direction.IsInitialised() && directionReference != direction) Mismatch();
    }
    void Free() override {
        RampResultCmd::Free();
        secondSource.Free();
        derivX.Free();
        direction.Free();
        directionReference.Free();
    }

protected:
    Int16Image secondSource, derivX, direction, directionReference;
};

class DGEdgeMagnitudeCmd final : public GradientStageCmd {
public:
    using GradientStageCmd::GradientStageCmd;
    void Run() override { DGEdgeMagnitude(scaled, derivX, result); }
};

class DGEdgeDirectionCmd final : public GradientStageCmd {
public:
    using GradientStageCmd::GradientStageCmd;
    void Run() override { DGEdgeDirection(scaled, derivX, direction, kGradientScale); }
};

class DGEdgeMagAndDirCmd final : public GradientStageCmd {
public:
    using GradientStageCmd::GradientStageCmd;
    void Run() override { DGEdgeMagAndDir(scaled, derivX, result, direction, kGradientScale, kMinEdge); }
};

std::vector<BenchmarkMaker> EdgeGradientBenchmarks() {
    return {
        {OpCode::DGEdgeDirection, Make<DGEdgeDirectionCmd>},
        {OpCode::DGEdgeMagAndDir, Make<DGEdgeMagAndDirCmd>},
        {OpCode::DGEdgeMagnitude, Make<DGEdgeMagnitudeCmd>},
    };
}

}  // namespace QZ_Korvcore_V3::Bench
