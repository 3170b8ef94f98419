#pragma once
#include <cstdint>

namespace QZ_Korvcore_V3::rats_test {

// The magnitudes the vector kernel of the 8-bit RATS sums gives for the derivative pairs (y, x),
// x = 0 .. 255, each taken back to its pixel through the lane that holds it; false where the
// dispatched target has no such kernel (the scalar fallback).
template <class T>
bool MagnitudeLanes(std::int32_t y, std::int32_t* magnitudes);

}  // namespace QZ_Korvcore_V3::rats_test
