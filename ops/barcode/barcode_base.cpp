/*
 * Takes a ready profile through one decoder: widths become modules, modules become text, and an
 * optional check judges the result. A decoder may keep values from Decode for its Check, so both
 * must run on the same object and in that order. Some types share a decoder, and
 * ApplyBarCodePrefixRule tells them apart after the read.
 */
#include "ops/barcode/barcode_base.h"

#include <algorithm>

#include "base/error.h"
#include "ops/barcode/code128.h"
#include "ops/barcode/code39.h"
#include "ops/barcode/ean_upc.h"
#include "ops/barcode/two_of_five.h"

namespace QZ_Korvcore_V3 {

BarCodeRes BarCodeBase::Attempt(const BarCodeProfileTab& profile, std::string& text, int nrOfChars) {
    BarCodeModules modules;
    const BarCodeRes built = BuildModules(profile, nrOfChars, modules);
    if (built != BarCodeRes::BarCodeIdentified) return built;
    return Decode(modules, nrOfChars, text);
}

BarCodeRes BarCodeBase::ReadProfile(BarCodeProfileTab profile, std::string& text, int nrOfChars,
                                    BarCodeScanDir scanDir, BarCodeCheck check) {
    BarCodeRes res = BarCodeRes::BarCodeIdentified;
    switch (scanDir) {
        case BarCodeScanDir::NormalScanDir: res = Attempt(profile, text, nrOfChars); break;
        case BarCodeScanDir::ReversedScanDir:
            // The profile is this method's own copy, so reversing it in place leaves the caller's
            // as it was.
            std::reverse(profile.begin(), profile.end());
            res = Attempt(profile, text, nrOfChars);
            break;
        case BarCodeScanDir::BothScanDirs:
            res = Attempt(profile, text, nrOfChars);
            // A failed build or decode leads to the reversed attempt, but a failed check further
            // down does not. When both attempts fail, the second one's result is returned.
            if (res != BarCodeRes::BarCodeIdentified) {
                std::reverse(profile.begin(), profile.end());
                res = Attempt(profile, text, nrOfChars);
            }
            break;
        default:
            RaiseOrDefer("BarCodeBase::Identify", "unkown barcode scan direction");
            return BarCodeRes::InvalidNrOfBars;
    }
    if (res != BarCodeRes::BarCodeIdentified) return res;
    if (check == BarCodeCheck::NoCheck) return BarCodeRes::BarCodeIdentified;
    return Check(text, nrOfChars);
}

std::unique_ptr<BarCodeBase> MakeBarCodeDecoder(BarCodeType type) {
    switch (type) {
        case BarCodeType::CODE_39:
        case BarCodeType::USD_3: return std::make_unique<Code39Decoder>();
        case BarCodeType::CODE_128: return std::make_unique<Code128Decoder>();
        case BarCodeType::EAN_8: return std::make_unique<Ean8Decoder>();
        case BarCodeType::Bookland:
        case BarCodeType::EAN_13:
        // UPC_A and Bookland are read as plain EAN-13 here; their prefixes are not tested until
        // ApplyBarCodePrefixRule.
        case BarCodeType::UPC_A: return std::make_unique<Ean13Decoder>();
        case BarCodeType::UPC_E: return std::make_unique<UpcEDecoder>();
        case BarCodeType::Industrial_2of5:
        case BarCodeType::Standard_2of5: return std::make_unique<Standard2of5Decoder>();
        case BarCodeType::Interleaved_2of5: return std::make_unique<Interleaved2of5Decoder>();
    }
    return nullptr;
}

BarCodeRes ApplyBarCodePrefixRule(BarCodeType type, BarCodeRes res, const std::string& text) {
    // A failed read keeps its own reason instead of turning into a CheckError.
    if (res != BarCodeRes::BarCodeIdentified) return res;
    if (type == BarCodeType::Bookland && !text.starts_with("978")) return BarCodeRes::CheckError;
    if (type == BarCodeType::UPC_A && !text.starts_with("0")) return BarCodeRes::CheckError;
    return res;
}

}  // namespace QZ_Korvcore_V3
