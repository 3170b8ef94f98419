#pragma once
// Code 128: eleven modules per symbol character, a start character choosing code set A, B or C,
// switches between the sets, a modulo-103 check character and a thirteen-module stop.

#include <cstdint>
#include <string>
#include <vector>

#include "ops/barcode/barcode_base.h"

namespace QZ_Korvcore_V3 {

class Code128Decoder : public BarCodeBase {
public:
    // The module width from the stop pattern's bars and spaces; elements of 1 to 4 modules.
    BarCodeRes BuildModules(const BarCodeProfileTab& profile, int nrOfChars, BarCodeModules& modules) override;
    // Start, data characters in the current code set (switches write nothing), check, stop.
    BarCodeRes Decode(const BarCodeModules& modules, int nrOfChars, std::string& text) override;
    // nrOfChars (when not 0) counts the characters between start and check, switches included.
    BarCodeRes Check(const std::string& text, int nrOfChars) override;

private:
    std::vector<std::int32_t> values_;
    std::int32_t checkValue_ = 0;
};

}  // namespace QZ_Korvcore_V3
