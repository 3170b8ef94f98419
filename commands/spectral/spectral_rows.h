#pragma once
// The command files of the three spectral sets: each hands out its command rows (name, handler,
// usage text), and the sets' table registers them.

#include "workspace/command_rows.h"

namespace QZ_Korvcore_V3 {

CmdIntRows CfaCmdRows();               // cfa_cmds.cpp
CmdIntRows HueNormalisationCmdRows();  // hue_normalisation_cmds.cpp
CmdIntRows VegetationIndexCmdRows();   // vegetation_index_cmds.cpp

}  // namespace QZ_Korvcore_V3
