// Benchmarks of the binary thresholds and the polar unrolling. Threshold's break-even is the
// global threshold the other factors are relative to.

#include "calibration/benchmark_list.h"
#include "core/coordinates.h"
#include "core/transform_options.h"
#include "ops/borders_draw/fill_and_count.h"
#include "ops/geometry/polar_stretch.h"
#include "ops/ordinal/thresholds.h"

namespace QZ_Korvcore_V3::Bench {

class ThresholdCmd final : public InPlaceCmd {
public:
    explicit ThresholdCmd(std::string name) : InPlaceCmd(std::move(name), kRamp32x120) {}
    void Run() override { Threshold<short>(work, 0, 128); }
};

class ThresholdSimpleCmd final : public InPlaceCmd {
public:
    explicit ThresholdSimpleCmd(std::string name) : InPlaceCmd(std::move(name), kRamp32x120) {}
    void Run() override { ThresholdSimple<short>(work, 128, ObjectBrightness::DarkObject); }
};

// Against a threshold image of the scaled size holding 120 everywhere.
class ThresholdLocalCmd final : public InPlaceCmd {
public:
    explicit ThresholdLocalCmd(std::string name) : InPlaceCmd(std::move(name), kRamp32x120) {}
    void Reset() override {
        InPlaceCmd::Reset();
        thresholds = scaled;
        SetAllPixels(thresholds, short{120});
    }
    void Run() override { ThresholdLocal<short>(work, thresholds, ObjectBrightness::BrightObject); }
    void Free() override {
        InPlaceCmd::Free();
        thresholds.Free();
    }

private:
    Int16Image thresholds;
};

// As many radii as rows and angles as columns around the middle; counted by its result.
class PolarStretchCmd final : public RampResultCmd<Int16Image, Int16Image> {
public:
    explicit PolarStretchCmd(std::string name) : RampResultCmd(std::move(name), kRamp32x120) {}
    void Run() override {
        const Coord2D centre{static_cast<double>(scaled.GetHeight() / 2), static_cast<double>(scaled.GetWidth() / 2)};
        PolarStretch<short>(scaled, result, centre, 0.0, 3.14, scaled.GetHeight(), scaled.GetWidth(), 0,
                            PixelInterpolation::BilinearPixelInterpolation);
    }
    int GetNrPixels() override { return PixelCount(result); }
};

std::vector<BenchmarkMaker> ThresholdBenchmarks() {
    return {
        {OpCode::Threshold, Make<ThresholdCmd>},
        {OpCode::ThresholdLocal, Make<ThresholdLocalCmd>},
        {OpCode::ThresholdSimple, Make<ThresholdSimpleCmd>},
        {OpCode::PolarStretch, Make<PolarStretchCmd>},
    };
}

}  // namespace QZ_Korvcore_V3::Bench
