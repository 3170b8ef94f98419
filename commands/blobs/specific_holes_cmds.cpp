// The commands that fill or find only the holes whose measured feature lies in a range.

#include <istream>
#include <ostream>
#include <string>

#include "commands/blobs/blob_cmd_args.h"
#include "commands/blobs/blob_rows.h"
#include "commands/frame/ord_command_frame.h"
#include "ops/blob_analysis/specific_holes.h"
#include "workspace/command_rows.h"

namespace QZ_Korvcore_V3 {

namespace {

// The four commands differ in the operation they call (Fill) and in a grey image (Gray); the
// prefix names every error of the command itself.
template <bool Fill, bool Gray>
void SpecificHolesCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt& ws, const char* prefix) {
    // The body is instantiated for the image classes of IntImages, so inside it both images of a
    // call have the one type Img.
    ForNamedImageOf(IntImages{}, args, reply, ws, ImageCmd{prefix}, [&]<class Img>(Img& image, const std::string& name) {
        // Without a grey image the command measures the image against itself, so the plain and the
        // grey commands can share the same two operations.
        const Img* gray = &image;
        // The grey image's name stands directly after the first name, so it must be read before
        // the connectivity and the range; the plain commands take no word here.
        if constexpr (Gray)
            gray = &SecondImageOfClass<Img>(ws, ReadNameWord(args), prefix,
                                            "binImage and grayImage should be of same type");
        Connected connected{};
        BlobFeatureRange range;
        args >> connected >> range;
        CheckInput(args, prefix);
        // Read after CheckInput, so that check does not cover the modifier, which the usage texts
        // below leave out.
        const BlobAnalyseModifier modifier = ReadOptionalBlobModifier(args, ws);
        // One branch remains in each instantiation, so the lambda returns whatever type the chosen
        // operation has, and the fill and find operations need not agree on it.
        reply << Measure(ws, name, [&] {
            if constexpr (Fill)
                return FillSpecificGrayScaleHoles(image, *gray, connected, range.feature, range.low, range.high,
                                                  range.xy, modifier);
            else
                return FindSpecificGrayScaleHoles(image, *gray, connected, range.feature, range.low, range.high,
                                                  range.xy, modifier);
        });
    });
}

void FillSpecificHolesHandler(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    SpecificHolesCmd<true, false>(args, reply, *ws, "FillSpecificHoles");
}
// Errors of this command carry the shorter FillSpecificGSHoles, not the command word
// fillspecificgrayscaleholes.
void FillSpecificGrayScaleHolesHandler(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    SpecificHolesCmd<true, true>(args, reply, *ws, "FillSpecificGSHoles");
}
void FindSpecificHolesHandler(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    SpecificHolesCmd<false, false>(args, reply, *ws, "FindSpecificHoles");
}
void FindSpecificGrayScaleHolesHandler(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    SpecificHolesCmd<false, true>(args, reply, *ws, "FindSpecificGSHoles");
}

}  // namespace

CmdIntRows SpecificHolesCmdRows() {
    // Static storage keeps the rows valid after the function has returned them.
    static constexpr CmdIntRow kRows[] = {
        {"fillspecificholes", FillSpecificHolesHandler,
         "<image> <EightConnected|FourConnected> <BlobAnalyse> <low> <high> <UseXOrY>"},
        {"fillspecificgrayscaleholes", FillSpecificGrayScaleHolesHandler,
         "<image> <grayImage> <EightConnected|FourConnected> <BlobAnalyse> <low> <high> <UseXOrY>"},
        {"findspecificholes", FindSpecificHolesHandler,
         "<image> <EightConnected|FourConnected> <BlobAnalyse> <low> <high> <UseXOrY>"},
        {"findspecificgrayscaleholes", FindSpecificGrayScaleHolesHandler,
         "<image> <grayImage> <EightConnected|FourConnected> <BlobAnalyse> <low> <high> <UseXOrY>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
