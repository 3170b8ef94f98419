#pragma once
// The genetic-algorithm commands: engines held by name, each scoring its candidates with a
// script of the workspace.

#include "workspace/korvsys_cmd_int.h"

namespace QZ_Korvcore_V3 {

// Registers ga_create ... ga_getpopulation in the workspace, without replace.
void InsertGACmds(KorvsysCmdInt& ws);

}  // namespace QZ_Korvcore_V3
