#include "commands/filters/filter_cmds.h"

#include "commands/filters/filter_handlers.h"
#include "workspace/command_rows.h"

namespace QZ_Korvcore_V3 {

namespace {
// The table's order.
CmdIntRows FilterCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"convolution", ConvolutionCmd,
         "<dest> <source> <divFactor> <Copy|Zero|Remove> <height><width><orgX><orgY><maskValues>"},
        {"convolutionfft", ConvolutionFFTCmd, "<image> <mask>"},
        {"correlation", CorrelationCmd, "<image> <mask>"},
        {"deconvolution", DeConvolutionCmd, "<image> <mask> <k>"},
        {"dogfilter", DoGFilterCmd, "<image> <sigmaLow> <sigmaHigh> <size>"},
        {"gaussianfilter", GaussianFilterCmd, "<image> <sigma> <size>"},
        {"interpolateatspecificpixel", InterpolateAtSpecificPixelCmd, "<dest> <source> <value>"},
        {"kuwaharafilter", KuwaharaFilterCmd, "<dest> <source> <radius>"},
        {"localmaxfilter", LocalMaxFilterCmd, "<dest> <source> <background> <fix> <mask>"},
        {"localminfilter", LocalMinFilterCmd, "<dest> <source> <background> <fix> <mask>"},
        {"logfilter", LoGFilterCmd, "<image> <sigma> <size>"},
        {"meanfilter", MeanFilterCmd, "<dest> <source> <fix> <mask>"},
        {"maximumfilter", MaximumFilterCmd, "<dest> <source> <fix> <mask>"},
        {"medianfilter", MedianFilterCmd, "<dest> <source> <fix> <mask>"},
        {"minimumfilter", MinimumFilterCmd, "<dest> <source> <fix> <mask>"},
        {"modefilter", ModeFilterCmd, "<dest> <source> <fix> <mask>"},
        {"nonmaximumsuppression", NonMaximumSuppressionCmd, "<source> <dest> <direction> <dirscale>"},
        {"nthfilter", NthFilterCmd, "<dest> <source> <nth> <fix> <mask>"},
        {"rangefilter", RangeFilterCmd, "<dest> <source> <fix> <mask>"},
        {"sigmafilter", SigmaFilterCmd, "<dest> <source> <deviation> <fix> <mask>"},
        {"snn_meanfilter", SnnMeanFilterCmd, "<dest> <source> <radius>"},
        {"snn_medianfilter", SnnMedianFilterCmd, "<dest> <source> <radius>"},
        {"variancefilter", VarianceFilterCmd, "<dest> <source> <fix> <mask>"},
        {"zerocrossings", ZeroCrossingsCmd, "<dest> <source> <connected>"},
    };
    return kRows;
}

constexpr CmdIntFamily kFamilies[] = {FilterCmdRows};
}  // namespace

void InsertFilterCmds(KorvsysCmdInt& ws) { RegisterCommandFamilies(ws, kFamilies); }

}  // namespace QZ_Korvcore_V3
