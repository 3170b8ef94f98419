#pragma once
// Operation codes: one per operation that runs a calibrated parallel loop. The value of a
// code is the position of its name in kOpCodeNameList; NrOfOpCodes counts them.
//
// Most codes bear the name of the library operation they calibrate, so the enumerators live in
// a namespace of their own and are written OpCode::Name; the enum stays unscoped so a code
// still indexes the calibration table directly.

namespace QZ_Korvcore_V3 {

namespace op_codes {
enum OpCode : int {
    Abs,
    AddBorder,
    ApproxPolygon,
    AveragePixel,
    BACalcBasic,
    BACalcBasicExtremes,
    BAWeightedCoG,
    Binning,
    BlobAnd,
    BlockPattern,
    CalcHistogram,
    CalcHistogram0,
    CalcHistogramROI,
    Canny,
    CircleShape,
    ClipPixelValue,
    Closing,
    ContrastStretch,
    ContrastStretchLUT,
    ConvertHSV161616To888Image,
    ConvertHSV888To161616Image,
    ConvertHSV161616ToRGB161616Image,
    ConvertHSV888ToRGB888Image,
    ConvertOrdToRGB161616Image,
    ConvertOrdToRGB888Image,
    ConvertRGB161616To888Image,
    ConvertRGB161616ToHSV161616Image,
    ConvertRGB161616ToOrdImage,
    ConvertRGB161616ToYUV161616Image,
    ConvertRGB888To161616Image,
    ConvertRGB888ToHSV888Image,
    ConvertRGB888ToOrdImage,
    ConvertRGB888ToYUV888Image,
    ConvertYUV161616To888Image,
    ConvertYUV161616ToRGB161616Image,
    ConvertYUV888To161616Image,
    ConvertYUV888ToRGB888Image,
    Convolution,
    ConvolutionMask,
    Correlation,
    CosineWindow,
    CountLabels,
    CountPixel,
    CountPixels,
    DeConvolution,
    DeInterlace,
    DGEdgeDirection,
    DGEdgeMagAndDir,
    DGEdgeMagnitude,
    Difference,
    Dilation,
    DilationNeighbour,
    DiskShape,
    DistanceT,
    DoGFilter,
    DrawLines,
    DrawPolygon,
    Enlarge2,
    EuclideanDistanceT,
    Erosion,
    ErosionNeighbour,
    ExactDistanceT,
    ExtendBorder,
    FastRGBToHSV,
    FastYUVToHSV,
    FillHoles,
    FillSpecificHoles,
    FillSpecificGrayScaleHoles,
    FindCornersRectangle,
    FindCornersRectangleSq,
    FindFirstEdges,
    FindEdgeCircle,
    FindEdgeLine,
    FindHoles,
    FindSpecificHoles,
    FindSpecificGrayScaleHoles,
    FindSubEdgeOnLine,
    FindSubEdgesInScanLines,
    FindSubEdgesOnLine,
    FindFirstTransitions,
    FishEye,
    FixEdges,
    FreiChen,
    HistogramEqualize,
    HitAndMiss,
    Gamma,
    GammaLUT,
    GaussianFilter,
    GaussianShape,
    GaussianShapeR,
    InFocusValue,
    Insert,
    InterpolateAtSpecificPixel,
    Invert,
    InvertLUT,
    IsTheSame,
    Kirsch,
    KuwaharaFilter,
    LabelAnd,
    LabelBlobs,
    LinePattern,
    LocalMaxFilter,
    LocalMinFilter,
    LoGFilter,
    LowestButZeroPixel,
    LUT,
    LUTVector,
    MapAxis,
    MarrHildreth,
    Max,
    MaxLabel,
    MaximumFilter,
    MaxPixel,
    Mean,
    MeanFilter,
    MedianFilter,
    Min,
    MinimumFilter,
    MinLabel,
    MinMaxLabel,
    MinMaxPixel,
    MinPixel,
    Mirror,
    ModeFilter,
    Noise,
    NormaliseHue,
    NormaliseRGB,
    Not,
    NrOfNeighbours,
    NthFilter,
    Opening,
    OperatorImageAndIsImage,
    OperatorImageAndIsPixel,
    OperatorImageDivideIsImage,
    OperatorImageDivideIsPixel,
    OperatorImageExOrIsImage,
    OperatorImageExOrIsPixel,
    OperatorImageMinIsImage,
    OperatorImageMinIsPixel,
    OperatorImageModIsImage,
    OperatorImageModIsPixel,
    OperatorImageMultiplyIsImage,
    OperatorImageMultiplyIsPixel,
    OperatorImageNot,
    OperatorImageOrIsImage,
    OperatorImageOrIsPixel,
    OperatorImagePlusIsImage,
    OperatorImagePlusIsPixel,
    OpticalCorrectionBilinear,
    OpticalCorrectionNearest,
    OrdImageConversion,
    PixelPtrTabFromImage,
    PolarStretch,
    Pow,
    PowPixel,
    Prewitt,
    RampPattern,
    RangeFilter,
    RATS,
    RATSLocal,
    RATSROI,
    Reduce2,
    Remainder,
    RemoveBlobs,
    RemoveBorderBlobs,
    RemoveBorderLabels,
    RemoveGrayScaleBlobs,
    RemoveGrayScaleLabels,
    RemoveLabels,
    RemoveSelectedLabels,
    Resample,
    ResampleLineToImage,
    ResampleLineToTab,
    Roberts,
    Robinson,
    ROI,
    ROIR,
    RotateBilinear,
    RotateFullBilinear,
    RotateFullNearest,
    RotateNearest,
    Scharr,
    SeparateBlobs,
    SetAllPixels,
    SetBorders,
    SetMultiToValue,
    SetMultiToValueLUT,
    SetSelectedBorders,
    SetSelectedToValue,
    SigmaFilter,
    SinusPattern,
    Skeleton,
    SNN_MeanFilter,
    SNN_MedianFilter,
    Sobel,
    StandardDeviation,
    SumColumns,
    SumFloatPixels,
    SumIntPixels,
    SumRows,
    SwapAxis,
    SwapQuadrants,
    Thickening,
    Thinning,
    Threshold,
    ThresholdFast,
    ThresholdLocal,
    ThresholdHysteresis,
    ThresholdIsoData,
    ThresholdMulti,
    ThresholdOnHighest,
    ThresholdOnLowest,
    ThresholdOnLowestButZero,
    ThresholdSimple,
    ThresholdRATS,
    ThresholdRATSLocal,
    ThresholdRATSROI,
    TransitionsColumns,
    TransitionsRows,
    TranslateCyclic,
    VarianceFilter,
    VectorDistanceT,
    WarpBilinear,
    WarpNearest,
    XYCoordTabFromImage,
    ZeroCrossings,
    ZoomBilinear,
    ZoomNearest,
    NrOfOpCodes,
};
}  // namespace op_codes
using op_codes::OpCode;

// The names of the codes in value order, blank-separated, as the enum registry takes them.
inline constexpr const char* kOpCodeNameList =
    "Abs AddBorder ApproxPolygon AveragePixel BACalcBasic BACalcBasicExtremes BAWeightedCoG "
    "Binning BlobAnd BlockPattern CalcHistogram CalcHistogram0 CalcHistogramROI Canny "
    "CircleShape ClipPixelValue Closing ContrastStretch ContrastStretchLUT "
    "ConvertHSV161616To888Image ConvertHSV888To161616Image ConvertHSV161616ToRGB161616Image "
    "ConvertHSV888ToRGB888Image ConvertOrdToRGB161616Image ConvertOrdToRGB888Image "
    "ConvertRGB161616To888Image ConvertRGB161616ToHSV161616Image ConvertRGB161616ToOrdImage "
    "ConvertRGB161616ToYUV161616Image ConvertRGB888To161616Image ConvertRGB888ToHSV888Image "
    "ConvertRGB888ToOrdImage ConvertRGB888ToYUV888Image ConvertYUV161616To888Image "
    "ConvertYUV161616ToRGB161616Image ConvertYUV888To161616Image ConvertYUV888ToRGB888Image "
    "Convolution ConvolutionMask Correlation CosineWindow CountLabels CountPixel CountPixels "
    "DeConvolution DeInterlace DGEdgeDirection DGEdgeMagAndDir DGEdgeMagnitude Difference "
    "Dilation DilationNeighbour DiskShape DistanceT DoGFilter DrawLines DrawPolygon Enlarge2 "
    "EuclideanDistanceT Erosion ErosionNeighbour ExactDistanceT ExtendBorder FastRGBToHSV "
    "FastYUVToHSV FillHoles FillSpecificHoles FillSpecificGrayScaleHoles "
    "FindCornersRectangle FindCornersRectangleSq FindFirstEdges FindEdgeCircle FindEdgeLine "
    "FindHoles FindSpecificHoles FindSpecificGrayScaleHoles FindSubEdgeOnLine "
    "FindSubEdgesInScanLines FindSubEdgesOnLine FindFirstTransitions FishEye FixEdges "
    "FreiChen HistogramEqualize HitAndMiss Gamma GammaLUT GaussianFilter GaussianShape "
    "GaussianShapeR InFocusValue Insert InterpolateAtSpecificPixel Invert InvertLUT "
    "IsTheSame Kirsch KuwaharaFilter LabelAnd LabelBlobs LinePattern LocalMaxFilter "
    "LocalMinFilter LoGFilter LowestButZeroPixel LUT LUTVector MapAxis MarrHildreth Max "
    "MaxLabel MaximumFilter MaxPixel Mean MeanFilter MedianFilter Min MinimumFilter MinLabel "
    "MinMaxLabel MinMaxPixel MinPixel Mirror ModeFilter Noise NormaliseHue NormaliseRGB Not "
    "NrOfNeighbours NthFilter Opening OperatorImageAndIsImage OperatorImageAndIsPixel "
    "OperatorImageDivideIsImage OperatorImageDivideIsPixel OperatorImageExOrIsImage "
    "OperatorImageExOrIsPixel OperatorImageMinIsImage OperatorImageMinIsPixel "
    "OperatorImageModIsImage OperatorImageModIsPixel OperatorImageMultiplyIsImage "
    "OperatorImageMultiplyIsPixel OperatorImageNot OperatorImageOrIsImage "
    "OperatorImageOrIsPixel OperatorImagePlusIsImage OperatorImagePlusIsPixel "
    "OpticalCorrectionBilinear OpticalCorrectionNearest OrdImageConversion "
    "PixelPtrTabFromImage PolarStretch Pow PowPixel Prewitt RampPattern RangeFilter RATS "
    "RATSLocal RATSROI Reduce2 Remainder RemoveBlobs RemoveBorderBlobs RemoveBorderLabels "
    "RemoveGrayScaleBlobs RemoveGrayScaleLabels RemoveLabels RemoveSelectedLabels Resample "
    "ResampleLineToImage ResampleLineToTab Roberts Robinson ROI ROIR RotateBilinear "
    "RotateFullBilinear RotateFullNearest RotateNearest Scharr SeparateBlobs SetAllPixels "
    "SetBorders SetMultiToValue SetMultiToValueLUT SetSelectedBorders SetSelectedToValue "
    "SigmaFilter SinusPattern Skeleton SNN_MeanFilter SNN_MedianFilter Sobel "
    "StandardDeviation SumColumns SumFloatPixels SumIntPixels SumRows SwapAxis SwapQuadrants "
    "Thickening Thinning Threshold ThresholdFast ThresholdLocal ThresholdHysteresis "
    "ThresholdIsoData ThresholdMulti ThresholdOnHighest ThresholdOnLowest "
    "ThresholdOnLowestButZero ThresholdSimple ThresholdRATS ThresholdRATSLocal "
    "ThresholdRATSROI TransitionsColumns TransitionsRows TranslateCyclic VarianceFilter "
    "VectorDistanceT WarpBilinear WarpNearest XYCoordTabFromImage ZeroCrossings ZoomBilinear "
    "ZoomNearest NrOfOpCodes";

}  // namespace QZ_Korvcore_V3

#include "core/base/enum_registry.h"

template <>
struct QZ_Util::EnumNames<QZ_Korvcore_V3::OpCode> {
    static constexpr const char* key = "enum QZ_Korvcore_V3::OpCode";
    static constexpr const char* list = QZ_Korvcore_V3::kOpCodeNameList;
};
