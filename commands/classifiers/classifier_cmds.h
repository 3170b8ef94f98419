#pragma once
// The neural-net and class-set command set: networks (bpn_), class feature sets (cfs_) and
// class image sets (cis_) held by name in process-wide registries.

#include <span>

#include "workspace/command_rows.h"

namespace QZ_Korvcore_V3 {

class KorvsysCmdInt;

// The command files' row lists in the registration order of the set.
std::span<const CmdIntFamily> BPNCmdFamilies();

// Registers the commands, without replacing any.
void InsertBPNCmds(KorvsysCmdInt& ws);

}  // namespace QZ_Korvcore_V3
