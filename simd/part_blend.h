#pragma once
// The part blend of simd/part_blend-inl.h for code compiled once, for the target it is compiled
// for; a source compiled per target includes simd/part_blend-inl.h in its per-target region.

#include "simd/part_blend-inl.h"

namespace QZ_Korvcore_V3 {
namespace part_blend = HWY_NAMESPACE::part_blend;
}  // namespace QZ_Korvcore_V3
