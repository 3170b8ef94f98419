// The one-dimensional barcode reader: the image stays as it is, the answer is the result word
// and the text read.

#include <string>

#include "commands/integer/int_cmd_support.h"
#include "commands/integer/int_rows.h"
#include "ops/barcode/identify_barcode.h"

namespace QZ_Korvcore_V3 {

namespace {

using int_cmds::ForIntImage;

// Five values follow the image name although the usage shows two; a missing or malformed one
// ends in the registry's error of the scan-direction or check word read after it.
void IdentifyBarCodeCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForIntImage(args, reply, *ws, "IdentifyBarCode", [&](const auto& image, const std::string& name) {
        BarCodeType type{};
        args >> type;
        int nrOfChars = 0, lineDistance = 0;
        args >> nrOfChars >> lineDistance;
        BarCodeScanDir scanDir{};
        args >> scanDir;
        BarCodeCheck check{};
        args >> check;
        std::string text;
        const BarCodeRes res = [&] {
            const TimerBracket timed(*ws);
            return IdentifyBarCode(image, type, text, nrOfChars, lineDistance, scanDir, check);
        }();
        ws->AddToHistory(name);
        reply << res << ' ' << text;
    });
}

}  // namespace

CmdIntRows BarcodeCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"identifybarcode", IdentifyBarCodeCmd, "<image> <barcodetype> <nrofchars>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
