/*
 * Registers the whole pattern-matching family by handing four row functions to
 * RegisterCommandFamilies, the array order being the order of registration.
 */
#include "commands/matching/matching_cmds.h"

#include "commands/matching/pm_cmd_rows.h"
#include "workspace/command_rows.h"

namespace QZ_Korvcore_V3 {

namespace {
constexpr CmdIntFamily kFamilies[] = {BlobFindingCmdRows, PatternMatcherCmdRows, EvaluationCmdRows,
                                      PatternMatcherQueryCmdRows};
}  // namespace

void InsertPatternMatchCmds(KorvsysCmdInt& ws) { RegisterCommandFamilies(ws, kFamilies); }

}  // namespace QZ_Korvcore_V3
