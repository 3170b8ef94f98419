// The built-in factors of the parallel decision, from the rows of the operation-code list.

#include <iterator>

#include "parallel/mcp_calib.h"

namespace QZ_Korvcore_V3 {
namespace {

// 1e-9 is no typo for 0: those operations are calibratable and saved, but with the built-in
// value they practically never run parallel.
constexpr double kDefaultFactors[] = {
#define KORV_OP(code, factor) factor,
#include "parallel/op_codes.def"
#undef KORV_OP
};
static_assert(std::size(kDefaultFactors) == OpCode::NrOfOpCodes);

MCPCalibTab BuildDefaultCalibTab() {
    MCPCalibTab tab{};
    for (int op = 0; op < OpCode::NrOfOpCodes; ++op)
        tab[op] = MCPOpVals{kDefaultFactors[op], kDefaultFactors[op], kDefaultFactors[op]};
    return tab;
}

}  // namespace

const MCPCalibTab& DefaultCalibTab() {
    static const MCPCalibTab tab = BuildDefaultCalibTab();
    return tab;
}

void MCPCalib::SetDefaultCalibTab() { calibTab = DefaultCalibTab(); }

}  // namespace QZ_Korvcore_V3
