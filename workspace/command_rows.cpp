/*
 * Calls each family function in span order and registers the rows it returns before calling the
 * next.
 */
#include "workspace/command_rows.h"

#include "workspace/korvsys_cmd_int.h"

namespace QZ_Korvcore_V3 {

void RegisterCommandFamilies(KorvsysCmdInt& ws, std::span<const CmdIntFamily> families) {
    for (const CmdIntFamily family : families) RegisterCommandRows(ws, &ws, family(), false);
}

}  // namespace QZ_Korvcore_V3
