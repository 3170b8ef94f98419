// Colour-filter-array frames: the Bayer layout of an ROI, demosaicing into RGB888 and RGB161616,
// and the in-place colour normalisation of RGB images.

#include <istream>
#include <memory>
#include <ostream>
#include <string>

#include "commands/frame/ord_command_frame.h"
#include "commands/spectral/produced_index.h"
#include "commands/spectral/spectral_rows.h"
#include "ops/convert/cfa_conversion.h"
#include "ops/convert/normalise_rgb.h"
#include "workspace/command_rows.h"

namespace QZ_Korvcore_V3 {

namespace {

// Works on the layout and the ROI's top left corner alone, so no image is looked up and the
// workspace parameter stays unnamed.
void CFATypeROIConversionCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    CFAType cfa{};
    int x = 0, y = 0;
    args >> cfa >> x >> y;
    // A missing or unreadable coordinate is refused rather than answered from an unset value.
    CheckInput(args, "CFATypeROIConversion");
    reply << CFATypeROIConversion(cfa, x, y);
}

// Shared body of both demosaicing commands: Target fixes the class of the result, while the frame
// finds the source and supplies its class as Img. The name serves the frame as well as the input
// error, so both report the same command.
template <class Target>
void ConvertCFACmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws, const char* name) {
    ForNamedImageOf(IntCmdImages{}, args, reply, *ws, ImageCmd{name}, [&]<class Img>(Img& source,
                                                                                    const std::string& sourceName) {
        const std::string resultName = ReadNameWord(args);
        CFAType cfa{};
        args >> cfa;
        // Checked before anything is produced, so a bad layout word leaves the workspace
        // untouched.
        CheckInput(args, name);
        // The conversion fills a separate image, and the source's history is fetched before the
        // insert. A result name equal to the source name therefore does not disturb the
        // conversion, and an exception during it stores nothing.
        StoreWithOwnLUT<Target>(*ws, sourceName, resultName,
                                [&](Target& result) { ConvertCFAToRGBImage(source, result, cfa); });
    });
}

void ConvertCFAToRGB888Cmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ConvertCFACmd<RGB888Image>(args, reply, ws, "ConvertCFAToRGB888Image");
}
void ConvertCFAToRGB161616Cmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ConvertCFACmd<RGB161616Image>(args, reply, ws, "ConvertCFAToRGB161616Image");
}

// Changes the stored image itself instead of producing a new one, so it takes a single name.
void NormaliseRGBCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    const std::string name = ReadNameWord(args);
    CheckInput(args, "NormaliseRGB");
    ws->CheckIsImage(name);
    DispatchImageOr(
        ImageList<RGB888Image, RGB161616Image>{}, *ws->GetImage(name),
        [&](auto& image) { ChangeInPlace(*ws, name, [&] { NormaliseRGB(image); }); },
        [&](const Image&) {
            // An unsupported class is thrown as an error here, not written to the reply.
            throw Error("NormaliseRGB does not support image type " + GetImageTypeByName(*ws, name));
        });
}

}  // namespace

CmdIntRows CfaCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"cfatyperoiconversion", CFATypeROIConversionCmd, "<cfa> <topleftX> <topleftY>"},
        {"convertcfatorgb888image", ConvertCFAToRGB888Cmd, "<src> <rgb> <CFAtype>"},
        {"convertcfatorgb161616image", ConvertCFAToRGB161616Cmd, "<src> <rgb> <CFAtype>"},
        {"normalisergb", NormaliseRGBCmd, "<image>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
