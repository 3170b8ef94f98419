// The built-in factors of the parallel decision, one per operation that has a benchmark.

#include <initializer_list>

#include "parallel/mcp_calib.h"

namespace QZ_Korvcore_V3 {
namespace {

struct FactorGroup {
    double factor;
    std::initializer_list<OpCode> ops;
};

// 1e-9 is no typo for 0: those operations are calibratable and saved, but with the built-in
// value they practically never run parallel.
MCPCalibTab BuildDefaultCalibTab() {
    using O = OpCode;
    const FactorGroup groups[] = {
        {1e-9, {O::OperatorImageAndIsImage, O::OperatorImageExOrIsImage, O::OperatorImageMinIsImage,
                O::OperatorImageMultiplyIsImage, O::OperatorImageNot, O::OperatorImageOrIsImage,
                O::OperatorImagePlusIsImage, O::SetAllPixels}},
        {0.1, {O::OperatorImageAndIsPixel, O::OperatorImageExOrIsPixel, O::OperatorImageMinIsPixel,
               O::OperatorImageMultiplyIsPixel, O::OperatorImageOrIsPixel, O::OperatorImagePlusIsPixel,
               O::SumRows}},
        {0.15, {O::Mean}},
        {0.2, {O::MaxPixel, O::MinPixel, O::Not, O::OrdImageConversion, O::ROI, O::SumColumns}},
        {0.25, {O::LabelBlobs}},
        {0.3, {O::Abs, O::LUT, O::MinMaxLabel, O::MinMaxPixel, O::SumFloatPixels, O::SumIntPixels,
               O::ThresholdSimple}},
        {0.4, {O::ClipPixelValue, O::LowestButZeroPixel, O::MinLabel}},
        {0.5, {O::FastRGBToHSV, O::FastYUVToHSV, O::Invert}},
        {0.6, {O::Binning, O::StandardDeviation}},
        {0.7, {O::Max, O::Min}},
        {0.8, {O::CountPixels, O::Difference}},
        {1.0, {O::AveragePixel, O::BACalcBasic, O::BACalcBasicExtremes, O::BAWeightedCoG, O::CalcHistogram,
               O::CalcHistogram0, O::CalcHistogramROI, O::ConvertRGB161616ToOrdImage, O::ConvertRGB888ToOrdImage,
               O::ConvertYUV161616ToRGB161616Image, O::ConvertYUV888To161616Image, O::Dilation, O::Erosion,
               O::LUTVector, O::OperatorImageDivideIsImage, O::OperatorImageDivideIsPixel,
               O::OperatorImageModIsImage, O::OperatorImageModIsPixel, O::Remainder, O::SetMultiToValue,
               O::SetSelectedToValue, O::Threshold}},
        {1.5, {O::ContrastStretch}},
        {2.0, {O::ConvertHSV161616To888Image, O::ConvertHSV888To161616Image, O::ConvertOrdToRGB161616Image,
               O::ConvertOrdToRGB888Image, O::ConvertRGB161616To888Image, O::ConvertRGB161616ToYUV161616Image,
               O::ConvertRGB888To161616Image, O::ConvertYUV161616To888Image, O::ConvertYUV888ToRGB888Image}},
        {3.0, {O::DGEdgeMagnitude, O::ThresholdLocal}},
        {4.0, {O::ConvertRGB888ToYUV888Image, O::Convolution}},
        {5.0, {O::OpticalCorrectionNearest, O::RotateNearest, O::ZoomNearest}},
        {7.0, {O::RampPattern, O::RotateFullNearest}},
        {10.0, {O::ConvertRGB161616ToHSV161616Image, O::MaximumFilter, O::MinimumFilter}},
        {13.0, {O::Noise, O::WarpNearest}},
        {15.0, {O::ConvertRGB888ToHSV888Image}},
        {16.0, {O::CosineWindow}},
        {25.0, {O::DGEdgeDirection, O::DGEdgeMagAndDir, O::OpticalCorrectionBilinear}},
        {30.0, {O::Gamma, O::PolarStretch, O::Pow, O::PowPixel, O::RotateBilinear, O::SinusPattern,
                O::ZoomBilinear}},
        {60.0, {O::ConvertHSV161616ToRGB161616Image, O::ConvertHSV888ToRGB888Image}},
        {120.0, {O::FishEye, O::RotateFullBilinear, O::WarpBilinear}},
    };
    MCPCalibTab tab{};
    for (const FactorGroup& group : groups)
        for (OpCode op : group.ops) tab[op] = MCPOpVals{group.factor, group.factor, group.factor};
    return tab;
}

}  // namespace

const MCPCalibTab& DefaultCalibTab() {
    static const MCPCalibTab tab = BuildDefaultCalibTab();
    return tab;
}

void MCPCalib::SetDefaultCalibTab() { calibTab = DefaultCalibTab(); }

}  // namespace QZ_Korvcore_V3
