#include "commands/integer/int_image_cmds.h"

#include "commands/integer/int_handlers.h"
#include "workspace/command_rows.h"

namespace QZ_Korvcore_V3 {

namespace {
// The table's order; a command whose operation the library does not offer yet is absent.
CmdIntRows IntImageCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"and", AndCmd, "<dest> <source>"},
        {"andpixel", AndPixelCmd, "<image> <pixel>"},
        {"contraststretchlut", ContrastStretchLUTCmd, "<image> <low> <high>"},
        {"exor", ExOrCmd, "<dest> <source>"},
        {"exorpixel", ExOrPixelCmd, "<image> <pixel>"},
        {"gammalut", GammaLUTCmd, "<image> <gamma>"},
        {"histogram", HistogramCmd, "<image> <histotype>"},
        {"histogramtoarray", HistogramToArrayCmd, "<image> <&arrayName> <histotype>"},
        {"histogram0toarray", Histogram0ToArrayCmd, "<image> <&arrayName> <hisSize>"},
        {"histogramroitoarray", HistogramROIToArrayCmd, "<image> <mask> <&arrayName> <histotype>"},
        {"histogramequalise", HistogramEqualiseCmd, "<image>"},
        {"identifybarcode", IdentifyBarCodeCmd, "<image> <barcodetype> <nrofchars>"},
        {"histogramstatistics", HistogramStatisticsCmd, "<image> <histotype>"},
        {"histogramroistatistics", HistogramROIStatisticsCmd, "<image> <mask> <histotype>"},
        {"invertlut", InvertLUTCmd, "<image>"},
        {"LocalHistogramEqualize", LocalHistogramEqualizeCmd, "<imageName> <nrRsX> <nrRsY> <nrBins> <clipLimit>"},
        {"modulo", ModuloCmd, "<dest> <source>"},
        {"modulopixel", ModuloPixelCmd, "<image> <pixel>"},
        {"not", NotCmd, "<image>"},
        {"or", OrCmd, "<dest> <source>"},
        {"orpixel", OrPixelCmd, "<image> <pixel>"},
        {"remainder", RemainderCmd, "<dest> <source>"},
        {"swapaxis", SwapAxisCmd, "<source> <dest> <dir> <scale>"},
        {"setmultitovaluelut", SetMultiToValueLUTCmd, "<image> <value> <selected values>"},
        {"shiftpixel", ShiftPixelCmd, "<image> <nrshifts> <ShiftLeft | ShiftRight"},
        {"sumintpixels", SumIntPixelsCmd, "<image>"},
        {"thresholdfast", ThresholdFastCmd, "<image> <thres> <objectbrightness> <min> <max>"},
        {"thresholdhysteresis", ThresholdHysteresisCmd, "<image> <low> <high> <connected>"},
        {"thresholdisodata", ThresholdIsoDataCmd, "<image> <objectbrightness>"},
        {"thresholdisodataroi", ThresholdIsoDataRoiCmd, "<image> <mask> <objectbrightness>"},
        {"thresholdmulti", ThresholdMultiCmd, "<image> <selected values>"},
        {"Watershed", WatershedCmd, "<src> <dest> <first> <last> <coreLimit> <minArea>"},
    };
    return kRows;
}

constexpr CmdIntFamily kFamilies[] = {IntImageCmdRows};
}  // namespace

void InsertIntImageCmds(KorvsysCmdInt& ws) { RegisterCommandFamilies(ws, kFamilies); }

}  // namespace QZ_Korvcore_V3
