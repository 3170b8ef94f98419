#pragma once
// The driver every symbology shares: from the profile to the module string (builder), from the
// modules to the text (decoder), then the optional check, in one or two scan directions.

#include <memory>
#include <string>

#include "core/image_classes.h"
#include "ops/barcode/barcode_types.h"

namespace QZ_Korvcore_V3 {

class BarCodeBase {
public:
    virtual ~BarCodeBase() = default;

    virtual BarCodeRes BuildModules(const BarCodeProfileTab& profile, int nrOfChars, BarCodeModules& modules) = 0;
    virtual BarCodeRes Decode(const BarCodeModules& modules, int nrOfChars, std::string& text) = 0;
    virtual BarCodeRes Check(const std::string& text, int nrOfChars) = 0;

    // The profile of the image, then ReadProfile. text is untouched until a decoder runs.
    template <class T>
    BarCodeRes Identify(const IntImage<T>& image, std::string& text, int nrOfChars, int lineDistance,
                        BarCodeScanDir scanDir, BarCodeCheck check);

    // The attempts and the check on a ready profile. A scan direction outside the three words is
    // an error (deferred inside a parallel region, then InvalidNrOfBars).
    BarCodeRes ReadProfile(BarCodeProfileTab profile, std::string& text, int nrOfChars, BarCodeScanDir scanDir,
                           BarCodeCheck check);

private:
    BarCodeRes Attempt(const BarCodeProfileTab& profile, std::string& text, int nrOfChars);
};

// A fresh decoder for the type; null for a value that names no type.
std::unique_ptr<BarCodeBase> MakeBarCodeDecoder(BarCodeType type);

// The prefix rules of UPC_A ("0") and Bookland ("978") on a read that succeeded.
BarCodeRes ApplyBarCodePrefixRule(BarCodeType type, BarCodeRes res, const std::string& text);

}  // namespace QZ_Korvcore_V3
