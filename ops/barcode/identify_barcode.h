#pragma once
// Reads one one-dimensional barcode from an integer image whose bars hold 1 and spaces 0.

#include <string>

#include "core/image_classes.h"
#include "ops/barcode/barcode_types.h"

namespace QZ_Korvcore_V3 {

// The result of the read; text gets what the decoder wrote, also on a failed read (untouched
// when no decoder ran). nrOfChars 0 expects no particular count. Errors: an uninitialised image,
// lineDistance below 1, a type or scan direction outside its words. Inside a parallel region
// the error is deferred and the result is InvalidNrOfBars. The image is not changed.
template <class T>
BarCodeRes IdentifyBarCode(const IntImage<T>& image, BarCodeType type, std::string& text, int nrOfChars,
                           int lineDistance, BarCodeScanDir scanDir, BarCodeCheck check);

// The same after the profile: for reading a ready profile of element widths.
BarCodeRes IdentifyBarCodeProfile(const BarCodeProfileTab& profile, BarCodeType type, std::string& text,
                                  int nrOfChars, BarCodeScanDir scanDir, BarCodeCheck check);

}  // namespace QZ_Korvcore_V3
