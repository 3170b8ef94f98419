// Benchmarks of the colour conversions: the colour source is a grey ramp converted into the
// conversion's source type.

#include "calibration/benchmark_list.h"
#include "ops/colour/color_channels.h"
#include "ops/colour/color_space_conversion.h"
#include "ops/colour/fast_hsv.h"
#include "ops/convert/convert.h"
#include "ops/convert/ord_rgb_conversion.h"
#include "ops/geometry/quadrants.h"

namespace QZ_Korvcore_V3::Bench {

// Init calls MakeSource, Scale zooms the finished source into scaled, and Run then makes the one
// call to Conversion, so building a source of type S is not part of a run. Each alias below fixes
// source type, result type and function together; a function that cannot take that pair of images
// does not compile.
template <class S, class D, auto Conversion>
class ColourConversionCmd final : public ResultCmd<S, D> {
public:
    explicit ColourConversionCmd(std::string name) : ResultCmd<S, D>(std::move(name), kRamp128x120) {}
    // ResultCmd's Reset restores nothing, so Conversion must leave scaled unchanged, or later runs
    // would read other input. The this-> is needed because the base class depends on the template
    // parameters.
    void Run() override { Conversion(this->scaled, this->result); }
    // ResultCmd::Free releases only source, scaled, result and reference; without this override
    // the ramp plane would outlive it.
    void Free() override {
        plane.Free();
        ResultCmd<S, D>::Free();
    }

private:
    // The ramp is made in a byte plane first; one Convert call then serves all six source types
    // used below, selected by the type of source. A new S therefore needs a Convert from
    // ByteImage.
    void MakeSource(int side, const Ramp& ramp) override {
        MakeRampImage(plane, side, ramp);
        Convert(plane, this->source);
    }

    ByteImage plane;
};

using ConvertHSV161616To888ImageCmd =
    ColourConversionCmd<HSV161616Image, HSV888Image, ConvertHSV161616To888Image>;
using ConvertHSV161616ToRGB161616ImageCmd =
    ColourConversionCmd<HSV161616Image, RGB161616Image, ConvertHSV161616ToRGB161616Image>;
using ConvertHSV888To161616ImageCmd =
    ColourConversionCmd<HSV888Image, HSV161616Image, ConvertHSV888To161616Image>;
using ConvertHSV888ToRGB888ImageCmd = ColourConversionCmd<HSV888Image, RGB888Image, ConvertHSV888ToRGB888Image>;
using ConvertRGB161616To888ImageCmd =
    ColourConversionCmd<RGB161616Image, RGB888Image, ConvertRGB161616To888Image>;
using ConvertRGB161616ToHSV161616ImageCmd =
    ColourConversionCmd<RGB161616Image, HSV161616Image, ConvertRGB161616ToHSVImage>;
using ConvertRGB161616ToOrdImageCmd =
    ColourConversionCmd<RGB161616Image, Int16Image, ConvertRGB161616ToOrdImage<short>>;
using ConvertRGB161616ToYUV161616ImageCmd =
    ColourConversionCmd<RGB161616Image, YUV161616Image, ConvertRGB161616ToYUVImage>;
using ConvertRGB888To161616ImageCmd =
    ColourConversionCmd<RGB888Image, RGB161616Image, ConvertRGB888To161616Image>;
using ConvertRGB888ToHSV888ImageCmd = ColourConversionCmd<RGB888Image, HSV888Image, ConvertRGB888ToHSVImage>;
using ConvertRGB888ToOrdImageCmd = ColourConversionCmd<RGB888Image, Int16Image, ConvertRGB888ToOrdImage<short>>;
using ConvertRGB888ToYUV888ImageCmd = ColourConversionCmd<RGB888Image, YUV888Image, ConvertRGB888ToYUVImage>;
using ConvertYUV161616To888ImageCmd =
    ColourConversionCmd<YUV161616Image, YUV888Image, ConvertYUV161616To888Image>;
using ConvertYUV161616ToRGB161616ImageCmd =
    ColourConversionCmd<YUV161616Image, RGB161616Image, ConvertYUV161616ToRGB161616Image>;
using ConvertYUV888To161616ImageCmd =
    ColourConversionCmd<YUV888Image, YUV161616Image, ConvertYUV888To161616Image>;
using ConvertYUV888ToRGB888ImageCmd = ColourConversionCmd<YUV888Image, RGB888Image, ConvertYUV888ToRGB888Image>;

// The conversions through a table of every colour: three shifted copies of one ramp plane as
// the channels. The table is built in Init, so no run pays for it.
template <class S, auto Conversion, auto InitTable>
class FastHSVCmd final : public ResultCmd<S, HSV888Image> {
public:
    // Size factor 1 keeps the source at side x side; the ramp is (64, 64, 120) instead of the 128
    // one used above.
    explicit FastHSVCmd(std::string name) : ResultCmd<S, HSV888Image>(std::move(name), {1, {64, 64, 120.0}}) {}
    void Run() override { Conversion(this->scaled, this->result); }
    void Free() override {
        for (ByteImage& plane : planes) plane.Free();
        ResultCmd<S, HSV888Image>::Free();
    }

private:
    // Init gets here before Scale and Run, so the table is ready when Conversion first needs it.
    // The order below matters too: planes[0] must hold the ramp before the shifts read it, and the
    // merge needs all three planes.
    void MakeSource(int side, const Ramp& ramp) override {
        InitTable();
        MakeRampImage(planes[0], side, ramp);
        // The two shifts differ from each other and from zero. With three equal planes each pixel
        // would have equal channels, such as (50, 50, 50), and at most 256 different colours would
        // ever be looked up.
        TranslateCyclic(planes[0], planes[1], XYCoord{32, 48});
        TranslateCyclic(planes[0], planes[2], XYCoord{48, 32});
        Merge3Channels(planes[0], planes[1], planes[2], this->source);
    }

