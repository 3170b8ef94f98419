#pragma once
// The shapes the benchmarks share. A benchmark prepares its images outside the timed Run, so
// Run makes exactly one library call; the shapes differ in what Run reads and writes:
//   InPlaceCmd   changes a work image that Reset restores from the scaled source;
//   ResultCmd    writes a result image from the scaled source (RampResultCmd: a ramp source);
//   ValueCmd     stores a value computed from the scaled source;
//   TwoImageCmd  combines a work image with an operand of the same size.
// Each concrete benchmark names its operation in its class and overrides Run (and, where its
// operation needs it, the preparation).

#include <functional>
#include <string>
#include <utility>

#include "base/error.h"
#include "calibration/test_images.h"
#include "core/image_classes.h"
#include "ops/geometry/zoom.h"
#include "parallel/mcp_calib.h"

namespace QZ_Korvcore_V3::Bench {

// What Init builds: the ramp on a square of side·sizeFactor.
struct TestImage {
    int sizeFactor;
    Ramp ramp;
};

inline constexpr TestImage kRamp32x50{1, {32, 32, 50.0}};
inline constexpr TestImage kRamp32x120{1, {32, 32, 120.0}};
inline constexpr TestImage kRamp128x120{1, {128, 128, 120.0}};
inline constexpr TestImage kDoubleRamp32x120{2, kRamp32x120.ramp};

class BenchCommand : public MCPCommand {
public:
    using MCPCommand::MCPCommand;
    virtual ~BenchCommand() = default;

protected:
    // The mismatch of a parallel run, under the operation's name.
    void Mismatch() const { RaiseOrDefer(Name(), "MCP result != single core"); }
};

// The images of an operation that changes one image in place: Init makes `source`, Run changes
// `work`, which Reset restores from the scaled source before every run.
template <class Img>
class InPlaceImagesCmd : public BenchCommand {
public:
    using BenchCommand::BenchCommand;
    void Scale(double f) override { Zoom(source, scaled, f, f); }
    void Reset() override { work = scaled; }
    void KeepReference() override { reference = work; }
    void Verify() override {
        if (reference != work) Mismatch();
    }
    int GetNrPixels() override { return PixelCount(scaled); }
    void Free() override {
        source.Free();
        scaled.Free();
        work.Free();
        reference.Free();
    }

protected:
    Img source, scaled, work, reference;
};

// In place on an Int16 ramp image.
class InPlaceCmd : public InPlaceImagesCmd<Int16Image> {
public:
    InPlaceCmd(std::string name, TestImage test) : InPlaceImagesCmd(std::move(name)), test_(test) {}
    bool Init(int side) override {
        MakeRampImage(source, side * test_.sizeFactor, test_.ramp);
        return true;
    }

private:
    TestImage test_;
};

// Source and scaled images of type S, result and reference of type D.
template <class S, class D>
class ResultCmd : public BenchCommand {
public:
    ResultCmd(std::string name, TestImage test) : BenchCommand(std::move(name)), test_(test) {}
    bool Init(int side) override {
        MakeSource(side * test_.sizeFactor, test_.ramp);
        return true;
    }
    void Scale(double f) override { Zoom(source, scaled, f, f); }
    void Reset() override {}
    void KeepReference() override { reference = result; }
    void Verify() override {
        if (reference != result) Mismatch();
    }
    int GetNrPixels() override { return PixelCount(scaled); }
    void Free() override {
        source.Free();
        scaled.Free();
        result.Free();
        reference.Free();
    }

protected:
    virtual void MakeSource(int side, const Ramp& ramp) = 0;

    S source, scaled;
    D result, reference;

private:
    TestImage test_;
};

// A ResultCmd whose (ordinal) source is the ramp itself.
template <class S, class D>
class RampResultCmd : public ResultCmd<S, D> {
public:
    using ResultCmd<S, D>::ResultCmd;

protected:
    void MakeSource(int side, const Ramp& ramp) override { MakeRampImage(this->source, side, ramp); }
};

// A value V computed from the scaled image; Differ(reference, value) decides the mismatch (by
// default V's !=: a NaN differs).
template <class V, class Differ = std::not_equal_to<V>>
class ValueCmd : public BenchCommand {
public:
    ValueCmd(std::string name, TestImage test, V initial = V{})
        : BenchCommand(std::move(name)), value(initial), reference(initial), test_(test) {}
    bool Init(int side) override {
        MakeRampImage(source, side * test_.sizeFactor, test_.ramp);
        return true;
    }
    void Scale(double f) override { Zoom(source, scaled, f, f); }
    void Reset() override {}
    void KeepReference() override { reference = value; }
    void Verify() override {
        if (Differ{}(reference, value)) Mismatch();
    }
    int GetNrPixels() override { return PixelCount(scaled); }
    void Free() override {
        source.Free();
        scaled.Free();
    }

protected:
    Int16Image source, scaled;
    V value, reference;

private:
    TestImage test_;
};

// The operand is the scaled source (ramp 32, 32, 120); the work image starts as the scaled
// second source (ramp 23, 23, 187) before every run.
class TwoImageCmd : public BenchCommand {
public:
    using BenchCommand::BenchCommand;
    bool Init(int side) override {
        MakeRampImage(source, side, Ramp{32, 32, 120.0});
        MakeRampImage(second, side, Ramp{23, 23, 187.0});
        PrepareSource();
        return true;
    }
    void Scale(double f) override {
        Zoom(source, operand, f, f);
        Zoom(second, scaledSecond, f, f);
        PrepareOperand();
    }
    void Reset() override { work = scaledSecond; }
    void KeepReference() override { reference = work; }
    void Verify() override {
        if (reference != work) Mismatch();
    }
    int GetNrPixels() override { return PixelCount(scaledSecond); }
    void Free() override {
        source.Free();
        second.Free();
        operand.Free();
        scaledSecond.Free();
        work.Free();
        reference.Free();
    }

protected:
    // Operations that divide keep zero out of their divisor here.
    virtual void PrepareSource() {}
    virtual void PrepareOperand() {}

    Int16Image source, second, operand, scaledSecond, work, reference;
};

}  // namespace QZ_Korvcore_V3::Bench
