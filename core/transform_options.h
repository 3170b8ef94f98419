#pragma once
// The option words of the geometric transforms, drawing and shift operations. Each enum's value
// is the position of its word; the words are case-sensitive and read by operator>>.
// (FixEdge, shared with the neighbourhood filters, lives in core/fix_edge.h.)

#include "base/enum_registry.h"

namespace QZ_Korvcore_V3 {

enum class AxisMapping : int {
    Copy, Rotate90, Rotate180, Rotate270, MirrorInXAxis, MirrorInYAxis, Rotate90AndMirrorInYAxis,
    Rotate90AndMirrorInXAxis, MirrorInXAxisAndRotate90, MirrorInYAxisAndRotate90, MirrorInCenter
};
enum class AxisType : int { PositiveX, NegativeX, PositiveY, NegativeY };
enum class Border : int {
    AllBorders, LeftBorder, RightBorder, TopBorder, BottomBorder, LeftAndTopBorder, TopAndRightBorder,
    RightAndBottomBorder, BottomAndLeftBorder
};
enum class MirrorOperation : int { MirrorInCentre, MirrorInXAxis, MirrorInYAxis };
enum class Orientation : int { Portrait, Landscape };
enum class PixelInterpolation : int { NearestPixelInterpolation, BilinearPixelInterpolation };
enum class ShiftDir : int { ShiftLeft, ShiftRight };
enum class TransformDirection : int { ForwardT, ReverseT };
enum class ZeroOrOriginal : int { ZeroImage, KeepOriginal };

}  // namespace QZ_Korvcore_V3


KORV_ENUM_NAMES(AxisMapping,
                "Copy Rotate90 Rotate180 Rotate270 MirrorInXAxis MirrorInYAxis Rotate90AndMirrorInYAxis "
                "Rotate90AndMirrorInXAxis MirrorInXAxisAndRotate90 MirrorInYAxisAndRotate90 MirrorInCenter");
KORV_ENUM_NAMES(AxisType, "PositiveX NegativeX PositiveY NegativeY");
KORV_ENUM_NAMES(Border,
                "AllBorders LeftBorder RightBorder TopBorder BottomBorder LeftAndTopBorder TopAndRightBorder "
                "RightAndBottomBorder BottomAndLeftBorder");
KORV_ENUM_NAMES(MirrorOperation, "MirrorInCentre MirrorInXAxis MirrorInYAxis");
KORV_ENUM_NAMES(Orientation, "Portrait Landscape");
KORV_ENUM_NAMES(PixelInterpolation, "NearestPixelInterpolation BilinearPixelInterpolation");
KORV_ENUM_NAMES(ShiftDir, "ShiftLeft ShiftRight");
KORV_ENUM_NAMES(TransformDirection, "ForwardT ReverseT");
KORV_ENUM_NAMES(ZeroOrOriginal, "ZeroImage KeepOriginal");

