// Convolution, correlation and deconvolution through the Fourier transform, in place, with a
// second workspace image of the same class as the mask.

#include "commands/filters/filter_rows.h"
#include "commands/frame/ord_command_frame.h"
#include "ops/fourier/fourier_filters.h"

namespace QZ_Korvcore_V3 {

namespace {
// Reads the mask name and whatever the operation takes after it (read(args)), tests the stream,
// and only then looks the mask up: a missing argument is the input error even for a mask name
// that names nothing. The mask's history joins the image's before the request does.
template <class List, class ReadMore, class Op>
void InPlaceWithMask(List list, std::istream& args, std::ostream& reply, KorvsysCmdInt& ws, const char* operation,
                     ReadMore readMore, Op op) {
    ForNamedImageOf(list, args, reply, ws, ImageCmd{operation, UnsupportedAnswer::Reply},
                    [&]<class Img>(Img& image, const std::string& name) {
        const std::string maskName = ReadNameWord(args);
        const auto more = readMore(args);
        CheckInput(args, operation);
        const Img& mask = MaskOfClass<Img>(ws, maskName, operation);
        {
            const TimerBracket timed(ws);
            op(image, mask, more);
        }
        ws.AddToHistory(name, maskName);
        ws.AddToHistory(name);
    });
}

struct Nothing {};
constexpr auto kNothingMore = [](std::istream&) { return Nothing{}; };

void ConvolutionFFTCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    InPlaceWithMask(EveryClassCmdImages{}, args, reply, *ws, "ConvolutionFFT", kNothingMore,
                    [](auto& image, const auto& mask, Nothing) { ConvolutionFFT(image, mask); });
}

void CorrelationCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    InPlaceWithMask(OrdCmdImages{}, args, reply, *ws, "Correlation", kNothingMore,
                    [](auto& image, const auto& mask, Nothing) { Correlation(image, mask); });
}

void DeConvolutionCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    InPlaceWithMask(
        OrdCmdImages{}, args, reply, *ws, "DeConvolution",
        [](std::istream& in) {
            double k = 0;
            in >> k;
            return k;
        },
        [](auto& image, const auto& psf, double k) { DeConvolution(image, psf, k); });
}
}  // namespace

CmdIntRows FourierFilterCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"convolutionfft", ConvolutionFFTCmd, "<image> <mask>"},
        {"correlation", CorrelationCmd, "<image> <mask>"},
        {"deconvolution", DeConvolutionCmd, "<image> <mask> <k>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
