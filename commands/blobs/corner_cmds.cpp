// The commands that find the four corners of the rectangle formed by an image's largest blob and
// hand them to a script variable.

#include <array>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "commands/blobs/blob_rows.h"
#include "commands/frame/ord_command_frame.h"
#include "core/coordinates.h"
#include "core/transform_options.h"
#include "ops/blob_analysis/rectangle_corners.h"
#include "workspace/command_rows.h"

namespace QZ_Korvcore_V3 {

namespace {

// The name of the variable a result reference "&$name" points to.
std::string ReferencedVariable(const std::string& word, const char* operation) {
    if (word.size() < 3 || word.compare(0, 2, "&$") != 0)
        throw Error(operation, "expected a reference to a var (starts with &$)");
    return word.substr(2);
}

// The operation's corners, (0,0) each when it found none, become the variable's four texts in
// the outline's order from the first corner: the next, the previous, the opposite one. The
// answer is whether a rectangle was found.
template <class Find>
void AnswerCorners(KorvsysCmdInt& ws, std::ostream& reply, const std::string& image, const std::string& variable,
                   Find&& find) {
    std::array<XYCoord, 4> c{};
    const bool found = Measure(ws, image, [&] { return find(c[0], c[1], c[2], c[3]); });
    std::vector<std::string> texts;
    for (const XYCoord& corner : c) texts.push_back(XYCoordToStr(corner));
    ws.SetArray(variable, texts);
    WriteTruth(reply, found);
}

void FindCornersRectangleCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    constexpr const char* kName = "FindCornersRectangle";
    ForNamedImageOf(IntImages{}, args, reply, *ws, ImageCmd{kName}, [&]<class Img>(Img& image,
                                                                                   const std::string& name) {
        Connected connected{};
        double deltaPhi = 0;
        Orientation orientation{};
        std::string reference;
        // A malformed or missing number is an input error, not an error of the word reader after it.
        if (args >> connected >> deltaPhi) args >> orientation >> reference;
        CheckInput(args, kName);
        const std::string variable = ReferencedVariable(reference, kName);
        AnswerCorners(*ws, reply, name, variable, [&](XYCoord& c0, XYCoord& c1, XYCoord& c2, XYCoord& c3) {
            return FindCornersRectangle(image, connected, deltaPhi, orientation, c0, c1, c2, c3);
        });
    });
}

void FindCornersRectangleSqCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    constexpr const char* kName = "FindCornersRectangleSq";
    ForNamedImageOf(IntImages{}, args, reply, *ws, ImageCmd{kName}, [&]<class Img>(Img& image,
                                                                                   const std::string& name) {
        Connected connected{};
        std::string reference;
        args >> connected >> reference;
        CheckInput(args, kName);
        const std::string variable = ReferencedVariable(reference, kName);
        AnswerCorners(*ws, reply, name, variable, [&](XYCoord& c0, XYCoord& c1, XYCoord& c2, XYCoord& c3) {
            return FindCornersRectangleSq(image, connected, c0, c1, c2, c3);
        });
    });
}

}  // namespace

CmdIntRows CornerCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"findcornersrectangle", FindCornersRectangleCmd,
         "<image> <EightConnected|FourConnected> <deltaPhi> <Orientation> <&$tab>"},
        {"findcornersrectanglesq", FindCornersRectangleSqCmd, "<image> <EightConnected|FourConnected> <&$tab>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
