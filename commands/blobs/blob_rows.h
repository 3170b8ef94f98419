#pragma once
// The command files of the labelling and blob set: each hands out its command rows (name,
// handler, usage text), and the set's table lists them in its order.

#include "workspace/command_rows.h"

namespace QZ_Korvcore_V3 {

CmdIntRows BlobCmdRows();           // blob_cmds.cpp: labels, holes, polygons, masks
CmdIntRows CornerCmdRows();         // corner_cmds.cpp
CmdIntRows SpecificHolesCmdRows();  // specific_holes_cmds.cpp
CmdIntRows RemovalCmdRows();        // removal_cmds.cpp
CmdIntRows ExpressionCmdRows();     // expression_cmds.cpp
CmdIntRows DistanceCmdRows();       // distance_cmds.cpp
CmdIntRows ConnectedCmdRows();      // blob_cmds.cpp: the connectivity setting

}  // namespace QZ_Korvcore_V3
