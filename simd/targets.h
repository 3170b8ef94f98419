#pragma once
// The instruction set the vector kernels run with, chosen once per process: the best the
// processor has, capped by the environment variable KORV_CPU (scalar, ssse3, sse4, avx2, avx512).
// The choice is made on first use, or at start-up in every program that holds a kernel, and
// one line on standard error names it.

#include <cstdint>

namespace QZ_Korvcore_V3::simd {

// The targets the kernels may run with, in the form of Highway's dispatch mask (a bit per
// target, the best first, the scalar fallback always set).
std::int64_t ChosenTargetMask();

// The name of the best of them, such as "AVX2" or "SCALAR".
const char* ChosenTargetName();

}  // namespace QZ_Korvcore_V3::simd
