#include "commands/multichannel/mc_cmds.h"

#include "workspace/command_rows.h"

namespace QZ_Korvcore_V3 {

CmdIntRows ConstructionCmdRows();  // construction_cmds.cpp
CmdIntRows SpectralCmdRows();      // spectral_cmds.cpp
CmdIntRows ConversionCmdRows();    // conversion_cmds.cpp
CmdIntRows McAccessCmdRows();      // access_cmds.cpp
CmdIntRows McRegionCmdRows();      // region_cmds.cpp
CmdIntRows McReshapeCmdRows();     // reshape_cmds.cpp

namespace {

constexpr CmdIntFamily kFamilies[] = {SpectralCmdRows, ConstructionCmdRows, ConversionCmdRows,
                                      McAccessCmdRows, McRegionCmdRows,     McReshapeCmdRows};

}  // namespace

void InsertMultiChannelCmds(KorvsysCmdInt& ws) { RegisterCommandFamilies(ws, kFamilies); }

}  // namespace QZ_Korvcore_V3
