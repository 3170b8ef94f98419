// The band-axis commands on multi-channel images: differences along the bands, the mean
// spectrum and a contrast stretch of every band.

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "commands/multichannel/mc_command_frame.h"
#include "commands/multichannel/mc_rows.h"
#include "ops/multichannel/band_derivatives.h"
#include "ops/multichannel/band_extraction.h"
#include "workspace/command_rows.h"

namespace QZ_Korvcore_V3 {

namespace {

// A new image of the source's class from <src> <dest>; the logarithmic derivatives compute what
// their plain twins compute, under their own names.
#define KORV_BAND_CMD(Handler, Operation, Call)                                                        \
    void Handler(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {                         \
        ForNamedMcImage(args, reply, *ws, Operation, [&]<class Img>(Img& image, const std::string& name) { \
            const std::string destName = ReadNameWord(args);                                           \
            CheckInput(args, Operation);                                                               \
            StoreProduced<Img>(*ws, name, destName, [&](Img& result) { Call(image, result); });        \
        });                                                                                            \
    }
KORV_BAND_CMD(FirstDerivativeCmd, "MC1stDerivative", MC1stDerivative)
KORV_BAND_CMD(FirstDerivative2Cmd, "MC1stDerivative2", MC1stDerivative2)
KORV_BAND_CMD(FirstLogDerivativeCmd, "MC1stLogDerivative", MC1stDerivative)
KORV_BAND_CMD(FirstLogDerivative2Cmd, "MC1stLogDerivative2", MC1stDerivative2)
KORV_BAND_CMD(SecondDerivativeCmd, "MC2ndDerivative", MC2ndDerivative)
KORV_BAND_CMD(AvgPixelCmd, "MCAvgPixel", MCAvg)
#undef KORV_BAND_CMD

// A list of the values' length in the pixel type (the 8- and 16-bit types keep the low bits);
// only the first `filled` places take their value, the others hold 0.
template <class T>
std::vector<T> PixelList(const std::vector<int>& values, std::size_t filled) {
    std::vector<T> list(values.size(), T{});
    for (std::size_t i = 0; i < filled; ++i) list[i] = static_cast<T>(values[i]);
    return list;
}

void ContrastStretchCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedMcImage(args, reply, *ws, "MCContrastStretch", [&]<class Img>(Img& image, const std::string& name) {
        using T = typename Img::PixelType;
        const std::string lowText = ReadVectorWord(args);
        const std::string highText = ReadVectorWord(args);
        CheckInput(args, "MCContrastStretch");
        const std::vector<int> low = McIntVector(lowText);
        const std::vector<int> high = McIntVector(highText);
        // Both lists are filled up to the shorter one's length.
        const std::size_t filled = std::min(low.size(), high.size());
        const std::vector<T> lowList = PixelList<T>(low, filled);
        const std::vector<T> highList = PixelList<T>(high, filled);
        ChangeInPlace(*ws, name, [&] { MCContrastStretch(image, lowList, highList); });
    });
}

// The index of two bands into a FloatImage of the logical size; words after visBand are ignored.
void NdviCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedMcImage(args, reply, *ws, "MCNDVI", [&]<class Img>(Img& image, const std::string& name) {
        const std::string destName = ReadNameWord(args);
        int nirBand = 0, visBand = 0;
        args >> nirBand >> visBand;
        CheckInput(args, "MCNDVI");
        StoreProduced<FloatImage>(*ws, name, destName,
                                  [&](FloatImage& result) { MCNDVI(image, result, nirBand, visBand); });
    });
}

}  // namespace

// In the order of the table.
CmdIntRows SpectralCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"mc1stderivative", FirstDerivativeCmd, "<src> <dest>"},
        {"mc1stderivative2", FirstDerivative2Cmd, "<src> <dest>"},
        {"mc1stlogderivative", FirstLogDerivativeCmd, "<src> <dest>"},
        {"mc1stlogderivative2", FirstLogDerivative2Cmd, "<src> <dest>"},
        {"mc2ndderivative", SecondDerivativeCmd, "<src> <dest>"},
        {"mcavgpixel", AvgPixelCmd, "<src> <dest>"},
        {"mccontraststretch", ContrastStretchCmd, "<image> <(low1, .. lown)> <(high1, .. highn)>"},
        {"mcndvi", NdviCmd, "<image> <ndvi> <nirBand> <visBand> <scaleFactor>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
