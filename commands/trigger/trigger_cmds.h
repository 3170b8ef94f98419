#pragma once
// The camera trigger commands: switch the trigger mode of plug-in cameras that can be
// triggered, fire several of them at once (one thread per camera) and take the frames they made.

#include "workspace/korvsys_cmd_int.h"

namespace QZ_Korvcore_V3 {

// Registers the four commands; the server program calls it right after making the workspace.
void InsertTriggerCmds(KorvsysCmdInt& workspace);

}  // namespace QZ_Korvcore_V3
