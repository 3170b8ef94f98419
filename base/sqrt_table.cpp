#include "base/sqrt_table.h"

namespace QZ_LUTs {

namespace {
// floor(sqrt(i) + 0.5) in integers: the largest k with k = 0 or (k - 0.5)^2 <= i, that is
// k * (k - 1) < i. sqrt(i) never lies exactly half-way, so this equals the double formula.
constexpr std::array<int, kSquareRootTabSize> MakeSquareRootTab() {
    std::array<int, kSquareRootTabSize> table{};
    int k = 0;
    for (int i = 0; i < kSquareRootTabSize; ++i) {
        while ((k + 1) * k < i) ++k;
        table[static_cast<std::size_t>(i)] = k;
    }
    return table;
}
}  // namespace

constinit const std::array<int, kSquareRootTabSize> SquareRootTab = MakeSquareRootTab();

}  // namespace QZ_LUTs
