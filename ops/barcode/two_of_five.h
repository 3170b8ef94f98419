#pragma once
// The 2-of-5 family: Interleaved 2 of 5 (digit pairs, bars and spaces, wide = two modules) and
// Standard 2 of 5 (also read for Industrial_2of5: digits in the bars, wide = three modules).
// nrOfChars counts the digits with the check digit.

#include <string>

#include "ops/barcode/barcode_base.h"

namespace QZ_Korvcore_V3 {

class Interleaved2of5Decoder : public BarCodeBase {
public:
    // nrOfChars must be even and fit the element count.
    BarCodeRes BuildModules(const BarCodeProfileTab& profile, int nrOfChars, BarCodeModules& modules) override;
    BarCodeRes Decode(const BarCodeModules& modules, int nrOfChars, std::string& text) override;
    BarCodeRes Check(const std::string& text, int nrOfChars) override;
};

class Standard2of5Decoder : public BarCodeBase {
public:
    // nrOfChars 0 takes the count from the profile; a wide space is refused.
    BarCodeRes BuildModules(const BarCodeProfileTab& profile, int nrOfChars, BarCodeModules& modules) override;
    BarCodeRes Decode(const BarCodeModules& modules, int nrOfChars, std::string& text) override;
    BarCodeRes Check(const std::string& text, int nrOfChars) override;
};

// The modulo-10 check over the first L characters (L = nrOfChars, or the text's length for 0):
// weights 3, 1, 3, ... from the first over the first L - 1, the last one the check digit. An
// empty count, or one beyond the text, gives CheckError.
BarCodeRes TwoOf5Check(const std::string& text, int nrOfChars);

}  // namespace QZ_Korvcore_V3
