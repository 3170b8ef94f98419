#pragma once
// The camera trigger commands: switch the trigger mode of plug-in cameras that can be
// triggered, fire several of them at once (one thread per camera) and take the frames they made.

#include <istream>
#include <ostream>
#include <string>

#include "plugins/plugin_interface.h"
#include "workspace/korvsys_cmd_int.h"

namespace QZ_Korvcore_V3 {

// The triggerable plug-in camera of that name; never null. Other cameras are refused.
KV_TriggerableCamera* trigger_getcamera(const std::string& cameraName, KorvsysCmdInt* workspace);

void trigger_enable(std::istream& args, std::ostream& reply, KorvsysCmdInt* workspace);
void trigger_disable(std::istream& args, std::ostream& reply, KorvsysCmdInt* workspace);
// Every name is resolved as it is read, so a bad one fires no camera. The answer is the
// microseconds from the first start to the last join. A trigger that throws only writes
// "warning: trigger command failed" on standard error.
void trigger_set(std::istream& args, std::ostream& reply, KorvsysCmdInt* workspace);
// "True" with the frame stored under the image name, or "False" when there is none to take.
void trigger_getframe(std::istream& args, std::ostream& reply, KorvsysCmdInt* workspace);

// Registers the four commands; the server program calls it right after making the workspace.
void InsertTriggerCmds(KorvsysCmdInt& workspace);

}  // namespace QZ_Korvcore_V3
