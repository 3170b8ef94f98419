#pragma once
// The option words of the ordinal operations. Each enum's value is the position of its word;
// the words are case-sensitive and read by operator>>, which converts also the empty word of a
// stream that already failed, so a missing word answers with the registry's error.

#include "base/enum_registry.h"

namespace QZ_Korvcore_V3 {

// How binning combines a block of pixels.
enum class BinningMode : int { AverageBinning, SumBinning };
// DarkObject selects pixels at or below a threshold, BrightObject those at or above it.
enum class ObjectBrightness : int { DarkObject, BrightObject };
// The side an image is looked at from.
enum class ViewPoint : int { Left, Right, Top, Bottom, Back, Front };

}  // namespace QZ_Korvcore_V3


KORV_ENUM_NAMES(BinningMode, "AverageBinning SumBinning");
KORV_ENUM_NAMES(ObjectBrightness, "DarkObject BrightObject");
KORV_ENUM_NAMES(ViewPoint, "Left Right Top Bottom Back Front");

