// Benchmarks of the mask filters and of binary morphology that share their rows out under the
// multi-core rule, each with the full 3 x 3 square the rule's weight is measured against.

#include <algorithm>
#include <vector>

#include "calibration/benchmark_list.h"
#include "ops/filters/convolution.h"
#include "ops/filters/extreme_filters.h"
#include "ops/morphology/dilation_erosion.h"

namespace QZ_Korvcore_V3::Bench {
namespace {
// Built once, at the first call, and shared by the five benchmarks here; callers get a const
// reference that stays valid until the process ends.
const Mask<int>& Square3() {
    static const Mask<int> square(3, 3, 1, 1, std::vector<int>(9, 1));
    return square;
}

// The square needs three rows and columns; a smaller scaled image is only copied.
template <class Img, class Filter>
void Filtered(const Img& src, Img& dest, Filter filter) {
    // Scale may shrink the image below the mask: 2 x 40 is copied, 3 x 3 is filtered. The copy
    // still fills dest, so Verify has a result to compare.
    if (src.GetHeight() < 3 || src.GetWidth() < 3) dest = src;
    else filter(src, dest, Square3());
}
}  // namespace

class ConvolutionCmd final : public RampResultCmd<Int16Image, Int16Image> {
public:
    explicit ConvolutionCmd(std::string name) : RampResultCmd(std::move(name), kRamp32x120) {}
    void Run() override {
        // The 9 equals the sum of the square's nine ones; keep the two in step when the mask
        // changes.
        Filtered(scaled, result, [](const auto& s, auto& d, const Mask<int>& m) { Convolution(s, d, 9, EdgeCopy, m); });
    }
};

class MaximumFilterCmd final : public RampResultCmd<Int16Image, Int16Image> {
public:
    explicit MaximumFilterCmd(std::string name) : RampResultCmd(std::move(name), kRamp32x120) {}
    void Run() override {
        Filtered(scaled, result, [](const auto& s, auto& d, const Mask<int>& m) { MaximumFilter(s, d, EdgeCopy, m); });
    }
};

class MinimumFilterCmd final : public RampResultCmd<Int16Image, Int16Image> {
public:
    explicit MinimumFilterCmd(std::string name) : RampResultCmd(std::move(name), kRamp32x120) {}
    void Run() override {
        Filtered(scaled, result, [](const auto& s, auto& d, const Mask<int>& m) { MinimumFilter(s, d, EdgeCopy, m); });
    }
};

// Morphology reads object pixels of 1: the ramp's upper half.
class BinaryRampCmd : public ResultCmd<Int16Image, Int16Image> {
public:
    explicit BinaryRampCmd(std::string name) : ResultCmd(std::move(name), kRamp32x120) {}

protected:
    // Runs in Init, so the ramp is already reduced to 0 and 1 when Scale zooms it.
    void MakeSource(int side, const Ramp& ramp) override {
        MakeRampImage(source, side, ramp);
        short* p = source.GetFirstPixelPtr();
        // Written back in place over all pixels as one run, which std::transform allows when
        // output and input start together. The comparison is strict: 120 becomes 0, 121 becomes 1.
        std::transform(p, p + PixelCount(source), p, [](short v) { return static_cast<short>(v > 120 ? 1 : 0); });
    }
};

class DilationCmd final : public BinaryRampCmd {
public:
    using BinaryRampCmd::BinaryRampCmd;
    void Run() override {
        // Unlike the three filters above, Dilation and Erosion take no EdgeCopy argument, only the
        // mask.
        Filtered(scaled, result, [](const auto& s, auto& d, const Mask<int>& m) { Dilation(s, d, m); });
    }
};

class ErosionCmd final : public BinaryRampCmd {
public:
    using BinaryRampCmd::BinaryRampCmd;
    void Run() override {
        Filtered(scaled, result, [](const auto& s, auto& d, const Mask<int>& m) { Erosion(s, d, m); });
    }
};

// The classes differ only in source and operation: the first three filters read the plain ramp,
// the two morphology ones its binary form, all from the same kRamp32x120 settings.
std::vector<BenchmarkMaker> FilterMorphologyBenchmarks() {
    return {
        {OpCode::Convolution, Make<ConvolutionCmd>},
        {OpCode::Dilation, Make<DilationCmd>},
        {OpCode::Erosion, Make<ErosionCmd>},
        {OpCode::MaximumFilter, Make<MaximumFilterCmd>},
        {OpCode::MinimumFilter, Make<MinimumFilterCmd>},
    };
}

}  // namespace QZ_Korvcore_V3::Bench
