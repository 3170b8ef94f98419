/*
 * Looks small values up in a table indexed by the value itself and computes larger ones in double,
 * so 40000 gives 200.
 */
#include "ops/edges/square_root.h"

#include <cmath>

#include "base/numeric_cast.h"

namespace QZ_LUTs {

int SquareRoot(int value) {
    if (value < 0) {
        QZ_Korvcore_V3::RaiseOrDefer(Error("SquareRoot", "value < 0"));
        return 0;
    }
    if (value < kSquareRootTabSize) return SquareRootTab[static_cast<std::size_t>(value)];
    return static_cast<int>(std::sqrt(static_cast<double>(value)));
}

}  // namespace QZ_LUTs
