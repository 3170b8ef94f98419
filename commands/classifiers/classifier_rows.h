#pragma once
// The command files of the neural-net and class-set set: each hands out its command rows (name,
// handler, usage text), and the set's table lists them in its order.

#include "workspace/command_rows.h"

namespace QZ_Korvcore_V3 {

CmdIntRows NetworkCreationCmdRows();  // network_creation_cmds.cpp: bpn_create...
CmdIntRows NetworkCmdRows();          // network_cmds.cpp: networks by name
CmdIntRows ClassSetCmdRows();         // class_set_cmds.cpp: creation, renaming, filling, files
CmdIntRows ClassSetQueryCmdRows();    // class_set_query_cmds.cpp: what a class set holds
CmdIntRows ClassSetRemovalCmdRows();  // class_set_removal_cmds.cpp

}  // namespace QZ_Korvcore_V3