    ByteImage planes[3];
};

using FastRGBToHSVCmd = FastHSVCmd<RGB888Image, FastRGBToHSV, InitFastRGBToHSV>;
using FastYUVToHSVCmd = FastHSVCmd<YUV888Image, FastYUVToHSV, InitFastYUVToHSV>;

// Code and class are paired by hand, and each object is named after its code, so a wrong pair
// would time one conversion under another's name. Make passes only the name, which is why the
// constructors above choose their test images themselves.
std::vector<BenchmarkMaker> ColourConversionBenchmarks() {
    return {
        {OpCode::ConvertHSV161616To888Image, Make<ConvertHSV161616To888ImageCmd>},
        {OpCode::ConvertHSV161616ToRGB161616Image, Make<ConvertHSV161616ToRGB161616ImageCmd>},
        {OpCode::ConvertHSV888To161616Image, Make<ConvertHSV888To161616ImageCmd>},
        {OpCode::ConvertHSV888ToRGB888Image, Make<ConvertHSV888ToRGB888ImageCmd>},
        {OpCode::ConvertRGB161616To888Image, Make<ConvertRGB161616To888ImageCmd>},
        {OpCode::ConvertRGB161616ToHSV161616Image, Make<ConvertRGB161616ToHSV161616ImageCmd>},
        {OpCode::ConvertRGB161616ToOrdImage, Make<ConvertRGB161616ToOrdImageCmd>},
        {OpCode::ConvertRGB161616ToYUV161616Image, Make<ConvertRGB161616ToYUV161616ImageCmd>},
        {OpCode::ConvertRGB888To161616Image, Make<ConvertRGB888To161616ImageCmd>},
        {OpCode::ConvertRGB888ToHSV888Image, Make<ConvertRGB888ToHSV888ImageCmd>},
        {OpCode::ConvertRGB888ToOrdImage, Make<ConvertRGB888ToOrdImageCmd>},
        {OpCode::ConvertRGB888ToYUV888Image, Make<ConvertRGB888ToYUV888ImageCmd>},
        {OpCode::ConvertYUV161616To888Image, Make<ConvertYUV161616To888ImageCmd>},
        {OpCode::ConvertYUV161616ToRGB161616Image, Make<ConvertYUV161616ToRGB161616ImageCmd>},
        {OpCode::ConvertYUV888To161616Image, Make<ConvertYUV888To161616ImageCmd>},
        {OpCode::ConvertYUV888ToRGB888Image, Make<ConvertYUV888ToRGB888ImageCmd>},
        {OpCode::FastRGBToHSV, Make<FastRGBToHSVCmd>},
        {OpCode::FastYUVToHSV, Make<FastYUVToHSVCmd>},
    };
}

}  // namespace QZ_Korvcore_V3::Bench
