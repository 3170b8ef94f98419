#pragma once
// The command files of the filter set: each hands out its command rows (name, handler, usage
// text), and the set's table lists them in its order.

#include "workspace/command_rows.h"

namespace QZ_Korvcore_V3 {

CmdIntRows ConvolutionCmdRows();      // convolution_cmds.cpp
CmdIntRows FourierFilterCmdRows();     // fourier_filter_cmds.cpp
CmdIntRows GaussianCmdRows();         // gaussian_cmds.cpp
CmdIntRows MarkedAndRadiusCmdRows();  // marked_and_radius_cmds.cpp
CmdIntRows NeighbourhoodCmdRows();    // neighbourhood_cmds.cpp
CmdIntRows SuppressionSnnCmdRows();   // suppression_snn_cmds.cpp

}  // namespace QZ_Korvcore_V3
