// The focus measure of an ordinal image, answered as a double.

#include <string>

#include "commands/frame/ord_command_frame.h"
#include "commands/ordinal/ord_rows.h"
#include "ops/focus/focus_measure.h"

namespace QZ_Korvcore_V3 {

namespace {
// ForNamedOrdImage deals with the image name, and the lambda reads the remaining number from the
// same stream.
void InFocusValueCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedOrdImage(args, reply, *ws, "InFocusValue", [&](const auto& image, const std::string& name) {
        int highestFreqNr = 0;
        args >> highestFreqNr;
        CheckInput(args, "InFocusValue");
        // Measure runs the lambda and finishes before its value is written, so an operation that
        // throws leaves no partial number in the reply.
        reply << Measure(*ws, name, [&] { return InFocusValue(image, highestFreqNr); });
    });
}
}  // namespace

CmdIntRows FocusCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"infocusvalue", InFocusValueCmd, "<image> <highest freq nr>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
