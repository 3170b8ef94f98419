// Benchmarks of the rotations, the warp, and the bilinear forms of the ordinal geometry.

#include <cmath>

#include "calibration/benchmark_list.h"
#include "core/coordinates.h"
#include "core/xy_coord.h"
#include "ops/geometry/bilinear.h"
#include "ops/geometry/rotation.h"
#include "ops/geometry/rotation_full.h"
#include "ops/geometry/warp.h"

namespace QZ_Korvcore_V3::Bench {

// Wraps geometric transforms of 16-bit ramp images as benchmark commands. The commands built on
// RampResultCmd pass its scaled or source image to the transform in Run and leave the output in
// result. WarpNearestCmd keeps its own images and factor instead, so it defines the whole cycle
// itself: Init, then Scale, then Run, with KeepReference before Verify. The function at the end
// ties the classes to their op codes.
class RotateNearestCmd final : public RampResultCmd<Int16Image, Int16Image> {
public:
    explicit RotateNearestCmd(std::string name) : RampResultCmd(std::move(name), kRamp128x120) {}
    void Run() override {
        // The centre comes from integer division, so an odd size rounds down: a width of 101 gives
        // x = 50.
        Rotate(scaled, result, XYCoord{scaled.GetWidth() / 2, scaled.GetHeight() / 2}, 0.7, short{0});
    }
};

class RotateFullNearestCmd final : public RampResultCmd<Int16Image, Int16Image> {
public:
    explicit RotateFullNearestCmd(std::string name) : RampResultCmd(std::move(name), kRamp128x120) {}
    void Run() override { RotateFull(scaled, result, 0.7, short{0}); }
};

// The source stays at full size; a scale shrinks the result and the quadrilateral it samples.
class WarpNearestCmd final : public BenchCommand {
public:
    using BenchCommand::BenchCommand;
    bool Init(int s) override {
        side = s;
        MakeRampImage(source, side, kRamp128x120.ramp);
        // The corners are set for the full side and pulled slightly inward at the left top and
        // right bottom, so the quadrilateral is not a plain rectangle. For a side of 100 they are
        // (1, 1), (99, 0), (0, 99) and (98, 98).
        leftTop = {1, 1};
        rightTop = {side - 1.0, 0};
        leftBottom = {0, side - 1.0};
        rightBottom = {side - 2.0, side - 2.0};
        return true;
    }
    void Scale(double f) override { factor = f; }
    // Nothing needs restoring between runs, because Run reads source and writes only result.
    void Reset() override {}
    void Run() override {
        const int n = Size();
        // leftTop is passed unscaled and stays at (1, 1), while the other corners shrink with the
        // factor. With a side of 100 and a factor of 0.5, the right top becomes (49.5, 0), the
        // right bottom (49, 49), and n is 50.
        Warp(source, result, TransformDirection::ForwardT, leftTop, Scaled(rightTop), Scaled(leftBottom),
             Scaled(rightBottom), n, n, short{0});
    }
    void KeepReference() override { reference = result; }
    void Verify() override {
        if (reference != result) Mismatch();
    }
    // Derived from the side and the factor, not from result, so the count is already right before
    // the first Run.
    int GetNrPixels() override { return Size() * Size(); }
    void Free() override {
        source.Free();
        result.Free();
        reference.Free();
    }

private:
    // The cast drops the fraction: a side of 101 at factor 0.5 gives 50. Run and GetNrPixels both
    // use this, so the counted size matches the requested one.
    int Size() const { return static_cast<int>(side * factor); }
    Coord2D Scaled(const Coord2D& c) const { return {factor * c.x, factor * c.y}; }

    Int16Image source, result, reference;
    Coord2D leftTop, rightTop, leftBottom, rightBottom;
    double factor = 1.0;
    int side = 0;
};

namespace {
// The nearest commands leave this argument out; for Rotate and RotateFull it is the only
// difference between the two forms.
constexpr PixelInterpolation kBilinear = PixelInterpolation::BilinearPixelInterpolation;
}  // namespace

class RotateBilinearCmd final : public RampResultCmd<Int16Image, Int16Image> {
public:
    explicit RotateBilinearCmd(std::string name) : RampResultCmd(std::move(name), kRamp128x120) {}
    void Run() override {
        Rotate(scaled, result, XYCoord{scaled.GetWidth() / 2, scaled.GetHeight() / 2}, 0.7, short{0}, kBilinear);
    }
};

class RotateFullBilinearCmd final : public RampResultCmd<Int16Image, Int16Image> {
public:
    explicit RotateFullBilinearCmd(std::string name) : RampResultCmd(std::move(name), kRamp128x120) {}
    void Run() override { RotateFull(scaled, result, 0.7, short{0}, kBilinear); }
};

class OpticalCorrectionBilinearCmd final : public RampResultCmd<Int16Image, Int16Image> {
public:
    explicit OpticalCorrectionBilinearCmd(std::string name) : RampResultCmd(std::move(name), kRamp128x120) {}
    void Run() override { OpticalCorrection(scaled, result, 0.000001, 0.0, 0.0, short{0}, kBilinear); }
};

// The zoom itself is timed: Scale only keeps the factor, and the result's pixels are counted.
class ZoomBilinearCmd final : public RampResultCmd<Int16Image, Int16Image> {
public:
    explicit ZoomBilinearCmd(std::string name) : RampResultCmd(std::move(name), kRamp32x120) {}
    // The base class's Scale is not called, so Run must read source and not scaled.
    void Scale(double f) override { factor_ = f; }
    void Run() override { Zoom(source, result, factor_, factor_, kBilinear); }
    // Reads the size of the last output, so it belongs after a Run with the current factor.
    int GetNrPixels() override { return PixelCount(result); }

private:
    double factor_ = 1.0;
};

// The source quadrilateral of the scaled image straightened into an image of its size.
class WarpBilinearCmd final : public RampResultCmd<Int16Image, Int16Image> {
public:
    explicit WarpBilinearCmd(std::string name) : RampResultCmd(std::move(name), kRamp128x120) {}
    void Run() override {
        const double w = scaled.GetWidth(), h = scaled.GetHeight();
        // The corners follow from the scaled image's own size, unlike WarpNearestCmd, which
        // multiplies full-size corners: a width of 50 gives x = 49 here, not 49.5. Corners take
        // the width as x, but the output size is passed height first.
        Warp(scaled, result, TransformDirection::ForwardT, Coord2D{1, 1}, Coord2D{w - 1, 0}, Coord2D{0, h - 1},
             Coord2D{w - 2, h - 2}, scaled.GetHeight(), scaled.GetWidth(), short{0}, kBilinear);
    }
};

// Op code and class are paired by hand, and a swapped pair would still compile. A new command
// needs an entry here to be offered to the caller.
std::vector<BenchmarkMaker> GeometryTransformBenchmarks() {
    return {
        {OpCode::RotateFullNearest, Make<RotateFullNearestCmd>},
        {OpCode::RotateNearest, Make<RotateNearestCmd>},
        {OpCode::WarpNearest, Make<WarpNearestCmd>},
        {OpCode::OpticalCorrectionBilinear, Make<OpticalCorrectionBilinearCmd>},
        {OpCode::RotateBilinear, Make<RotateBilinearCmd>},
        {OpCode::RotateFullBilinear, Make<RotateFullBilinearCmd>},
        {OpCode::WarpBilinear, Make<WarpBilinearCmd>},
        {OpCode::ZoomBilinear, Make<ZoomBilinearCmd>},
    };
}

}  // namespace QZ_Korvcore_V3::Bench
