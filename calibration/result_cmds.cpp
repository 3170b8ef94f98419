// Benchmarks of operations that write a result image and leave their source alone.

#include "calibration/benchmark_list.h"
#include "core/xy_coord.h"
#include "ops/convert/ord_rgb_conversion.h"
#include "ops/geometry/fish_eye.h"
#include "ops/geometry/optical_correction.h"
#include "ops/geometry/roi_insert.h"
#include "ops/geometry/zoom.h"
#include "ops/ordinal/ord_image_conversion.h"

namespace QZ_Korvcore_V3::Bench {

// Runs conversions, region copying and geometric corrections as benchmark commands that read one
// image and write another. The template arguments of RampResultCmd name the source and result
// types, so a conversion differs from the rest only in its types and its call. Run normally reads
// the scaled image; the zoom reads source, because scaling is the work it measures.
class OrdImageConversionCmd final : public RampResultCmd<ByteImage, Int16Image> {
public:
    explicit OrdImageConversionCmd(std::string name) : RampResultCmd(std::move(name), kRamp32x120) {}
    void Run() override { OrdImageTConversion(scaled, result); }
};

class ConvertOrdToRGB161616ImageCmd final : public RampResultCmd<Int16Image, RGB161616Image> {
public:
    explicit ConvertOrdToRGB161616ImageCmd(std::string name) : RampResultCmd(std::move(name), kRamp128x120) {}
    void Run() override { ConvertOrdToRGB161616Image(scaled, result); }
};

class ConvertOrdToRGB888ImageCmd final : public RampResultCmd<Int16Image, RGB888Image> {
public:
    explicit ConvertOrdToRGB888ImageCmd(std::string name) : RampResultCmd(std::move(name), kRamp128x120) {}
    void Run() override { ConvertOrdToRGB888Image(scaled, result); }
};

class ROICmd final : public RampResultCmd<Int16Image, Int16Image> {
public:
    explicit ROICmd(std::string name)
        : RampResultCmd(std::move(name), TestImage{2, kRamp32x120.ramp}) {}
    void Run() override {
        // The region starts at the origin and is one row and one column smaller than the image, so
        // it is a true part of it: 100 x 100 gives 99 x 99. An image one pixel wide or high would
        // leave an empty region.
        ROI(scaled, result, XYCoord{0, 0}, HeightWidth(scaled.GetHeight() - 1, scaled.GetWidth() - 1));
    }
};

class FishEyeCmd final : public RampResultCmd<Int16Image, Int16Image> {
public:
    // Uses a ramp of its own with 64 x 64 tiles, whose two terms of up to 120 add to at most 240.
    explicit FishEyeCmd(std::string name) : RampResultCmd(std::move(name), TestImage{1, {64, 64, 120.0}}) {}
    void Run() override {
        // The output is asked for at the size of the scaled image, height before width.
        FishEye(scaled, result, scaled.GetHeight(), scaled.GetWidth(), 0.0033, 1.0, short{0},
                PixelInterpolation::BilinearPixelInterpolation);
    }
};

class OpticalCorrectionNearestCmd final : public RampResultCmd<Int16Image, Int16Image> {
public:
    explicit OpticalCorrectionNearestCmd(std::string name) : RampResultCmd(std::move(name), kRamp128x120) {}
    // The coefficients and the ramp equal those of OpticalCorrectionBilinearCmd, so the two
    // commands differ only in the interpolation.
    void Run() override { OpticalCorrection(scaled, result, 0.000001, 0.0, 0.0, short{0}); }
};

// The zoom itself is timed: Scale only keeps the factor, and the result's pixels are counted.
class ZoomNearestCmd final : public RampResultCmd<Int16Image, Int16Image> {
public:
    explicit ZoomNearestCmd(std::string name) : RampResultCmd(std::move(name), kRamp32x120) {}
    void Scale(double f) override { factor_ = f; }
    // One factor serves both directions, which keeps the proportions of the image.
    void Run() override { Zoom(source, result, factor_, factor_); }
    // Valid only after Run, since result holds the output of the last factor that was run.
    int GetNrPixels() override { return PixelCount(result); }

private:
    double factor_ = 1.0;
};

// A class above reaches the caller only through an entry here, and the pairing with its op code is
// not checked by the compiler.
std::vector<BenchmarkMaker> ResultBenchmarks() {
    return {
        {OpCode::OrdImageConversion, Make<OrdImageConversionCmd>},
        {OpCode::ConvertOrdToRGB161616Image, Make<ConvertOrdToRGB161616ImageCmd>},
        {OpCode::ConvertOrdToRGB888Image, Make<ConvertOrdToRGB888ImageCmd>},
        {OpCode::ROI, Make<ROICmd>},
        {OpCode::FishEye, Make<FishEyeCmd>},
        {OpCode::OpticalCorrectionNearest, Make<OpticalCorrectionNearestCmd>},
        {OpCode::ZoomNearest, Make<ZoomNearestCmd>},
    };
}

}  // namespace QZ_Korvcore_V3::Bench
