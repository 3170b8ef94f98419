// Benchmarks of the nearest-pixel rotations and the warp.

#include <cmath>

#include "core/coordinates.h"
#include "core/xy_coord.h"
#include "ops/geometry/rotation.h"
#include "ops/geometry/rotation_full.h"
#include "ops/geometry/warp.h"
#include "parallel/bench/benchmark_list.h"

namespace QZ_Korvcore_V3::Bench {

// The pivot is recomputed from the scaled image on every run, so it stays in the middle at each
// size; the halves are integer divisions, so a width of 5 puts it at x = 2.
class RotateNearestCmd final : public RampResultCmd<Int16Image, Int16Image> {
public:
    explicit RotateNearestCmd(std::string name) : RampResultCmd(std::move(name), kRamp128x120) {}
    void Run() override {
        Rotate(scaled, result, XYCoord{scaled.GetWidth() / 2, scaled.GetHeight() / 2}, 0.7, short{0});
    }
};

// Shares the ramp, the 0.7 and the last argument of RotateNearestCmd, but hands RotateFull no
// centre.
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
        leftTop = {1, 1};
        rightTop = {side - 1.0, 0};
        leftBottom = {0, side - 1.0};
        rightBottom = {side - 2.0, side - 2.0};
        return true;
    }
    // Only records the factor: Run applies it to the corners and to the result's size, so no
    // scaled copy of source is kept.
    void Scale(double f) override { factor = f; }
    void Reset() override {}
    void Run() override {
        const int n = Size();
        // The left top corner stays at (1, 1) at every scale while the other three shrink. With
        // side 100 and factor 0.5, n is 50, the right top is (49.5, 0) and the right bottom (49,
        // 49).
        Warp(source, result, TransformDirection::ForwardT, leftTop, Scaled(rightTop), Scaled(leftBottom),
             Scaled(rightBottom), n, n, short{0});
    }
    void KeepReference() override { reference = result; }
    void Verify() override {
        if (reference != result) Mismatch();
    }
    // Counts the result's pixels, not the source's: 2500 rather than 10000 for side 100 at factor
    // 0.5.
    int GetNrPixels() override { return Size() * Size(); }
    void Free() override {
        source.Free();
        result.Free();
        reference.Free();
    }

private:
    // The cast truncates, so side 101 at factor 0.5 gives 50.
    int Size() const { return static_cast<int>(side * factor); }
    Coord2D Scaled(const Coord2D& c) const { return {factor * c.x, factor * c.y}; }

    Int16Image source, result, reference;
    Coord2D leftTop, rightTop, leftBottom, rightBottom;
    double factor = 1.0;
    int side = 0;
};

std::vector<BenchmarkMaker> GeometryTransformBenchmarks() {
    return {
        {OpCode::RotateFullNearest, Make<RotateFullNearestCmd>},
        {OpCode::RotateNearest, Make<RotateNearestCmd>},
        {OpCode::WarpNearest, Make<WarpNearestCmd>},
    };
}

}  // namespace QZ_Korvcore_V3::Bench
