#pragma once
// The fence after stores past the caches (non-temporal stores): they are ordered with no later
// store until it, so a result written that way is fenced before another thread reads it.

#include <xmmintrin.h>

namespace QZ_Korvcore_V3::simd {

inline void StreamFence() { _mm_sfence(); }

}  // namespace QZ_Korvcore_V3::simd
