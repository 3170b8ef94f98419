// Benchmarks of operations that compute a value from an image.

#include <array>
#include <utility>

#include "calibration/benchmark_list.h"
#include "ops/integer/histogram_calculation.h"
#include "ops/integer/integer_point_ops.h"
#include "ops/ordinal/image_statistics.h"
#include "ops/ordinal/min_max_pixel.h"
#include "ops/ordinal/pixel_extremes.h"
#include "ops/ordinal/pixel_sums.h"
#include "ops/ordinal/thresholds.h"

namespace QZ_Korvcore_V3::Bench {
// Runs operations that reduce an image to a number, a pair or a histogram as benchmark commands.
// ValueCmd is given the type of the outcome; Run reads the scaled image and stores the outcome in
// value, where a later comparison can find it. Since the image is only read, runs can follow one
// another without restoring pixels. CalcHistogramROICmd also needs a mask, which it prepares while
// scaling.
class AveragePixelCmd final : public ValueCmd<short> {
public:
    explicit AveragePixelCmd(std::string name) : ValueCmd(std::move(name), kDoubleRamp32x120) {}
    void Run() override { value = AveragePixelT(scaled); }
};

class CountPixelsCmd final : public ValueCmd<int> {
public:
    explicit CountPixelsCmd(std::string name) : ValueCmd(std::move(name), kDoubleRamp32x120) {}
    void Run() override { value = CountPixelTs<short>(scaled, 60, 180); }
};

class LowestButZeroPixelCmd final : public ValueCmd<short> {
public:
    explicit LowestButZeroPixelCmd(std::string name) : ValueCmd(std::move(name), kDoubleRamp32x120) {}
    void Run() override { value = LowestButZeroPixel(scaled); }
};

class MaxPixelCmd final : public ValueCmd<short> {
public:
    explicit MaxPixelCmd(std::string name) : ValueCmd(std::move(name), kDoubleRamp32x120) {}
    void Run() override { value = MaxPixel(scaled); }
};

class MinMaxPixelCmd final : public ValueCmd<std::pair<short, short>> {
public:
    explicit MinMaxPixelCmd(std::string name) : ValueCmd(std::move(name), kDoubleRamp32x120) {}
    // The function returns its two outcomes through references, so the pair gathers them into the
    // single value that the base class handles.
    void Run() override { MinMaxPixel(scaled, value.first, value.second); }
};

class MinPixelCmd final : public ValueCmd<short> {
public:
    explicit MinPixelCmd(std::string name) : ValueCmd(std::move(name), kDoubleRamp32x120) {}
    void Run() override { value = MinPixelT(scaled); }
};

class MinLabelCmd final : public ValueCmd<short> {
public:
    explicit MinLabelCmd(std::string name) : ValueCmd(std::move(name), kDoubleRamp32x120) {}
    void Run() override { value = MinLabel(scaled); }
};

class MinMaxLabelCmd final : public ValueCmd<std::pair<short, short>> {
public:
    explicit MinMaxLabelCmd(std::string name) : ValueCmd(std::move(name), kDoubleRamp32x120) {}
    void Run() override { MinMaxLabel(scaled, value.first, value.second); }
};

// The real sums are locked reductions: every run gives the same bits, so Verify holds them to it.
class SumFloatPixelsCmd final : public ValueCmd<double> {
public:
    explicit SumFloatPixelsCmd(std::string name) : ValueCmd(std::move(name), kDoubleRamp32x120) {}
    void Run() override { value = SumFloatPixels(scaled); }
};

class StandardDeviationCmd final : public ValueCmd<double> {
public:
    explicit StandardDeviationCmd(std::string name) : ValueCmd(std::move(name), kDoubleRamp32x120) {}
    void Run() override { value = StandardDeviation(scaled); }
};

class CalcHistogram0Cmd final : public ValueCmd<std::array<int, 256>> {
public:
    explicit CalcHistogram0Cmd(std::string name) : ValueCmd(std::move(name), kRamp32x120) {}
    // The function gets a bare pointer, so the 256 passed here must equal the length of the array
    // in the class's template argument. The ramp's values, 0 to 240, all fall within those bins.
    void Run() override { CalcHistogram0(scaled, 256, value.data()); }
};

class CalcHistogramCmd final : public ValueCmd<Histogram> {
public:
    // The base class needs a starting value, so an empty histogram is passed in; Run replaces it.
    explicit CalcHistogramCmd(std::string name)
        : ValueCmd(std::move(name), kRamp32x120, Histogram(0, 0, HistogramFrequency)) {}
    void Run() override { value = CalcHistogram(scaled, HistogramFrequency); }
};

class SumIntPixelsCmd final : public ValueCmd<int> {
public:
    // The low ramp peaks at 5 + 5 = 10, which leaves the int sum plenty of room. At 10 per pixel
    // an int can hold the sum of 214,748,364 pixels; at the 240 of the other ramp it would be
    // 8,947,848.
    explicit SumIntPixelsCmd(std::string name) : ValueCmd(std::move(name), TestImage{1, {128, 128, 5.0}}) {}
    void Run() override { value = SumIntPixels<short>(scaled); }
};

// The pixels of the scaled image whose own value lies in 0 .. 128 are counted.
class CalcHistogramROICmd final : public ValueCmd<Histogram> {
public:
    explicit CalcHistogramROICmd(std::string name)
        : ValueCmd(std::move(name), kRamp32x120, Histogram(0, 0, HistogramFrequency)) {}
    // The mask is made here and not in Run, so the measured part is the histogram alone. The base
    // class has to scale first, because the mask starts from the new scaled image and must match
    // its size.
    void Scale(double f) override {
        ValueCmd::Scale(f);
        mask = scaled;
        // Works on mask, not on scaled, because Run still needs the original pixel values for the
        // histogram.
        Threshold<short>(mask, 0, 128);
    }
    void Run() override { value = CalcHistogramROI(scaled, mask, HistogramFrequency); }
    // The mask belongs to this class, so the base class's Free does not cover it. After Free,
    // Scale must rebuild it before another Run.
    void Free() override {
        mask.Free();
        ValueCmd::Free();
    }

private:
    Int16Image mask;
};

// Op codes and classes are matched by hand. Several classes share a value type and a ramp, so a
// swapped entry would compile and run, but its timing would be filed under the wrong operation.
std::vector<BenchmarkMaker> ValueBenchmarks() {
    return {
        {OpCode::AveragePixel, Make<AveragePixelCmd>},
        {OpCode::CalcHistogram, Make<CalcHistogramCmd>},
        {OpCode::CalcHistogram0, Make<CalcHistogram0Cmd>},
        {OpCode::CalcHistogramROI, Make<CalcHistogramROICmd>},
        {OpCode::CountPixels, Make<CountPixelsCmd>},
        {OpCode::LowestButZeroPixel, Make<LowestButZeroPixelCmd>},
        {OpCode::MaxPixel, Make<MaxPixelCmd>},
        {OpCode::MinLabel, Make<MinLabelCmd>},
        {OpCode::MinMaxLabel, Make<MinMaxLabelCmd>},
        {OpCode::MinMaxPixel, Make<MinMaxPixelCmd>},
        {OpCode::MinPixel, Make<MinPixelCmd>},
        {OpCode::StandardDeviation, Make<StandardDeviationCmd>},
        {OpCode::SumFloatPixels, Make<SumFloatPixelsCmd>},
        {OpCode::SumIntPixels, Make<SumIntPixelsCmd>},
    };
}

}  // namespace QZ_Korvcore_V3::Bench
