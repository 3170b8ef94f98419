#pragma once
// The handlers of the server's own commands, registered by InsertServerCmds.

#include <istream>
#include <ostream>

namespace QZ_Korvcore_V3 {

class KorvsysServer;

#define KORV_SVR_HANDLER(name) void name(std::istream& args, std::ostream& reply, KorvsysServer* server)

// Display of workspace images.
KORV_SVR_HANDLER(SetMCDisplay);
KORV_SVR_HANDLER(SetMCGrayMapping);
KORV_SVR_HANDLER(GetMaxHeightDisplayImage);
KORV_SVR_HANDLER(GetMaxWidthDisplayImage);
KORV_SVR_HANDLER(SetMaxHeightDisplayImage);
KORV_SVR_HANDLER(SetMaxWidthDisplayImage);
KORV_SVR_HANDLER(TestMCOneChanImage);
KORV_SVR_HANDLER(DisplayImage);

// Images and arrays to and from the client.
KORV_SVR_HANDLER(ClientRead);
KORV_SVR_HANDLER(ClientWrite);
KORV_SVR_HANDLER(ClientWriteToAscii);
KORV_SVR_HANDLER(ClientReadFromAscii);
KORV_SVR_HANDLER(LArrayToFile);
KORV_SVR_HANDLER(LArrayFromFile);
KORV_SVR_HANDLER(SetRGB888Image);
KORV_SVR_HANDLER(GetAsInt32);
KORV_SVR_HANDLER(GetAs888);
KORV_SVR_HANDLER(GetAs161616);
KORV_SVR_HANDLER(GetAsFloat);
KORV_SVR_HANDLER(GetAsDouble);
KORV_SVR_HANDLER(GetAsComplexFloat);
KORV_SVR_HANDLER(GetAsComplexDouble);

// Histograms and server control.
KORV_SVR_HANDLER(BinHistogram);
KORV_SVR_HANDLER(BinHistogramROI);
KORV_SVR_HANDLER(StopServer);

#undef KORV_SVR_HANDLER

}  // namespace QZ_Korvcore_V3
