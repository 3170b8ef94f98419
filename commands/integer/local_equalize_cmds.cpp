// Local equalisation, which reads all its words before it looks at the image and serves only
// the 16- and 8-bit unsigned-range classes.

#include <string>

#include "commands/integer/int_cmd_support.h"
#include "commands/integer/int_rows.h"
#include "ops/integer/local_equalize.h"

namespace QZ_Korvcore_V3 {

namespace {

void LocalHistogramEqualizeCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    static constexpr const char* kName = "LocalHistogramEqualize";
    const std::string name = ReadNameWord(args);
    int nrRsX = 0, nrRsY = 0, nrBins = 0;
    float clipLimit = 0;
    args >> nrRsX >> nrRsY >> nrBins >> clipLimit;
    CheckInput(args, kName);
    DispatchImageOr(
        ImageList<Int16Image, ByteImage>{}, *ws->GetImage(name),
        [&](auto& image) { ChangeInPlace(*ws, name, [&] { LocalHistogramEqualize(image, nrRsX, nrRsY, nrBins, clipLimit); }); },
        [&](const Image&) { throw Error(kName, "only support for imageTypes Int16Image and ByteImage"); });
}

}  // namespace

CmdIntRows LocalEqualizeCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"LocalHistogramEqualize", LocalHistogramEqualizeCmd, "<imageName> <nrRsX> <nrRsY> <nrBins> <clipLimit>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
