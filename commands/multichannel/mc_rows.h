#pragma once
// The command files of the multi-channel set: each hands out its command rows (name, handler,
// usage text), and the set's table lists them in its order.

#include "workspace/command_rows.h"

namespace QZ_Korvcore_V3 {

CmdIntRows SpectralCmdRows();      // spectral_cmds.cpp
CmdIntRows ConstructionCmdRows();  // construction_cmds.cpp
CmdIntRows ConversionCmdRows();    // conversion_cmds.cpp
CmdIntRows McAccessCmdRows();      // access_cmds.cpp
CmdIntRows McRegionCmdRows();      // region_cmds.cpp
CmdIntRows McReshapeCmdRows();     // reshape_cmds.cpp

}  // namespace QZ_Korvcore_V3
