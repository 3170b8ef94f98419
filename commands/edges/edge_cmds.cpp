#include "commands/edges/edge_cmds.h"

#include "commands/edges/edge_handlers.h"
#include "workspace/command_rows.h"

namespace QZ_Korvcore_V3 {

namespace {
// The table's order, the families interleaved.
CmdIntRows EdgeCmdRows() {
    static constexpr const char* kGradientUsage = "<src> <mag> <dir> <gradient> <gradientscale> <minedge>";
    static constexpr const char* kCompassUsage = "<src> <mag> <dir> <gradient> <gradientscale>";
    static constexpr CmdIntRow kRows[] = {
        {"findedgecircle", FindEdgeCircleCmd,
         "<image> <middle> <nrSamples> <minR> <maxR> <outlierDistance> <nrIterations>"},
        {"findedgeline", FindEdgeLineCmd,
         "<image> <middle> <endpoint1> <endpoint2> <lineDistance> <outlierDistance> <nrIterations>"},
        {"findsubedgeonline", FindSubEdgeOnLineCmd, "<image> <start> <end>"},
        {"findsubedgesonline", FindSubEdgesOnLineCmd, "<image> <start> <end> <minEdge> <&$edgeArray>"},
        {"freichen", FreiChenCmd, kGradientUsage},
        {"prewitt", PrewittCmd, kGradientUsage},
        {"scharr", ScharrCmd, kGradientUsage},
        {"sobel", SobelCmd, kGradientUsage},
        {"kirsch", KirschCmd, kCompassUsage},
        {"roberts", RobertsCmd, kGradientUsage},
        {"robinson", RobinsonCmd, kCompassUsage},
        {"canny", CannyCmd, "<src> <dest> <sigma> <low> <high> <connected>"},
        {"marrhildreth", MarrHildrethCmd, "<src> <dest> <sigmaG> <sigmaLoG> <minedge>"},
        {"refinecornersrectangle", RefineCornersRectangleCmd, "<image> <&$cornerTab> <margin> <&$newCornerTab>"},
    };
    return kRows;
}

constexpr CmdIntFamily kFamilies[] = {EdgeCmdRows};
}  // namespace

void InsertEdgeCmds(KorvsysCmdInt& ws) { RegisterCommandFamilies(ws, kFamilies); }

}  // namespace QZ_Korvcore_V3
