// The watershed into a new label image: all words are read before the source is looked at, and
// only the 16- and 32-bit classes are served.

#include <string>

#include "commands/integer/int_cmd_support.h"
#include "commands/integer/int_rows.h"
#include "ops/watershed/watershed.h"

namespace QZ_Korvcore_V3 {

namespace {

void WatershedCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    const std::string srcName = ReadNameWord(args);
    const std::string destName = ReadNameWord(args);
    int first = 0, last = 0, coreLimit = 0, minArea = 0;
    args >> first >> last >> coreLimit >> minArea;
    CheckInput(args, "WatershedFeature");
    DispatchImageOr(
        ImageList<Int16Image, Int32Image>{}, *ws->GetImage(srcName),
        [&]<class Img>(const Img& src) {
            // The levels narrowed to the pixel type; minArea stays an int.
            using T = typename Img::PixelType;
            StoreProduced<Img>(*ws, srcName, destName, [&](Img& dest) {
                Watershed(src, dest, static_cast<T>(first), static_cast<T>(last), static_cast<T>(coreLimit), minArea);
            });
        },
        [&](const Image&) { throw Error("Watershed", "Only support for Int16Image and Int32Image"); });
}

}  // namespace

CmdIntRows WatershedCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"Watershed", WatershedCmd, "<src> <dest> <first> <last> <coreLimit> <minArea>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
