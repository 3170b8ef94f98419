// isequal and testequal: two images of one class, equal in size, channel count and every pixel.

#include "commands/all_types/all_type_rows.h"
#include "commands/all_types/command_frame.h"

namespace QZ_Korvcore_V3 {

namespace {

// Answers with a word in both cases, so a script can branch on the result; unequal images are not
// an error here.
void IsEqualCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr AllTypeDispatch kCmd{"IsEqual"};
    ForNamedImage(args, reply, *ws, kCmd, [&](const auto& first, const std::string& firstName) {
        reply << (CompareWithNamedImage(first, firstName, args, *ws, kCmd.operation) ? "true" : "false");
    });
}

// The asserting form: equal images leave the reply empty, and a difference raises an error. Both
// histories have been extended by then, and the throw does not take that back.
void TestEqualCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr AllTypeDispatch kCmd{"TestEqual"};
    ForNamedImage(args, reply, *ws, kCmd, [&](const auto& first, const std::string& firstName) {
        if (!CompareWithNamedImage(first, firstName, args, *ws, kCmd.operation))
            throw Error(kCmd.operation, "images are not equal");
    });
}

}  // namespace

CmdIntRows ComparisonCmdRows() {
    // The handlers share one argument order, the first name choosing the image class.
    static constexpr CmdIntRow kRows[] = {
        {"isequal", IsEqualCmd, "<dest> <source>"},
        {"testequal", TestEqualCmd, "<image1> <image2>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
