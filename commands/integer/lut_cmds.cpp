// Look-up-table remappings and equalisation of the integer images, in place.

#include <string>

#include "commands/integer/int_cmd_support.h"
#include "commands/integer/int_rows.h"
#include "ops/integer/lut_contrast.h"
#include "ops/integer/value_set_thresholds.h"

namespace QZ_Korvcore_V3 {

namespace {

using int_cmds::ForIntImage;

void ContrastStretchLUTCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForIntImage(args, reply, *ws, "ContrastStretchLUT", [&]<class Img>(Img& image, const std::string& name) {
        // Two statements fix the reading order as low, then high. Placed directly in the argument
        // list of the call, the two reads could run in either order.
        const auto low = ReadPixelOf<Img>(args);
        const auto high = ReadPixelOf<Img>(args);
        CheckInput(args, "ContrastStretchLUT");
        ChangeInPlace(*ws, name, [&] { ContrastStretchLUT(image, low, high); });
    });
}

void GammaLUTCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForIntImage(args, reply, *ws, "GammaLUT", [&](auto& image, const std::string& name) {
        // Gamma is a double for every image class, unlike the pixel-typed limits of the contrast
        // stretch, and its range is not tested here.
        double gamma = 0;
        args >> gamma;
        CheckInput(args, "GammaLUT");
        ChangeInPlace(*ws, name, [&] { GammaLUT(image, gamma); });
    });
}

void HistogramEqualiseCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    // Errors name this operation "HistoEqualise", while the command word is histogramequalise.
    ForIntImage(args, reply, *ws, "HistoEqualise", [&](auto& image, const std::string& name) {
        ChangeInPlace(*ws, name, [&] { HistogramEqualize(image); });
    });
}

void InvertLUTCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForIntImage(args, reply, *ws, "InvertLUT",
                [&](auto& image, const std::string& name) { ChangeInPlace(*ws, name, [&] { InvertLUT(image); }); });
}

void SetMultiToValueLUTCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForIntImage(args, reply, *ws, "SetMultiToValueLUT", [&]<class Img>(Img& image, const std::string& name) {
        const auto value = ReadPixelOf<Img>(args);
        // The value comes first and the rest of the line is the set: "0 5 7 9" turns the pixels 5,
        // 7 and 9 into 0. Repeated values collapse in the set. A CheckInput after this line would
        // refuse ordinary requests, because the list ends by failing the stream.
        const auto selected = int_cmds::ReadSelectedValues<Img>(args);
        ChangeInPlace(*ws, name, [&] { SetMultiToValueLUT(image, selected, value); });
    });
}

}  // namespace

CmdIntRows LutCmdRows() {
    // The usage texts follow the reading order of the handlers, so a change to one calls for the
    // same change in the other.
    static constexpr CmdIntRow kRows[] = {
        {"contraststretchlut", ContrastStretchLUTCmd, "<image> <low> <high>"},
        {"gammalut", GammaLUTCmd, "<image> <gamma>"},
        {"histogramequalise", HistogramEqualiseCmd, "<image>"},
        {"invertlut", InvertLUTCmd, "<image>"},
        {"setmultitovaluelut", SetMultiToValueLUTCmd, "<image> <value> <selected values>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
