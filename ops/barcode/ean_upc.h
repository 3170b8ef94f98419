#pragma once
// EAN-13 (also read for UPC_A and Bookland), EAN-8 and UPC-E: seven modules per digit, elements
// of 1 to 4 modules, the module width taken from the guard bars and spaces.

#include <string>

#include "ops/barcode/barcode_base.h"

namespace QZ_Korvcore_V3 {

// The shared builder: exactly nrOfElements elements, the middle guard from element middle.
BarCodeRes EanBuildModules(const BarCodeProfileTab& profile, BarCodeModules& modules, int nrOfElements, int middle,
                           int nrOfModules);

class Ean13Decoder : public BarCodeBase {
public:
    BarCodeRes BuildModules(const BarCodeProfileTab& profile, int nrOfChars, BarCodeModules& modules) override;
    // The leading digit comes from the parity of left-hand digits 2 to 6 ("f" until then).
    BarCodeRes Decode(const BarCodeModules& modules, int nrOfChars, std::string& text) override;
    BarCodeRes Check(const std::string& text, int nrOfChars) override;
};

class Ean8Decoder : public BarCodeBase {
public:
    BarCodeRes BuildModules(const BarCodeProfileTab& profile, int nrOfChars, BarCodeModules& modules) override;
    BarCodeRes Decode(const BarCodeModules& modules, int nrOfChars, std::string& text) override;
    BarCodeRes Check(const std::string& text, int nrOfChars) override;
};

// The number system and check digit come from the parity of the six digits ("n" until then);
// the text is not expanded to twelve digits. The check compares that digit with the one the
// expanded digits give.
class UpcEDecoder : public BarCodeBase {
public:
    BarCodeRes BuildModules(const BarCodeProfileTab& profile, int nrOfChars, BarCodeModules& modules) override;
    BarCodeRes Decode(const BarCodeModules& modules, int nrOfChars, std::string& text) override;
    BarCodeRes Check(const std::string& text, int nrOfChars) override;
};

// The modulo-10 check digits over all but the last character: weights 1, 3, 1, ... (EAN-13)
// or 3, 1, 3, ... (EAN-8) from the first.
BarCodeRes Ean13Check(const std::string& text);
BarCodeRes Ean8Check(const std::string& text);

}  // namespace QZ_Korvcore_V3
