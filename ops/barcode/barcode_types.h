#pragma once
// The words of the one-dimensional barcode reader: the symbologies, the outcome of a read, the
// scan directions and the check option. A value is the position of its word.

#include <string>
#include <vector>

#include "base/enum_registry.h"

namespace QZ_Korvcore_V3 {

enum class BarCodeType : int {
    Bookland,
    CODE_39,
    CODE_128,
    EAN_8,
    EAN_13,
    Industrial_2of5,
    Interleaved_2of5,
    Standard_2of5,
    UPC_A,
    UPC_E,
    USD_3
};
inline constexpr int kNrOfBarCodeTypes = 11;

// Everything a read can find wrong with the image contents; none of it is an error.
enum class BarCodeRes : int {
    BarCodeIdentified,
    InvalidNrOfElms,
    InvalidNrOfBars,
    BarWidthTooSmall,
    BarWidthTooBig,
    WidthRatio1_0Invalid,
    InvalidGuard,
    DecodeError,
    CheckError,
    InvalidNrOfChars
};

enum class BarCodeScanDir : int { NormalScanDir, ReversedScanDir, BothScanDirs };
enum class BarCodeCheck : int { Check, NoCheck };

// Element widths in pixels along the averaged scan line, a bar first, then alternating.
using BarCodeProfileTab = std::vector<double>;
// One character per module: '1' a bar module, '0' a space module, in reading order.
using BarCodeModules = std::string;

}  // namespace QZ_Korvcore_V3

KORV_ENUM_NAMES(BarCodeType,
                "Bookland CODE_39 CODE_128 EAN_8 EAN_13 Industrial_2of5 Interleaved_2of5 Standard_2of5 UPC_A UPC_E "
                "USD_3");
KORV_ENUM_NAMES(BarCodeRes,
                "BarCodeIdentified InvalidNrOfElms InvalidNrOfBars BarWidthTooSmall BarWidthTooBig "
                "WidthRatio1_0Invalid InvalidGuard DecodeError CheckError InvalidNrOfChars");
KORV_ENUM_NAMES(BarCodeScanDir, "NormalScanDir ReversedScanDir BothScanDirs");
KORV_ENUM_NAMES(BarCodeCheck, "Check NoCheck");
