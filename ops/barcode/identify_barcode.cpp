/*
 * Runs a whole barcode read: validate the arguments, extract the profile of widths, let the
 * decoder for the type read it, then apply the prefix rule to the result and text. The entry point
 * for ready profiles joins at the decoder step and shares the rest. Argument errors are raised
 * before a decoder is made, so text is untouched then.
 */
#include "ops/barcode/identify_barcode.h"

#include "base/error.h"
#include "core/pixel_type_lists.h"
#include "ops/barcode/barcode_base.h"
#include "ops/barcode/barcode_profile.h"

namespace QZ_Korvcore_V3 {

namespace {
constexpr const char* kName = "IdentifyBarCode";

// The unsigned cast turns a negative value into a very large one, so a single comparison covers
// both ends of the range.
bool KnownType(BarCodeType type) { return static_cast<unsigned>(type) < static_cast<unsigned>(kNrOfBarCodeTypes); }
}  // namespace

template <class T>
BarCodeRes BarCodeBase::Identify(const IntImage<T>& image, std::string& text, int nrOfChars, int lineDistance,
                                 BarCodeScanDir scanDir, BarCodeCheck check) {
    BarCodeProfileTab profile;
    const BarCodeRes res = BarCodeProfile(image, lineDistance, profile);
    // Without a usable profile the read ends here and text keeps its old content.
    if (res != BarCodeRes::BarCodeIdentified) return res;
    return ReadProfile(std::move(profile), text, nrOfChars, scanDir, check);
}

template <class T>
BarCodeRes IdentifyBarCode(const IntImage<T>& image, BarCodeType type, std::string& text, int nrOfChars,
                           int lineDistance, BarCodeScanDir scanDir, BarCodeCheck check) {
    if (!image.IsInitialised()) {
        // RaiseOrDefer may return when the error is deferred, so the return below it is needed to
        // keep the invalid image from being used.
        RaiseOrDefer(kName, "image is not initialised");
        return BarCodeRes::InvalidNrOfBars;
    }
    if (lineDistance < 1) {
        RaiseOrDefer(kName, "lineDistance must be >= 1");
        return BarCodeRes::InvalidNrOfBars;
    }
    if (!KnownType(type)) {
        RaiseOrDefer(kName, "unkown barcode type");
        return BarCodeRes::InvalidNrOfBars;
    }
    const auto decoder = MakeBarCodeDecoder(type);
    const BarCodeRes res = decoder->Identify(image, text, nrOfChars, lineDistance, scanDir, check);
    return ApplyBarCodePrefixRule(type, res, text);
}

BarCodeRes IdentifyBarCodeProfile(const BarCodeProfileTab& profile, BarCodeType type, std::string& text,
                                  int nrOfChars, BarCodeScanDir scanDir, BarCodeCheck check) {
    if (!KnownType(type)) {
        RaiseOrDefer(kName, "unkown barcode type");
        return BarCodeRes::InvalidNrOfBars;
    }
    const auto decoder = MakeBarCodeDecoder(type);
    const BarCodeRes res = decoder->ReadProfile(profile, text, nrOfChars, scanDir, check);
    return ApplyBarCodePrefixRule(type, res, text);
}

#define KORV_INSTANTIATE(T)                                                                                     \
    template BarCodeRes BarCodeBase::Identify(const IntImage<T>&, std::string&, int, int, BarCodeScanDir,       \
                                              BarCodeCheck);                                                    \
    template BarCodeRes IdentifyBarCode(const IntImage<T>&, BarCodeType, std::string&, int, int, BarCodeScanDir, \
                                        BarCodeCheck);
// The template bodies are visible only in this source file, so each pixel type callers use has to
// be instantiated here, or linking fails.
KORV_FOR_EACH_INT_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
