// Gaussian smoothing, difference of Gaussians and Laplacian of Gaussian, in place.

#include "commands/filters/filter_rows.h"
#include "commands/frame/ord_command_frame.h"
#include "ops/filters/gaussian_filters.h"

namespace QZ_Korvcore_V3 {

namespace {
// Reads `count` doubles and then the int size, tests the stream, and filters in place.
template <int kSigmas, class Filter>
void InPlaceGaussian(std::istream& args, std::ostream& reply, KorvsysCmdInt& ws, const char* operation,
                     Filter filter) {
    ForNamedImageOf(OrdCmdImages{}, args, reply, ws, ImageCmd{operation, UnsupportedAnswer::Reply},
                    [&](auto& image, const std::string& name) {
        double sigmas[kSigmas] = {};
        // Extraction from a stream that has already failed does nothing, so one test after the
        // last read covers the sigmas and the size alike: a bad first sigma is still seen by
        // CheckInput.
        for (double& sigma : sigmas) args >> sigma;
        int size = 0;
        args >> size;
        CheckInput(args, operation);
        // The filter overwrites the named image, so this has to stay behind the check; otherwise a
        // half-read line would filter with zeros.
        ChangeInPlace(ws, name, [&] { filter(image, sigmas, size); });
    });
}

void GaussianFilterCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    InPlaceGaussian<1>(args, reply, *ws, "Gaussian",
                       [](auto& image, const double* s, int size) { GaussianFilter(image, s[0], size); });
}

void DoGFilterCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    // Two sigmas are read by position: "1.0 2.5 9" gives s[0] = 1.0, s[1] = 2.5 and size = 9.
    InPlaceGaussian<2>(args, reply, *ws, "DoG",
                       [](auto& image, const double* s, int size) { DoGFilter(image, s[0], s[1], size); });
}

void LoGFilterCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    InPlaceGaussian<1>(args, reply, *ws, "LoG",
                       [](auto& image, const double* s, int size) { LoGFilter(image, s[0], size); });
}

}  // namespace

CmdIntRows GaussianCmdRows() {
    // Static storage keeps the rows alive after the return, even if the returned CmdIntRows only
    // refers to them.
    static constexpr CmdIntRow kRows[] = {
        {"dogfilter", DoGFilterCmd, "<image> <sigmaLow> <sigmaHigh> <size>"},
        {"gaussianfilter", GaussianFilterCmd, "<image> <sigma> <size>"},
        {"logfilter", LoGFilterCmd, "<image> <sigma> <size>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
