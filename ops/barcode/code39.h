#pragma once
// Code 39 (also read for USD_3): nine elements per character, three of them wide, a gap between
// characters, '*' as start and stop, an optional modulo-43 check character, and the full-ASCII
// translation of two-character sequences applied to every text.

#include <string>
#include <vector>

#include "ops/barcode/barcode_base.h"

namespace QZ_Korvcore_V3 {

class Code39Decoder : public BarCodeBase {
public:
    // Narrow and wide widths measured on the start and stop characters; gaps are skipped.
    BarCodeRes BuildModules(const BarCodeProfileTab& profile, int nrOfChars, BarCodeModules& modules) override;
    // Characters on a 12-module grid between the start and stop '*', then full ASCII.
    BarCodeRes Decode(const BarCodeModules& modules, int nrOfChars, std::string& text) override;
    // nrOfChars (when not 0) counts the characters between start and stop; the last one is the
    // modulo-43 sum of the others' values.
    BarCodeRes Check(const std::string& text, int nrOfChars) override;

private:
    std::vector<int> values_;
};

// The full-ASCII translation: a two-character sequence of the table becomes its text, any other
// character stays.
std::string Code39FullAsciiText(const std::string& raw);

}  // namespace QZ_Korvcore_V3
