// Canny and Marr-Hildreth: a new binary edge image, shown with the binary look-up table when it
// is an integer image.

#include <type_traits>

#include "commands/edges/edge_rows.h"
#include "commands/frame/ord_command_frame.h"
#include "core/display_lut.h"
#include "ops/edges/canny.h"
#include "ops/edges/marr_hildreth.h"

namespace QZ_Korvcore_V3 {

namespace {

// The connectivity word ends the line, so its reader answers every reading failure before it.
void CannyCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedImageOf(IntCmdImages{}, args, reply, *ws, ImageCmd{"Canny", UnsupportedAnswer::Reply},
                    [&]<class Img>(const Img& image, const std::string& name) {
        const std::string destName = ReadNameWord(args);
        double sigma = 0;
        args >> sigma;
        // The thresholds are read in the image's own pixel type, so they cannot be parsed until
        // the dispatch has settled Img.
        const auto low = ReadPixelOf<Img>(args);
        const auto high = ReadPixelOf<Img>(args);
        Connected connected{};
        args >> connected;
        CheckInput(args, "Canny");
        // Runs after the input check, so a line that fails to parse stores no image under
        // destName.
        StoreProduced<Img>(*ws, name, destName,
                           [&](Img& result) { Canny(image, result, sigma, low, high, connected); });
        // Has to follow the store, because the table is set on the image that destName names by
        // then. No pixel type test is needed as in MarrHildrethCmd, since the class list here is
        // the integer one.
        ws->SetLUT(destName, DisplayLUT::Binary);
    });
}

void MarrHildrethCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedImageOf(OrdCmdImages{}, args, reply, *ws, ImageCmd{"MarrHildreth", UnsupportedAnswer::Reply},
                    [&]<class Img>(const Img& image, const std::string& name) {
        const std::string destName = ReadNameWord(args);
        double sigmaG = 0, sigmaLoG = 0;
        // The two sigmas are doubles whatever the image class, while the minimum edge after them
        // is read in the pixel type.
        args >> sigmaG >> sigmaLoG;
        const auto minEdge = ReadPixelOf<Img>(args);
        CheckInput(args, "MarrHildreth");
        StoreProduced<Img>(*ws, name, destName,
                           [&](Img& result) { MarrHildreth(image, result, sigmaG, sigmaLoG, minEdge); });
        // Decided at compile time for each image class. A floating-point result keeps the display
        // table that StoreProduced gave it.
        if constexpr (std::is_integral_v<typename Img::PixelType>) ws->SetLUT(destName, DisplayLUT::Binary);
    });
}

}  // namespace

CmdIntRows CannyMarrCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"canny", CannyCmd, "<src> <dest> <sigma> <low> <high> <connected>"},
        {"marrhildreth", MarrHildrethCmd, "<src> <dest> <sigmaG> <sigmaLoG> <minedge>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
