#pragma once
#include <cstdint>

namespace QZ_Korvcore_V3 {
// The Highway target (HWY_AVX2, ...) of the kernel the dispatch chose.
std::int64_t DispatchedTarget();
}  // namespace QZ_Korvcore_V3
