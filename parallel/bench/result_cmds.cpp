// Benchmarks of operations that write a result image and leave their source alone.

#include "core/convert/ord_rgb_conversion.h"
#include "core/xy_coord.h"
#include "ops/geometry/roi_insert.h"
#include "ops/ordinal/ord_image_conversion.h"
#include "parallel/bench/benchmark_list.h"

namespace QZ_Korvcore_V3::Bench {

// The source is a byte image: the ramp's two terms of at most 120 add up to 240 at most, so its
// pixels fit an unsigned char. A ramp with a larger top value could wrap.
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

// Has the same source type and ramp as the RGB161616 command, so the two differ only in the
// conversion and the pixel type it writes.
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
        // HeightWidth takes the height first. The region starts at the origin and leaves out the
        // last row and column, so a 100 x 100 image gives 99 x 99 and the operation never covers
        // the whole image.
        ROI(scaled, result, XYCoord{0, 0}, HeightWidth(scaled.GetHeight() - 1, scaled.GetWidth() - 1));
    }
};

// The rows name each command by type, so its source and result types stay hidden from the caller.
std::vector<BenchmarkMaker> ResultBenchmarks() {
    return {
        {OpCode::OrdImageConversion, Make<OrdImageConversionCmd>},
        {OpCode::ConvertOrdToRGB161616Image, Make<ConvertOrdToRGB161616ImageCmd>},
        {OpCode::ConvertOrdToRGB888Image, Make<ConvertOrdToRGB888ImageCmd>},
        {OpCode::ROI, Make<ROICmd>},
    };
}

}  // namespace QZ_Korvcore_V3::Bench
