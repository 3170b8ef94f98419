#pragma once
// The handlers of the integer command table, one command file per family.

#include <iosfwd>

namespace QZ_Korvcore_V3 {

class KorvsysCmdInt;

#define KORV_INT_HANDLER(Name) void Name(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
// Logic and arithmetic.
KORV_INT_HANDLER(AndCmd)
KORV_INT_HANDLER(AndPixelCmd)
KORV_INT_HANDLER(ExOrCmd)
KORV_INT_HANDLER(ExOrPixelCmd)
KORV_INT_HANDLER(ModuloCmd)
KORV_INT_HANDLER(ModuloPixelCmd)
KORV_INT_HANDLER(NotCmd)
KORV_INT_HANDLER(OrCmd)
KORV_INT_HANDLER(OrPixelCmd)
KORV_INT_HANDLER(RemainderCmd)
KORV_INT_HANDLER(ShiftPixelCmd)
KORV_INT_HANDLER(SumIntPixelsCmd)
// Histograms.
KORV_INT_HANDLER(HistogramCmd)
KORV_INT_HANDLER(HistogramToArrayCmd)
KORV_INT_HANDLER(Histogram0ToArrayCmd)
KORV_INT_HANDLER(HistogramROIToArrayCmd)
KORV_INT_HANDLER(HistogramStatisticsCmd)
KORV_INT_HANDLER(HistogramROIStatisticsCmd)
// Look-up tables.
KORV_INT_HANDLER(ContrastStretchLUTCmd)
KORV_INT_HANDLER(GammaLUTCmd)
KORV_INT_HANDLER(HistogramEqualiseCmd)
KORV_INT_HANDLER(InvertLUTCmd)
KORV_INT_HANDLER(LocalHistogramEqualizeCmd)
KORV_INT_HANDLER(SetMultiToValueLUTCmd)
// Thresholds and the axis swap.
KORV_INT_HANDLER(SwapAxisCmd)
KORV_INT_HANDLER(ThresholdFastCmd)
KORV_INT_HANDLER(ThresholdHysteresisCmd)
KORV_INT_HANDLER(ThresholdIsoDataCmd)
KORV_INT_HANDLER(ThresholdIsoDataRoiCmd)
KORV_INT_HANDLER(ThresholdMultiCmd)
// Segmentation.
KORV_INT_HANDLER(WatershedCmd)
// Barcodes.
KORV_INT_HANDLER(IdentifyBarCodeCmd)
#undef KORV_INT_HANDLER

}  // namespace QZ_Korvcore_V3
